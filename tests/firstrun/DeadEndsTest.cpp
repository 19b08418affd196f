// What a user meets in a working session on the example: the dialogs, captions and status-bar fields that
// must tell them what to do next.

#include "FirstRunFixture.h"

#include "NOBJECT/FRoadway.h"
#include "UI/dialogs/input/FBarrierDialog.h"
#include "UI/dialogs/input/FSegContDialog.h"
#include "UI/shell/FStartRuns.h"
#include "UI/shell/FVEPStatusBar.h"
#include "UI/views/FArcView.h"
#include "UI/views/FPerspectiveView.h"
#include "UI/views/FPlanView.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/TDialog.h"
#include "platform/sheet/TSheetModel.h"

#include "ImageCompare.h"
#include "UI/shell/FQARDecoratedMDIFrame.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <filesystem>
#include <fstream>

// Setup > General and the other set-up dialogs, as the program installs them.
void RunSetupDialog(QWidget* parent, FVEPDocument& run, int resourceId);

namespace {

// The plain Open and Save dialogs as the program shows them, for as long as it lives.
class RealFileDialogs {
public:
    RealFileDialogs() : previous(SetFileDialogService(&real)) {}
    ~RealFileDialogs() { SetFileDialogService(previous); }
    RealFileDialogs(const RealFileDialogs&) = delete;
    RealFileDialogs& operator=(const RealFileDialogs&) = delete;

private:
    QtFileDialogService real;
    IFileDialogService* previous;
};

} // namespace

class DeadEndsTest : public FirstRunTest {
protected:
    QWidget* ActiveView() {
        QMdiSubWindow* child = app->Frame()->GetClientWindow()->activeSubWindow();
        return child ? child->widget() : nullptr;
    }
    FVEPStatusBar& Bar() { return *app->StatusBar(); }
    // A click on the middle of the first roadway's first segment.
    void ClickFirstRoadway(FPlanView* plan) {
        PtObject* found = nullptr;
        ASSERT_EQ(app->CurrentRun()->Roadways()->GetObject(found, 0, PtFromStart), PtOK);
        auto* road = dynamic_cast<FRoadway*>(found);
        ASSERT_NE(road, nullptr);
        FPoint* first = nullptr;
        FPoint* second = nullptr;
        ASSERT_EQ(road->GetPointSet()->Get(first, 0, PtFromStart), PtOK);
        ASSERT_EQ(road->GetPointSet()->Get(second, 1, PtFromStart), PtOK);
        const FPoint middle =
            MakeViewPoint((first->x.value + second->x.value) / 2, (first->y.value + second->y.value) / 2);
        first->Release();
        second->Release();
        road->Release();
        int16 x = 0, y = 0;
        ASSERT_TRUE(plan->WorldPointToScreen(middle, x, y));
        QTest::mouseClick(plan, Qt::LeftButton, {}, QPoint(x, y));
        clock.Advance(300);
    }
    std::string Fields() {
        return Bar().FirstCoordinateText() + "|" + Bar().SecondCoordinateText() + "|" + Bar().UnitText();
    }
    // The mouse moved over a window without a button, and a window given the focus, as the window system
    // delivers them.
    static void MoveOver(QWidget* w, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    static void Focus(QWidget* w) {
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(w, &in);
    }
};

TEST_F(DeadEndsTest, FileNewAsksForTheRunsFolderUnderItsOwnCaptionAndWithoutAnEmptyFilter) {
    RealFileDialogs real;
    WithModal<QFileDialog>(24331, [](QFileDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "New Run");
        for (const QString& f : d.nameFilters())
            EXPECT_NE(f.toStdString(), "Plan View ()");
        d.reject();
    });
    EXPECT_EQ(app->CurrentRun(), nullptr);
}

TEST_F(DeadEndsTest, FileOpenOffersEveryViewWithAPatternThatShowsTheRunsFiles) {
    RealFileDialogs real;
    WithModal<QFileDialog>(24332, [](QFileDialog& d) {
        const QStringList filters = d.nameFilters();
        ASSERT_FALSE(filters.isEmpty());
        EXPECT_EQ(filters.front().toStdString(), "Plan View (*)") << "the first run view, selected at once";
        for (const QString& f : filters)
            EXPECT_FALSE(f.endsWith("()")) << f.toStdString();
        d.reject();
    });
    EXPECT_EQ(app->CurrentRun(), nullptr);
}

