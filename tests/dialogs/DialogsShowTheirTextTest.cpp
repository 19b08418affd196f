// Every dialog of the Input, Setup, Contours and Barrier Analysis menus, opened through its command at the
// size it opens with, shows the whole text of its controls and headings, and no control covers another.
#include "SegmentListsFixture.h"
#include "WholeText.h"

#include "ImageCompare.h"

#include "UI/dialogs/FContourLaunchDialogs.h"
#include "platform/gui/ResourceTables.h"

#include <QMenu>

// The Setup dialogs' runner (its header's notification numbers are also the views').
void RunSetupDialog(QWidget* parent, FVEPDocument& run, int resourceId);

namespace {

class DialogsShowTheirText : public SegmentListsTest {
protected:
    void SetUp() override {
        SegmentListsTest::SetUp();
        // As the program installs them at start.
        for (int command : {150, 172, 149, 101})
            app->SetSetupDialog(command, RunSetupDialog);
    }
    // The plan view is the active window, as a click on it makes it: the commands that need a view.
    void ActivatePlan() {
        if (auto* child = qobject_cast<QMdiSubWindow*>(plan->parentWidget()))
            app->Frame()->GetClientWindow()->setActiveSubWindow(child);
        QApplication::processEvents();
    }
    // The commands of a menu's items, submenus included.
    std::vector<int> Commands(const char* title) {
        std::vector<int> out;
        QMenu* menu = app->Frame()->PopupByText(title);
        if (!menu)
            return out;
        std::vector<QMenu*> menus{menu};
        while (!menus.empty()) {
            QMenu* m = menus.back();
            menus.pop_back();
            for (QAction* a : m->actions()) {
                if (a->menu())
                    menus.push_back(a->menu());
                else if (!a->isSeparator() && a->data().toInt() != 0)
                    out.push_back(a->data().toInt());
            }
        }
        return out;
    }
    void Check(int command, const QWidget* dialog) {
        // Pending layout requests first: the dialog as the user sees it.
        QApplication::processEvents();
        for (const std::string& f : wholetext::Findings(dialog))
            findings.push_back(std::to_string(command) + " " + dialog->windowTitle().toStdString() + ": " + f);
        ++checked;
    }
    // The command as its menu item gives it; a modal dialog it opens is checked and cancelled, and so is
    // a dialog it leaves open among the run's views.
    void OpenAndCheck(int command) {
        ActivatePlan();
        Actions().UpdateAll();
        QAction* a = Actions().Find(command);
        if (!a || !a->isEnabled())
            return;
        std::vector<TView*> before = doc->GetViews();
        QTimer::singleShot(0, [this, command] { CheckModal(command, 0); });
        a->trigger();
        QApplication::processEvents();
        for (TView* view : doc->GetViews()) {
            if (std::find(before.begin(), before.end(), view) != before.end())
                continue;
            if (auto* dialog = dynamic_cast<TDialog*>(view))
                Check(command, dialog);
        }
    }
    void CheckModal(int command, int tries) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            if (tries < 3)
                QTimer::singleShot(0, [this, command, tries] { CheckModal(command, tries + 1); });
            return;
        }
        Check(command, modal);
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
    }

    std::vector<std::string> findings;
    int checked = 0;
    FContourLaunchDialogs contourLaunch;
};

TEST_F(DialogsShowTheirText, EveryDialogOfTheFourMenusShowsItsWholeText) {
    for (const char* menu : {"&Input", "&Setup", "Co&ntours", "&Barrier Analysis"})
        for (int command : Commands(menu))
            OpenAndCheck(command);
    EXPECT_GT(checked, 15);
    for (const std::string& f : findings)
        ADD_FAILURE() << f;
}

} // namespace

namespace {

// The roadway, receiver and barrier dialogs as they open, against their pictures.
TEST_F(DialogsShowTheirText, TheObjectDialogsOpenAsTheirPictures) {
    const std::pair<int, const char*> dialogs[] = {
        {65, "roadway-input"}, {66, "receiver-input"}, {67, "barrier-input"}};
    for (const auto& [command, name] : dialogs) {
        Choose(command);
        QApplication::processEvents();
        TDialog* shown = nullptr;
        for (TView* view : doc->GetViews())
            if (auto* d = dynamic_cast<FSegContDialog*>(view))
                shown = d;
        ASSERT_NE(shown, nullptr) << name;
        const QImage picture = shown->grab().toImage();
        EXPECT_TRUE(MatchesReference(picture, std::string(QAR_TEST_DATA_DIR) + "/dialogs/" + name + ".png", 0.01,
                                     name));
        ActivatePlan();
    }
}

} // namespace
