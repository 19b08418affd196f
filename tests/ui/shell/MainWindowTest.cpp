// The main window with runs open: dropped run folders, the tool bar's faces and hints, the status bar,
// the printer check and the picture of the whole window.
#include "ShellRunFixture.h"
#include "ToolBarButtons.h"

#include "ImageCompare.h"
#include "UI/shell/FShellIcons.h"
#include "UI/shell/FVEPStatusBar.h"
#include "platform/base/StringTable.h"
#include "platform/docview/TDocManager.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPrinter>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QUrl>

class MainWindowTest : public ShellRunTest {
protected:
    QAction* Button(int id) { return ToolBarButton(*app, id); }
};

TEST_F(MainWindowTest, ThreeRunFoldersDroppedOnTheWindowOpenThreeRunsInOrder) {
    std::vector<std::string> folders;
    for (const char* name : {"north", "east", "south"}) {
        ASSERT_NE(NewRun(name), nullptr);
        folders.push_back(runs / name);
    }
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& f : folders)
        urls << QUrl::fromLocalFile(QString::fromStdString(f));
    data.setUrls(urls);
    // On the frame or on the grey client area alike.
    for (QWidget* target : {static_cast<QWidget*>(app->Frame()), static_cast<QWidget*>(Client())}) {
        while (app->CurrentRun())
            Choose(24339);
        ASSERT_TRUE(app->GetDocManager()->GetDocuments().empty());
        // The files are dragged over the window and let go there.
        QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        const auto& docs = app->GetDocManager()->GetDocuments();
        ASSERT_EQ(docs.size(), 3u) << target->metaObject()->className();
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(docs[i]->GetDocPath(), folders[i]);
            EXPECT_TRUE(docs[i]->IsOpen());
            EXPECT_EQ(docs[i]->GetViews().size(), 1u); // each in its plan view
        }
        EXPECT_EQ(Client()->subWindowList().size(), 3);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MainWindowTest, ToolBarButtonsHaveFacesHintsAndGroups) {
    const std::vector<int> buttons = {24331, 24332, 24333, 24322, 24323, 24324, 24321, 181,
                                      180,   179,   178,   177,   176,   175,   237,   302,
                                      301,   303,   54,    55,    215,   269,   262};
    QToolBar* bar = app->ControlBar()->Bar();
    std::vector<int> ids;
    int separators = 0;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator()) {
            ++separators;
            continue;
        }
        ids.push_back(a->data().toInt());
        EXPECT_FALSE(a->icon().isNull()) << a->data().toInt();
        const std::string* hint = ApplicationModule()->Find(static_cast<unsigned>(a->data().toInt()));
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(a->statusTip().toStdString(), *hint);
    }
    EXPECT_EQ(ids, buttons);
    EXPECT_EQ(separators, 7);
    // The program's own faces are drawn for the screen: twice the pixels on a double-density screen.
    for (int id : {181, 303, 54, 215, 269}) {
        const QPixmap sharp = Button(id)->icon().pixmap(QSize(24, 24), 2.0);
        EXPECT_EQ(sharp.size(), QSize(48, 48)) << id;
        EXPECT_EQ(sharp.devicePixelRatio(), 2.0) << id;
    }
    // One creation button of a group is down at a time; the toggles stay down until pressed again.
    Button(181)->setChecked(true);
    Button(179)->setChecked(true);
    EXPECT_FALSE(Button(181)->isChecked());
    Button(302)->setChecked(true);
    EXPECT_TRUE(Button(179)->isChecked()); // the parallel-barrier group is another group
    app->ControlBar()->ReleaseCreateButtons();
    EXPECT_FALSE(Button(179)->isChecked());
    EXPECT_FALSE(Button(302)->isChecked());
    app->ControlBar()->PressSnapButton();
    Button(269)->setChecked(true);
    EXPECT_TRUE(app->ControlBar()->IsSnapDown());
    EXPECT_TRUE(app->ControlBar()->IsInterpolateDown());
    app->ControlBar()->ReleaseSnapButton();
    app->ControlBar()->ReleaseInterpolateButton();
    EXPECT_FALSE(app->ControlBar()->IsSnapDown() || app->ControlBar()->IsInterpolateDown());
    // The help button asks the active view first and otherwise opens the contents; it needs a run.
    EXPECT_FALSE(Router().QueryEnable(262).enabled);
    ASSERT_NE(NewRun("site"), nullptr);
    QTest::qWait(150); // the buttons follow the enablers on the idle refresh
    ASSERT_TRUE(Button(262)->isEnabled());
    help.calls.clear();
    Button(262)->trigger();
    ASSERT_EQ(help.calls.size(), 1u);
    EXPECT_EQ(help.calls[0].file, "qar.hlp");
    EXPECT_EQ(help.calls[0].command, HELP_CONTENTS);
    // The hint shows in the status bar while the pointer is over a button.
    QStatusTipEvent tip(Button(180)->statusTip());
    QApplication::sendEvent(app->Frame(), &tip);
    EXPECT_EQ(app->Frame()->statusBar()->currentMessage().toStdString(),
              "Create a new Receiver using the Mouse or Digitizer");
}