TEST_F(DeadEndsTest, LoadContourSetOpensListingEveryKindOfSet) {
    FPlanView* plan = OpenExample();
    ASSERT_NE(plan, nullptr);
    std::ofstream(runs / "example-site/south.nrc") << "0\nEOF\n";
    RealFileDialogs real;
    WithModal<QFileDialog>(232, [](QFileDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Load Contour");
        const std::string shown = d.selectedNameFilter().toStdString();
        EXPECT_EQ(shown, "Contour Sets (*.slc *.nrc *.ldc)");
        d.reject();
    });
    EXPECT_EQ(boxes.Count(), 0u) << ReportsShown();
}

TEST_F(DeadEndsTest, TheUnitLabelFollowsASwitchOfUnitsAtOnce) {
    FPlanView* plan = OpenExample();
    ASSERT_NE(plan, nullptr);
    MoveOver(plan, {200, 200});
    ASSERT_EQ(Bar().UnitText(), "m");
    const std::string metric = Bar().FirstCoordinateText();
    app->SetSetupDialog(150, RunSetupDialog);
    // Setup > General: English units, OK; the mouse stays where it was.
    WithModal<TDialog>(150, [](TDialog& d) {
        auto* units = d.ControlAs<QComboBox>(210);
        ASSERT_NE(units, nullptr);
        units->setCurrentIndex(units->findText("English"));
        QTest::mouseClick(d.ControlAs<QPushButton>(IDOK), Qt::LeftButton);
        if (d.isVisible())
            d.done(IDCANCEL);
    });
    EXPECT_EQ(Bar().UnitText(), "ft");
    const double metres = std::stod(metric.substr(3));
    // Each text is rounded to 0.1 of its unit: they agree to half a step of each.
    EXPECT_NEAR(std::stod(Bar().FirstCoordinateText().substr(3)), metres / 0.3048, 0.05 / 0.3048 + 0.05)
        << metric << " then " << Bar().FirstCoordinateText();
}

TEST_F(DeadEndsTest, ThePerspectiveViewShowsNoneOfTheProfilesFields) {
    FPlanView* plan = OpenExample();
    ASSERT_NE(plan, nullptr);
    // A click on the first roadway, then View > New View > Roadway Profile.
    ClickFirstRoadway(plan);
    ASSERT_EQ(plan->SelectionList().size(), 1u);
    Choose(59);
    auto* profile = dynamic_cast<FArcView*>(ActiveView());
    ASSERT_NE(profile, nullptr);
    profile->UpdateWindow();
    MoveOver(profile, {profile->width() / 2, profile->height() / 2});
    ASSERT_EQ(Bar().FirstCoordinateText().substr(0, 2), "H:") << Fields();

    Choose(58);
    auto* perspective = dynamic_cast<FPerspectiveView*>(ActiveView());
    ASSERT_NE(perspective, nullptr);
    Focus(perspective);
    EXPECT_EQ(Fields(), "X: |Y: |");
    MoveOver(perspective, {50, 50});
    EXPECT_EQ(Fields(), "X: |Y: |");
}

TEST_F(DeadEndsTest, ThePointSheetsShowLengthsWithTwoDecimalsAndKeepEveryDigit) {
    ASSERT_NE(OpenExample(), nullptr);
    // Input > Barriers: X, Y, Z, height and the perturbation step; Input > Roadways: X, Y and Z.
    for (auto [command, last] : {std::pair{67, 7}, std::pair{65, 5}}) {
        SCOPED_TRACE(command);
        Choose(command);
        QApplication::processEvents();
        FSegContDialog* dialog = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = dynamic_cast<FSegContDialog*>(w);
                d && d->isVisible() && (command == 67) == (dynamic_cast<FBarrierDialog*>(d) != nullptr))
                dialog = d;
        ASSERT_NE(dialog, nullptr);
        TSpreadSheet* sheet = dialog->Sheet();
        ASSERT_GE(sheet->GetMaxRows(), 1);
        for (int col = 3; col <= last; ++col) {
            SCOPED_TRACE(col);
            const std::string text = sheet->GetCellText(col, 1);
            ASSERT_FALSE(text.empty());
            const std::size_t point = text.find('.');
            ASSERT_NE(point, std::string::npos) << text;
            EXPECT_EQ(text.size() - point - 1, 6u) << "the row text keeps every digit: " << text;
            const std::string shown =
                sheet->model()->index(0, col - 1).data(Qt::DisplayRole).toString().toStdString();
            EXPECT_EQ(shown, QString::number(std::stod(text), 'f', 2).toStdString());
        }
    }
}

