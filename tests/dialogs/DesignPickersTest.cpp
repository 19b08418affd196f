// The design pickers and the contour launch dialogs on a run with designs of its own.

#include "UI/dialogs/FContourLaunchDialogs.h"
#include "UI/dialogs/FDesignPickers.h"

#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FContourZone.h"
#include "ui/shell/ShellRunFixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Gives each test a new run and keeps track of the objects it adds. The fixture owns one hold on
// each object in held, so a test releases only the holds that a dialog handed to it.
class DesignPickersTest : public ShellRunTest {
protected:
    void SetUp() override {
        ShellRunTest::SetUp();
        run = NewRun("site");
        ASSERT_NE(run, nullptr);
    }
    void TearDown() override {
        // The holds are dropped before the base class takes down the run the designs belong to.
        for (PtObject* o : held)
            o->Release();
        ShellRunTest::TearDown();
    }
    // Returns a pointer that the fixture goes on holding; the caller must not release it for its
    // own sake. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    FBarrierDesign* AddDesign(const char* name) {
        auto* d = new FBarrierDesign;
        d->name = name;
        EXPECT_EQ(d->AssignToDatabase(run->GetDatabase()), PtOK);
        EXPECT_EQ(d->Store(3), PtOK);
        held.push_back(d);
        return d;
    }
    EMDesign* AddParallelDesign(const char* name) {
        auto* d = new EMDesign;
        d->SetName(name);
        EXPECT_EQ(d->AssignToDatabase(run->GetDatabase()), PtOK);
        EXPECT_EQ(d->Store(3), PtOK);
        held.push_back(d);
        return d;
    }
    // Shows the picker (its set-up runs), types name and presses OK; gives the closing result, 0 while open.
    static int Ok(TDialog& d, const char* name) {
        d.show();
        d.ControlAs<QLineEdit>(IDC_DESIGN_NAME)->setText(name);
        QTest::mouseClick(d.ControlAs<QPushButton>(IDOK), Qt::LeftButton);
        // A refused name leaves the dialog open, which is reported as 0 and so stays distinct from
        // IDOK.
        return d.isVisible() ? 0 : d.result();
    }
    // Keeps the list's order and its duplicates, so tests can compare the whole list.
    static std::vector<std::string> Names(TDialog& d, int id) {
        std::vector<std::string> names;
        auto* list = d.ControlAs<QListWidget>(id);
        for (int i = 0; i < list->count(); ++i)
            names.push_back(list->item(i)->text().toStdString());
        return names;
    }
    static void DoubleClick(TDialog& d, int listId, int row) {
        auto* list = d.ControlAs<QListWidget>(listId);
        list->setCurrentRow(row);
        // Lets the events of the new selection run first, so that the row's rectangle is measured
        // on a settled list.
        QApplication::processEvents();
        list->scrollToItem(list->item(row));
        const QRect r = list->visualItemRect(list->item(row));
        // The rectangle is in viewport coordinates, so the clicks go to the viewport and not to
        // the list. A plain click comes before the double click, as it does with a real mouse.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }

    FVEPDocument* run = nullptr;
    std::vector<PtObject*> held;
};

TEST_F(DesignPickersTest, OpenAndDeletePickersSayNotFoundAndIgnoreAnEmptyName) {
    FBarrierDesign* chosen = nullptr;
    FBarrierDesignDialog open(nullptr, &chosen, *run);
    // The result 0 means the picker stayed open. The next line shows that it did so without a
    // message.
    EXPECT_EQ(Ok(open, ""), 0);
    EXPECT_EQ(boxes.Count(), 0u) << "an empty name does nothing";
    EXPECT_TRUE(Names(open, IDC_DESIGN_LIST).empty());
    EXPECT_EQ(open.windowTitle().toStdString(), "Open Barrier Design");
    // The run has no designs yet, so whatever name is typed cannot be found.
    EXPECT_EQ(Ok(open, "Wall A"), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "Barrier Design not Found.");
    EXPECT_EQ(boxes.Last().caption, "Error");
    EXPECT_EQ(boxes.Last().style, MB_OK | MB_ICONEXCLAMATION);
    // A failed search leaves the caller's pointer as it was.
    EXPECT_EQ(chosen, nullptr);

    EMDesign* parallel = nullptr;
    FParallelDesignDeleteDialog remove(nullptr, &parallel, *run);
    EXPECT_EQ(Ok(remove, "Median"), 0);
    EXPECT_EQ(remove.windowTitle().toStdString(), "Delete Parallel Barrier Design");
    EXPECT_EQ(boxes.Last().text, "Parallel Barrier Design not Found.");
}