TEST_F(MainWindowTest, ThePrinterFollowsTheDefaultPrinterWhenTheSettingsChange) {
    std::string entry = "Office Laser,,";
    app->SetDeviceEntrySource([&] { return entry; });
    app->EvWinIniChange("windows"); // no printer made yet: nothing to check
    EXPECT_EQ(app->Printer(), nullptr);
    TPrinter* printer = &app->GetPrinter();
    entry = printer->Device().printerName().toStdString() + ",,";
    const bool ok = printer->SetupOk();
    app->EvWinIniChange("intl");
    EXPECT_EQ(app->Printer(), printer);
    app->EvWinIniChange("windows");
    EXPECT_EQ(app->Printer() == printer, ok); // kept only while it is the default printer and works
    printer = app->Printer();
    entry = "Plotter,,";
    app->EvWinIniChange("windows");
    EXPECT_NE(app->Printer(), printer);
    printer = app->Printer();
    entry.clear(); // no default printer at all
    app->EvWinIniChange("windows");
    EXPECT_NE(app->Printer(), printer);
}

TEST_F(MainWindowTest, PictureOfTheMainWindowWithARunOpen) {
    FVEPDocument* run = NewRun("site");
    ASSERT_NE(run, nullptr);
    FObjectIndicators shown;
    shown.roadways = shown.receivers = shown.barriers = shown.buildingRows = shown.terrainLines =
        shown.groundZones = shown.treeZones = shown.contourZones = true;
    app->StatusBar()->ShowViewFilter(shown);
    app->StatusBar()->ShowCoordinates(FCoordinate(1250.0f), FCoordinate(-310.5f), true, 0);
    app->StatusBar()->SetMessageText("Pick the first point");
    // As the program shows it: maximised, the run's view at its size.
    QMainWindow* frame = app->Frame();
    QTest::qWait(250); // the buttons follow the enablers on the idle refresh
    Actions().UpdateAll();
    const QImage picture = frame->grab().toImage();
    EXPECT_TRUE(MatchesReference(picture, std::string(QAR_TEST_DATA_DIR) + "/ui/main-window-with-run.png",
                                 0.002, "main-window-with-run"));
}

TEST(VectorIcon, DrawsItsShapesScaledToTheSizeAskedAndGreyWhenDisabled) {
    ShellTestApp();
    const QIcon icon = VectorIcon(R"(<svg viewBox="0 0 10 10">
        <rect x="0" y="0" width="5" height="10" fill="#ff0000"/>
        <g fill="#0000ff"><path d="M5 0 h5 v5 h-5 z"/></g>
        <circle cx="7.5" cy="7.5" r="1" fill="none" stroke="#00ff00" stroke-width="0.5"/>
        <unknown x="1"/>
    </svg>)");
    for (int size : {10, 40}) {
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(image.pixelColor(size / 4, size / 2), QColor(255, 0, 0)) << size;
        EXPECT_EQ(image.pixelColor(size * 3 / 4, size / 4), QColor(0, 0, 255)) << size;
        EXPECT_EQ(image.pixelColor(size * 3 / 4, size * 3 / 4).alpha(), 0) << size; // inside the ring
    }
    const QImage disabled = icon.pixmap(QSize(40, 40), QIcon::Disabled).toImage();
    const QColor grey = disabled.pixelColor(10, 20);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
    EXPECT_LT(grey.alpha(), 255);
    // A drawing that cannot be read draws nothing rather than failing.
    const QImage broken =
        VectorIcon("<svg viewBox='0 0 10 10'><path d='M1 1 L x'/><rect").pixmap(16, 16).toImage();
    EXPECT_EQ(broken.pixelColor(8, 8).alpha(), 0);
}