TEST_F(DeadEndsTest, ObjectsShownStayAfterAContourGivenUpAndAnUndo) {
    FPlanView* plan = OpenExample();
    ASSERT_NE(plan, nullptr);
    const std::string everything = Bar().ShownIndicators();
    ASSERT_EQ(everything, "181 180 179 178 177 176 175 237");
    // An edit to undo: the first roadway reversed.
    ClickFirstRoadway(plan);
    ASSERT_FALSE(HasFailure());
    Choose(298);
    // Contours > Calculate Sound Level Contour on the zone's west edge; its dialog is cancelled.
    int16 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(plan->WorldPointToScreen(MakeViewPoint(-1000.0f, 350.0f), x0, y0));
    ASSERT_TRUE(plan->WorldPointToScreen(MakeViewPoint(-1000.0f, 360.0f), x1, y1));
    QTest::mouseClick(plan, Qt::LeftButton, {}, QPoint(x0, (y0 + y1) / 2));
    clock.Advance(300);
    {
        FContourLaunchDialogs launch;
        WithModal<FContourLaunchDialog>(234, [](FContourLaunchDialog& d) {
            EXPECT_EQ(d.GetDlgItemText(IDC_ZONE_NAME), "North Side");
            for (QPushButton* button : d.findChildren<QPushButton*>())
                if (button->text() == "Cancel")
                    QTest::mouseClick(button, Qt::LeftButton);
        });
    }
    EXPECT_EQ(Bar().ShownIndicators(), everything);
    // Edit > Undo: the plan draws every object again, and the bar says so.
    Choose(24321);
    PaintPlan(plan);
    EXPECT_EQ(Bar().ShownIndicators(), everything);
    EXPECT_EQ(boxes.Count(), 0u) << ReportsShown();
}

// A pick on the building row, Esc, a click on empty ground, a pick on the contour zone: what the marks
// covered is drawn again, and the plan is the picture View > Redraw View gives.
TEST_F(DeadEndsTest, SelectingAndDeselectingLeavesThePlanAsRedrawDrawsIt) {
    FPlanView* plan = OpenExample();
    ASSERT_NE(plan, nullptr);
    const auto clickAt = [&](float x, float y) {
        int16 cx = 0, cy = 0;
        ASSERT_TRUE(plan->WorldPointToScreen(MakeViewPoint(x, y), cx, cy));
        QTest::mouseClick(plan, Qt::LeftButton, {}, QPoint(cx, cy));
        clock.Advance(300);
        QApplication::processEvents();
    };
    const auto matchesRedraw = [&](const char* name) {
        const QImage shown = plan->BackingImage().copy();
        Choose(268);
        PaintPlan(plan);
        QImage difference;
        const int n = DifferingPixels(shown, plan->BackingImage(), 24, &difference);
        if (n != 0) {
            shown.save(QString("%1.png").arg(name));
            difference.save(QString("%1-difference.png").arg(name));
        }
        return n;
    };
    clickAt(500, -180); // the building row's second segment
    ASSERT_EQ(plan->SelectionList().size(), 1u);
    QTest::keyClick(plan, Qt::Key_Escape);
    clickAt(0, 1100); // nothing there
    ASSERT_TRUE(plan->SelectionList().empty());
    EXPECT_EQ(matchesRedraw("deselected-building-row"), 0);
    clickAt(-1000, 300); // the contour zone's west edge
    ASSERT_EQ(plan->SelectionList().size(), 1u);
    EXPECT_EQ(matchesRedraw("selected-contour-zone"), 0);
    // A roadway's arrow and a barrier's posts lie under the marks of their ends too.
    ClickFirstRoadway(plan);
    clickAt(0, 1100);
    EXPECT_EQ(matchesRedraw("deselected-roadway"), 0);
}