// Tries both ways to choose, a typed name and a double click, and expects the same design from
// each.
TEST_F(DesignPickersTest, PickersListTheDesignsAndGiveTheChosenOne) {
    AddDesign("unsaved");
    FBarrierDesign* second = AddDesign("Wall 12 ft");
    AddDesign("Wall 12 ft"); // a second of that name is never chosen
    FBarrierDesign* chosen = nullptr;
    {
        FBarrierDesignDeleteDialog remove(nullptr, &chosen, *run);
        EXPECT_EQ(Ok(remove, "Wall 12 ft"), IDOK);
        EXPECT_EQ(remove.windowTitle().toStdString(), "Delete Barrier Design");
        EXPECT_EQ(chosen, second);
        // The picker hands the design over with a hold for the caller, on top of the fixture's
        // own, so each successful choice needs one Release.
        chosen->Release();
    }
    chosen = nullptr;
    FBarrierDesignDialog open(nullptr, &chosen, *run);
    open.show();
    EXPECT_EQ(Names(open, IDC_DESIGN_LIST),
              (std::vector<std::string>{"unsaved", "Wall 12 ft", "Wall 12 ft"}));
    // Selecting a row copies its name into the edit field, which is where OK looks for the name.
    open.ControlAs<QListWidget>(IDC_DESIGN_LIST)->setCurrentRow(0);
    EXPECT_EQ(open.GetDlgItemText(IDC_DESIGN_NAME), "unsaved");
    // Row 1 is the first of the two rows named "Wall 12 ft", so the result is again the design
    // added first.
    DoubleClick(open, IDC_DESIGN_LIST, 1);
    EXPECT_FALSE(open.isVisible()) << "a double click opens at once";
    EXPECT_EQ(open.result(), IDOK);
    EXPECT_EQ(chosen, second);
    chosen->Release();

    EMDesign* median = AddParallelDesign("Median");
    EMDesign* parallel = nullptr;
    FParallelDesignDialog openParallel(nullptr, &parallel, *run);
    EXPECT_EQ(Ok(openParallel, "Median"), IDOK);
    EXPECT_EQ(openParallel.windowTitle().toStdString(), "Open Parallel Barrier Design");
    EXPECT_EQ(parallel, median);
    parallel->Release();
}

// The current design is passed in by address, both to propose its name and to tell it apart from
// another design that has the name typed.
TEST_F(DesignPickersTest, RememberAsAcceptsItsOwnNameAndRefusesAnotherDesignsName) {
    FBarrierDesign* current = AddDesign("unsaved");
    AddDesign("Wall A");
    {
        FBarrierDesignSaveAsDialog save(nullptr, &current, *run);
        save.show();
        EXPECT_EQ(save.windowTitle().toStdString(), "Remember Barrier Design As");
        EXPECT_EQ(save.GetDlgItemText(IDC_DESIGN_NAME), "unsaved") << "the current design's name is proposed";
        EXPECT_EQ(Ok(save, "Wall A"), 0);
        EXPECT_EQ(boxes.Last().text, "A different Barrier Design with that Name already exists.");
        EXPECT_EQ(save.Accepted(), 0);
        // The name exists in the run, but it is the current design's own, so it is accepted and
        // the box count stays at the 1 from the refusal before.
        EXPECT_EQ(Ok(save, "unsaved"), IDOK);
        EXPECT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(save.Accepted(), 1);
        EXPECT_EQ(save.AcceptedName(), "unsaved");
    }
    FBarrierDesignSaveAsDialog rename(nullptr, &current, *run);
    EXPECT_EQ(Ok(rename, "Wall B"), IDOK);
    EXPECT_EQ(rename.AcceptedName(), "Wall B");
    // The dialog only reports the accepted name; giving it to the design is left to the caller.
    EXPECT_EQ(current->name, PtString("unsaved")) << "the picker changes nothing";

    EMDesign* parallel = AddParallelDesign("P1");
    AddParallelDesign("P2");
    FParallelDesignSaveAsDialog saveParallel(nullptr, &parallel, *run);
    // The parallel designs follow the same rule: P1 may not take the name of P2.
    EXPECT_EQ(Ok(saveParallel, "P2"), 0);
    EXPECT_EQ(boxes.Last().text, "A different Parallel Barrier Design with that Name already exists.");
    EXPECT_EQ(saveParallel.windowTitle().toStdString(), "Remember Parallel Barrier Design As");
}

// Adds a zone to the designs' fixture and drives the launch dialogs, which run modally and so
// block the test until they close.
class ContourLaunchTest : public DesignPickersTest {
protected:
    void SetUp() override {
        DesignPickersTest::SetUp();
        zone = new FContourZone;
        zone->SetName("Back Yards");
        // The zone is not stored in the run; putting it in held is what gets it released in
        // TearDown.
        held.push_back(zone);
    }
    // Runs a launch through the program's service; act runs in the dialog, which it must close.
    template <class F>
    int Launch(bool multi, int16 kind, FBarrierDesign*& first, FBarrierDesign*& second, F act) {
        // The launch below does not return while its dialog is open, so the work is queued first
        // and runs in the dialog's own event loop. Capturing by reference holds good because
        // Launch is still waiting when the timer fires.
        QTimer::singleShot(0, [&] {
            auto* d = dynamic_cast<FContourLaunchDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            act(*d);
            // If act leaves the dialog open, it is cancelled here; otherwise the launch would
            // never return.
            if (d->isVisible())
                d->done(IDCANCEL);
        });
        // Only the launch for two designs receives second; with one design that argument stays
        // untouched.
        return multi ? ContourLaunchService().LaunchMultiContour(nullptr, kind, zone, first, second, *run)
                     : ContourLaunchService().LaunchContour(nullptr, kind, zone, first, *run);
    }
    static void Press(TDialog& d, int id) { QTest::mouseClick(d.ControlAs<QPushButton>(id), Qt::LeftButton); }
    FContourLaunchDialogs service;
    FContourZone* zone = nullptr;
};

