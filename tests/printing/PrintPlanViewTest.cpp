// A plan view printed from the File menu at 1 inch = 100 ft on letter paper: a 2 x 2 grid of sheets,
// printed to PDF through the print dialog and read back page by page; the view shows its window again
// afterwards. Also Set Print Scale and Print Preview from the menu.

#include "ImageCompare.h"
#include "planview/PlanViewFixture.h"

#include "UI/dialogs/FSetPrintScaleDialog.h"
#include "UI/shell/PreviewWindow.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTimer>

namespace {

class PrintPlanView : public PlanViewTest {
protected:
    void SetUp() override {
        PlanViewTest::SetUp();
        ASSERT_NE(NewRun("site"), nullptr);
        AddStored(Make(&FPreferences::NewRoadway), {{100, 1300}, {1200, 100}});
        AddStored(Make(&FPreferences::NewReceiver), {{1100, 250}});
        FPreferences* p = doc->GetPreferences();
        p->unitSystem = 0;
        p->fitToPage = 0;
        p->printScale.value = 100.0f;
        p->runTitle = "Route 9 Widening";
        p->analysisBy = "J. Analyst";
        ASSERT_EQ(p->Store(3), PtOK);
        p->Release();
        doc->SetUnitSystem(0);
        plan->ZoomToWindow(MakeViewPoint(0, 0), MakeViewPoint(1000, 1500));
        pdf = runs / "plan.pdf";
        TPrinter& printer = app->GetPrinter();
        printer.SetOutputFile(pdf);
        printer.Device().setPageSize(QPageSize(QPageSize::Letter));
        printer.Device().setPageOrientation(QPageLayout::Portrait);
    }
    // File > Print, every page the dialog proposes.
    void Print() {
        // The file is named for each print (each proposes a name of its own otherwise).
        app->GetPrinter().SetOutputFile(pdf);
        bool asked = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            asked = true;
            EXPECT_EQ(dialog->maxPage(), 4);
            dialog->accept();
        });
        Choose(24337);
        EXPECT_TRUE(asked);
    }
    std::string PageText(int page) {
        QProcess p;
        const QString n = QString::number(page);
        p.start("pdftotext", {"-f", n, "-l", n, QString::fromStdString(pdf), "-"});
        EXPECT_TRUE(p.waitForFinished(30000));
        return p.readAllStandardOutput().toStdString();
    }

    std::string pdf;
};

TEST_F(PrintPlanView, TwoByTwoSheetsWithRulersSheetBoxesTitleBlockAndLegendOnPageFour) {
    Print();
    EXPECT_EQ(app->GetPrinter().PagesPrinted(), 4);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.Last().text;
    for (int page = 1; page <= 3; ++page) {
        const std::string text = PageText(page);
        EXPECT_NE(text.find("Sheet " + std::to_string(page) + " of 4"), std::string::npos) << text;
        EXPECT_EQ(text.find("Run name"), std::string::npos) << "page " << page;
    }
    // Rulers: sheet 1 up the left (y 400 to 1,500 ft), sheet 3 along the bottom (x 0 to 850 ft).
    EXPECT_NE(PageText(1).find("1000"), std::string::npos);
    EXPECT_NE(PageText(3).find("500"), std::string::npos);
    const std::string last = PageText(4);
    for (const char* want :
         {"Sheet 4 of 4", "Route 9 Widening", "Plan View", "Run name: site", "QAR 1.0b",
          "Approx. Scale: 1 inch = 100.00 feet", "Analysis By: J. Analyst",
          "Roadway:", "Receiver:", "Barrier:", "Building Row:", "Terrain Line:", "Ground Zone:", "Tree Zone:",
          "Contour Zone:", "Parallel Barrier:", "Skew Section:", "1000", "1500"})
        EXPECT_NE(last.find(want), std::string::npos) << want << " in\n" << last;

    // The view shows the window it showed before, and has no sheets left.
    EXPECT_EQ(plan->WindowMinimum().x.value, 0.0f);
    EXPECT_EQ(plan->WindowMinimum().y.value, 0.0f);
    EXPECT_EQ(plan->WindowMaximum().x.value, 1000.0f);
    EXPECT_EQ(plan->WindowMaximum().y.value, 1500.0f);
    EXPECT_EQ(plan->PageList(), nullptr);

    // Page 4 as a picture: the drawing's corner, both rulers' ends, the title block and legend. Up to 1.5%
    // of its pixels may differ (the printed date, font smoothing).
    QProcess render;
    const std::string png = runs / "page4";
    render.start("pdftoppm", {"-f", "4", "-l", "4", "-r", "40", "-png", "-singlefile",
                              QString::fromStdString(pdf), QString::fromStdString(png)});
    ASSERT_TRUE(render.waitForFinished(30000));
    const QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(MatchesReference(page, std::string(QAR_TEST_DATA_DIR) + "/printing/plan-sheet4.png", 0.015,
                                 "plan-sheet4"));
}

TEST_F(PrintPlanView, RotatedPlanAndPerspectiveViewsPrintWithoutRulers) {
    Choose(245); // View > Rotate: 15 degrees
    Print();
    std::string text = PageText(4);
    EXPECT_NE(text.find("Plan View (rotated)"), std::string::npos) << text;
    EXPECT_EQ(text.find("1500"), std::string::npos) << "no ruler";
    EXPECT_NE(text.find("Approx. Scale: 1 inch = 100.00 feet"), std::string::npos);

    Choose(58); // View > New View > Perspective, printed fitted to one page
    FPreferences* p = doc->GetPreferences();
    p->fitToPage = 1;
    ASSERT_EQ(p->Store(3), PtOK);
    p->Release();
    app->GetPrinter().SetOutputFile(pdf);
    bool asked = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        asked = true;
        EXPECT_EQ(dialog->maxPage(), 1);
        dialog->accept();
    });
    Choose(24337);
    ASSERT_TRUE(asked);
    text = PageText(1);
    EXPECT_NE(text.find("Perspective View"), std::string::npos) << text;
    EXPECT_NE(text.find("Scale: <DNA - due to perspective>"), std::string::npos) << text;
    EXPECT_NE(text.find("Sheet 1 of 1"), std::string::npos);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(PrintPlanView, PreviewAndSetPrintScaleAreTheViewsOwn) {
    ASSERT_TRUE(Enabled(24340));
    ASSERT_TRUE(Enabled(297));
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<FSetPrintScaleDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = true;
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Set Print Scale");
        EXPECT_EQ(dialog->GetDlgItemText(IDC_PRINT_SCALE), "100.00");
        dialog->CloseWindow(IDCANCEL);
    });
    Choose(297);
    EXPECT_TRUE(shown);

    shown = false;
    QTimer::singleShot(0, [&] {
        auto* preview = dynamic_cast<PreviewWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        shown = true;
        EXPECT_EQ(preview->PageText(), "Page 1 of 4");
        preview->grab();
        preview->close();
    });
    Choose(24340);
    EXPECT_TRUE(shown);
    EXPECT_EQ(plan->WindowMaximum().y.value, 1500.0f);
    EXPECT_EQ(plan->PageList(), nullptr);
    EXPECT_TRUE(boxes.boxes.empty());
}

} // namespace