// The fields sit side by side, and a hint takes the bar while it shows: nothing is painted over a field.
TEST_F(DeadEndsTest, TheStatusBarsFieldsNeverOverlapAndAHintHidesThem) {
    FPlanView* plan = OpenExample();
    ASSERT_NE(plan, nullptr);
    ClickFirstRoadway(plan); // a description in the message field
    MoveOver(plan, {120, 120});
    QStatusBar* bar = app->Frame()->statusBar();
    const auto shownFields = [bar] {
        std::vector<QRect> out;
        for (QLabel* l : bar->findChildren<QLabel*>())
            if (l->isVisible())
                out.emplace_back(l->mapTo(bar, QPoint(0, 0)), l->size());
        return out;
    };
    const std::vector<QRect> fields = shownFields();
    ASSERT_GE(fields.size(), 8u + 5u) << "the label, eight indicators, the coordinates and the message";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_TRUE(bar->rect().contains(fields[i])) << i;
        for (std::size_t j = i + 1; j < fields.size(); ++j)
            EXPECT_FALSE(fields[i].intersects(fields[j])) << i << " and " << j;
    }
    // The pointer over the ground-zone button, then back over the plan.
    QAction* groundZone = nullptr;
    for (QAction* a : app->ControlBar()->Bar()->actions())
        if (a->data().toInt() == 176)
            groundZone = a;
    ASSERT_NE(groundZone, nullptr);
    QWidget* button = app->ControlBar()->Bar()->widgetForAction(groundZone);
    QTest::mouseMove(button, button->rect().center());
    QApplication::processEvents();
    EXPECT_EQ(bar->currentMessage().toStdString(), "Create a new Ground Zone using the Mouse or Digitizer");
    EXPECT_TRUE(shownFields().empty()) << "a field shows under the hint";
    QTest::mouseMove(plan, {120, 120});
    QApplication::processEvents();
    EXPECT_TRUE(bar->currentMessage().isEmpty());
    EXPECT_EQ(shownFields().size(), fields.size());
}