TEST_F(ContourLaunchTest, SoundLevelLaunchShowsTheZoneAndStartsOnADoubleClick) {
    FBarrierDesign* base = AddDesign("Base");
    FBarrierDesign* tall = AddDesign("Tall");
    FBarrierDesign* first = nullptr;
    FBarrierDesign* unused = nullptr;
    // Kind 1 brings up the noise reduction caption, and kind 0 further down the sound level one.
    EXPECT_EQ(Launch(false, 1, first, unused,
                     [&](FContourLaunchDialog& d) {
                         EXPECT_EQ(d.windowTitle().toStdString(), "Calculate Noise Reduction Contour");
                         EXPECT_EQ(d.GetDlgItemText(IDC_ZONE_NAME), "Back Yards");
                         EXPECT_FALSE(d.Control(IDC_ZONE_NAME)->isEnabled());
                         EXPECT_EQ(Names(d, IDC_PRIMARY_LIST), (std::vector<std::string>{"Base", "Tall"}));
                         DoubleClick(d, IDC_PRIMARY_LIST, 1);
                     }),
              IDOK);
    EXPECT_EQ(first, tall);
    // One hold is the fixture's and one came with the launch, which makes 2.
    EXPECT_EQ(tall->HoldCount(), 2) << "held for the caller";
    first->Release();

    first = nullptr;
    EXPECT_EQ(Launch(false, 0, first, unused,
                     [&](FContourLaunchDialog& d) {
                         EXPECT_EQ(d.windowTitle().toStdString(), "Calculate Sound Level Contour");
                         // Wide enough for its title bar to show the caption whole.
                         EXPECT_GE(d.width(), d.fontMetrics().horizontalAdvance(d.windowTitle()) + 100);
                         // A name that matches no design gets the message and leaves the dialog
                         // open, so it has to be cancelled to end the launch.
                         d.SetDlgItemText(IDC_PRIMARY_NAME, "Missing");
                         Press(d, IDOK);
                         EXPECT_EQ(boxes.Last().text, "Barrier Design not Found.");
                         EXPECT_TRUE(d.isVisible());
                         Press(d, IDCANCEL);
                     }),
              IDCANCEL);
    EXPECT_EQ(first, nullptr);
    // The fixture's hold is the only one left: neither the launch that chose the other design nor
    // the cancelled one kept Base.
    EXPECT_EQ(base->HoldCount(), 1);
}

// With two names to give, a double click fills in one of them and does not start the calculation
// as it does in the launch for one design.
TEST_F(ContourLaunchTest, LevelDifferenceNeedsBothNamesAndTakesOneDesignTwice) {
    FBarrierDesign* base = AddDesign("Base");
    FBarrierDesign* first = nullptr;
    FBarrierDesign* second = nullptr;
    EXPECT_EQ(Launch(true, 2, first, second,
                     [&](FContourLaunchDialog& d) {
                         EXPECT_EQ(d.windowTitle().toStdString(), "Calculate Level Difference Contour");
                         EXPECT_EQ(d.GetDlgItemText(IDC_PRIMARY_NAME_LABEL), "Primary Design &Name:");
                         EXPECT_EQ(Names(d, IDC_SECOND_LIST), (std::vector<std::string>{"Base"}));
                         DoubleClick(d, IDC_PRIMARY_LIST, 0);
                         EXPECT_TRUE(d.isVisible()) << "a double click only fills the name";
                         EXPECT_EQ(d.GetDlgItemText(IDC_PRIMARY_NAME), "Base");
                         // The second name is still empty. Unlike the design pickers, which ignore
                         // an empty name, this dialog answers with the message.
                         Press(d, IDOK);
                         EXPECT_EQ(boxes.Last().text, "Barrier Design not Found.");
                         // The first name did match Base, so a hold taken while looking it up must
                         // have been given back when the second name failed.
                         EXPECT_EQ(base->HoldCount(), 1) << "nothing stays held";
                         d.ControlAs<QListWidget>(IDC_SECOND_LIST)->setCurrentRow(0);
                         EXPECT_EQ(d.GetDlgItemText(IDC_SECOND_NAME), "Base");
                         Press(d, IDOK);
                     }),
              IDOK);
    EXPECT_EQ(first, base);
    EXPECT_EQ(second, base);
    // The fixture's hold and one for each of the two results make 1 + 2 = 3, even though both
    // results are the same design. Each result therefore needs its own Release.
    EXPECT_EQ(base->HoldCount(), 3);
    first->Release();
    second->Release();
}

} // namespace