// A menu item under the pointer, or reached by the arrow keys, keeps its hint in the bar while the menu
// is open: the menu's own hover handling must not give the bar back to the fields.
TEST_F(DeadEndsTest, AMenuItemsHintStaysWhileItIsUnderThePointerOrTheKeys) {
    FPlanView* plan = OpenExample();
    ASSERT_NE(plan, nullptr);
    MoveOver(plan, {120, 120});
    QStatusBar* bar = app->Frame()->statusBar();
    const auto fieldShown = [bar] {
        for (QLabel* l : bar->findChildren<QLabel*>())
            if (l->isVisible())
                return true;
        return false;
    };
    ASSERT_TRUE(fieldShown());
    QMenuBar* menuBar = app->Frame()->menuBar();
    QMenu* input = nullptr;
    for (QAction* top : menuBar->actions())
        if (top->text() == "&Input")
            input = top->menu();
    ASSERT_NE(input, nullptr);
    QAction* groundZones = nullptr;
    for (QAction* a : input->actions())
        if (a->data().toInt() == 70)
            groundZones = a;
    ASSERT_NE(groundZones, nullptr);
    QTest::mouseClick(menuBar, Qt::LeftButton, {}, menuBar->actionGeometry(input->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([input] { return input->isVisible(); }, 2000));
    const QPoint item = input->actionGeometry(groundZones).center();
    for (int dx : {-8, 0}) // the menu takes a move as the pointer's only once it has moved a little
        QTest::mouseMove(input, item + QPoint(dx, 0));
    QApplication::processEvents();
    EXPECT_EQ(input->activeAction(), groundZones);
    EXPECT_EQ(bar->currentMessage().toStdString(), "Go To The Ground Zone Input Dialog");
    EXPECT_FALSE(fieldShown()) << "a field shows under the hint";
    QTest::keyClick(input, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(bar->currentMessage().toStdString(), "Go To The Tree Zone Input Dialog");
    EXPECT_FALSE(fieldShown());
    QTest::keyClick(input, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(input->isVisible());
    EXPECT_TRUE(bar->currentMessage().isEmpty());
    EXPECT_TRUE(fieldShown());
}

// Each input table opens with its columns whole, as far as the workspace reaches.
TEST_F(DeadEndsTest, TablesOpenWideEnoughForTheirColumns) {
    ASSERT_NE(OpenExample(), nullptr);
    QMdiArea* area = app->Frame()->GetClientWindow();
    for (int command : {154, 155, 76, 156, 270, 271, 158, 157, 159, 160, 285, 134, 128}) {
        SCOPED_TRACE(command);
        Choose(command);
        QApplication::processEvents();
        QMdiSubWindow* child = area->activeSubWindow();
        ASSERT_NE(child, nullptr);
        auto* sheet = child->widget()->findChild<QTableView*>();
        ASSERT_NE(sheet, nullptr);
        for (int c = 0; c < sheet->model()->columnCount(); ++c) {
            const int right = sheet->columnViewportPosition(c) + sheet->columnWidth(c);
            if (right <= sheet->viewport()->width())
                continue;
            // A column is cut only where the window already reaches the workspace's edge.
            EXPECT_GE(child->geometry().right() + 1, area->viewport()->width())
                << child->windowTitle().toStdString() << ": column " << c + 1 << " is cut";
            break;
        }
        child->close();
        QApplication::processEvents();
    }
}

// A traffic table opens tall enough for its rows under its thirteen heading rows, as far as the workspace
// reaches.
TEST_F(DeadEndsTest, TheTrafficTableOpensTallEnoughForItsRows) {
    ASSERT_NE(OpenExample(), nullptr);
    QMdiArea* area = app->Frame()->GetClientWindow();
    Choose(276);
    QApplication::processEvents();
    QMdiSubWindow* child = area->activeSubWindow();
    ASSERT_NE(child, nullptr);
    auto* sheet = child->widget()->findChild<QTableView*>();
    ASSERT_NE(sheet, nullptr);
    const int rows = sheet->verticalHeader()->length();
    ASSERT_GT(sheet->model()->rowCount(), 13);
    if (sheet->viewport()->height() < rows) {
        EXPECT_GE(child->geometry().bottom() + 1, area->viewport()->height())
            << child->windowTitle().toStdString() << ": " << sheet->viewport()->height() << " of " << rows
            << " pixels of rows shown";
    }
}

// The file dialogs of the Contours menu's grid and set commands and of Tables > Export open in the run's
// folder, not the program's; the dialogs of the Delete commands name their button so.
TEST_F(DeadEndsTest, GridSetAndExportDialogsOpenInTheRunsFolder) {
    ASSERT_NE(OpenExample(), nullptr);
    const std::string folder = app->CurrentRun()->GetDocPath();
    {
        RealFileDialogs real;
        for (int command : {111, 233})
            WithModal<QFileDialog>(command, [](QFileDialog& d) {
                bool named = false;
                for (QPushButton* b : d.findChildren<QPushButton*>())
                    named = named || b->text().remove('&') == "Delete";
                EXPECT_TRUE(named) << d.windowTitle().toStdString();
                d.reject();
            });
    }
    {
        // What each command asks of the platform's dialog.
        RealFileDialogs real;
        ScriptedCommonFileDialog asked;
        for (int command : {110, 111, 232, 233})
            Choose(command);
        // Tables > Input > Receivers, then Tables > Export.
        Choose(154);
        Choose(127);
        ASSERT_EQ(asked.requests.size(), 5u);
        for (const TOpenFileRequest& r : asked.requests)
            EXPECT_EQ(std::filesystem::path(r.initialDir), std::filesystem::path(folder)) << r.title;
        // The export proposes a file named after the run and the table.
        const std::filesystem::path proposed = asked.requests.back().fileName;
        EXPECT_EQ(proposed.parent_path(), std::filesystem::path(folder));
        EXPECT_EQ(proposed.filename().string().rfind("example-site ", 0), 0u) << proposed;
        EXPECT_EQ(proposed.extension(), ".csv");
    }
    EXPECT_EQ(boxes.Count(), 0u) << ReportsShown();
}

namespace {
// The names a file dialog lists in the folder it shows, once the folder's files have been read.
std::vector<std::string> Listed(QFileDialog& d) {
    std::vector<std::string> names;
    auto* view = d.findChild<QListView*>("listView");
    if (!view || !view->model())
        return names;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names.push_back(view->model()->index(row, 0, root).data().toString().toStdString());
    return names;
}
bool Lists(QFileDialog& d, const std::string& name) {
    const std::vector<std::string> names = Listed(d);
    return std::find(names.begin(), names.end(), name) != names.end();
}
} // namespace

// A folder chosen in a folder dialog (Run Maintenance > Cleanup's) is one to look into, not to stay in:
// the next file dialog starts in the folder around it.
TEST_F(DeadEndsTest, AfterAFolderIsChosenTheNextFileDialogStartsInItsParent) {
    ASSERT_NE(OpenExample(), nullptr);
    const std::filesystem::path around = runs / "projects";
    const std::filesystem::path chosen = around / "north";
    std::filesystem::create_directories(chosen);
    boxes.Answer(IDOK);
    WithModal<QFileDialog>(53, [&](QFileDialog& d) {
        ASSERT_EQ(d.fileMode(), QFileDialog::Directory);
        d.setDirectory(QString::fromStdString(around.string()));
        d.selectFile(QString::fromStdString(chosen.string()));
        QMetaObject::invokeMethod(&d, "accept", Qt::DirectConnection); // its Choose button
    });
    WithModal<QFileDialog>(52, [&](QFileDialog& d) {
        EXPECT_EQ(std::filesystem::path(d.directory().absolutePath().toStdString()), around);
        d.reject();
    });
}

// A file dialog asked for no folder starts in the folder the user chose last (the one around a run chosen),
// never inside the run it was started from; none offers the files the run's database keeps, and File > Open
// offers only the run's data file of them.
TEST_F(DeadEndsTest, FileDialogsStartWhereTheUserWasAndNeverOfferTheRunsDatabaseFiles) {
    ASSERT_NE(OpenExample(), nullptr);
    const std::filesystem::path folder = app->CurrentRun()->GetDocPath();
    std::ofstream(folder / "input.dat") << "\n";
    // What the open run's database keeps beside its data file (the files SQLite keeps while it is open).
    std::vector<std::string> kept;
    for (const char* name : {"objects.idx", "objects.dat-wal", "objects.dat-shm", "objects.dat-journal"})
        if (std::filesystem::exists(folder / name))
            kept.push_back(name);
    ASSERT_FALSE(kept.empty());
    std::vector<std::string> keptAndData = kept;
    keptAndData.push_back("objects.dat");
    RealFileDialogs real;
    const auto expectOffered = [&](QFileDialog& d, const std::vector<std::string>& offered,
                                   const std::vector<std::string>& hidden) {
        d.setDirectory(QString::fromStdString(folder.string()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Lists(d, offered.front()); }, 5000)) << offered.front();
        for (const std::string& name : offered)
            EXPECT_TRUE(Lists(d, name)) << name;
        for (const std::string& name : hidden)
            EXPECT_FALSE(Lists(d, name)) << name;
    };
    // File > Import > Borelux: its "*.dat" offers the input file only.
    WithModal<QFileDialog>(52, [&](QFileDialog& d) {
        EXPECT_NE(std::filesystem::path(d.directory().absolutePath().toStdString()), folder);
        expectOffered(d, {"input.dat"}, keptAndData);
        d.reject();
    });
    // File > Open: the run's data file opens the run; what the database keeps beside it is not offered.
    WithModal<QFileDialog>(24332, [&](QFileDialog& d) {
        expectOffered(d, {"objects.dat", "input.dat"}, kept);
        d.reject();
    });
    // A folder chosen inside a run's folder: the next dialog starts beside the run.
    RememberChosenFolder((folder / "input.dat").string(), false);
    WithModal<QFileDialog>(52, [&](QFileDialog& d) {
        EXPECT_EQ(std::filesystem::path(d.directory().absolutePath().toStdString()), folder.parent_path());
        d.reject();
    });
    EXPECT_EQ(boxes.Count(), 0u) << ReportsShown();
}
