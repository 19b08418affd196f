// Opening views, dialogs and tables of a run through the templates, from the main menu.
#include "ShellRunFixture.h"

#include "CALCSND/CALCSND.h"
#include "platform/docview/TDocManager.h"

#include <QTest>

namespace {
// The views of a run with that name.
std::vector<NamedTestView*> ViewsNamed(FVEPDocument& doc, const std::string& name) {
    // The cast holds because the views opened in these tests are NamedTestView objects; a view of
    // another class under the same name would break it. The pointers belong to the run and are
    // good only while those views stay open.
    std::vector<NamedTestView*> out;
    for (TView* v : doc.GetViews())
        if (name == v->GetViewName())
            out.push_back(static_cast<NamedTestView*>(v));
    return out;
}
} // namespace

class TemplatesTest : public ShellRunTest {};

TEST(ViewTemplates, RegisteredInTheirOrderWithFilterExtensionAndVisibility) {
    struct Want {
        const char* description;
        const char* filter;
        const char* ext;
        bool visible;
    };
    const std::vector<Want> want = {{"Plan View", "", "", true},
                                    {"Perspective View", "*", "RUN", true},
                                    {"Skew Section", "*", "RUN", false},
                                    {"Roadway Profile View", "*", "RUN", false},
                                    {"Barrier View", "*", "RUN", false},
                                    {"Parallel Barrier View", "*", "RUN", false},
                                    {"List View", "*", "RUN", false},
                                    {"Barrier Input", "*", "RUN", true},
                                    {"Roadway Input", "*", "RUN", true},
                                    {"Receiver Input", "*", "RUN", true},
                                    {"Terrain Line Input", "*", "RUN", true},
                                    {"Ground Zone Input", "*", "RUN", true},
                                    {"Tree Zone Input", "*", "RUN", true},
                                    {"Building Row Input", "*", "RUN", true},
                                    {"Contour Zone Input", "*", "RUN", true},
                                    {"Traffic Input", "*", "RUN", true},
                                    {"User-defined Vehicles", "*", "RUN", true},
                                    {"Parallel Roadways Input", "*", "RUN", false},
                                    {"Parallel Cross Section Input", "*", "RUN", false},
                                    {"Parallel Analysis Location Input", "*", "RUN", false}};
    // One view class serves for all the descriptions, because no view is opened and only the
    // templates' properties are compared.
    FViewClasses all;
    for (const Want& w : want)
        all[w.description] = ViewClassOf<TestViewOf<kPlanViewName>>();
    // A class under a description the program does not know must be ignored, which the count below
    // shows by staying equal to the wanted list.
    all["Not A Template"] = ViewClassOf<TestViewOf<kPlanViewName>>();
    TDocManager manager(dmMDI);
    RegisterViewTemplates(manager, all);
    ASSERT_EQ(manager.GetTemplates().size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const TDocTemplate& t = *manager.GetTemplates()[i];
        EXPECT_EQ(t.GetDescription(), want[i].description);
        EXPECT_EQ(t.GetFileFilter(), want[i].filter) << want[i].description;
        EXPECT_EQ(t.GetDefaultExt(), want[i].ext) << want[i].description;
        EXPECT_EQ(t.IsVisible(), want[i].visible) << want[i].description;
        EXPECT_EQ(t.GetDirectory(), "");
    }
    // Only the classes the program has are registered.
    TDocManager partial(dmMDI);
    RegisterViewTemplates(partial,
                          {{"Barrier Input", all["Barrier Input"]}, {"Plan View", all["Plan View"]}});
    ASSERT_EQ(partial.GetTemplates().size(), 2u);
    // Barrier Input was given first, yet Plan View comes first: the order is the program's own and
    // not the caller's.
    EXPECT_EQ(partial.GetTemplates()[0]->GetDescription(), "Plan View");
}

TEST_F(TemplatesTest, ANewRunOpensInItsPlanViewInAnMdiChild) {
    FVEPDocument* run = NewRun("site");
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(ViewsNamed(*run, "Plan View").size(), 1u);
    NamedTestView* plan = ViewsNamed(*run, "Plan View")[0];
    ASSERT_NE(plan->Child(), nullptr);
    EXPECT_EQ(Client()->subWindowList().size(), 1);
    // NamedTestView::SetDocTitle joins the view's name to the run's title, which is the name
    // NewRun was given.
    EXPECT_EQ(plan->Window()->windowTitle().toStdString(), "Plan View : site");
}

TEST_F(TemplatesTest, InputRoadwaysReusesTheOpenDialogAndRestoresAndRaisesIt) {
    FVEPDocument* run = NewRun("site");
    ASSERT_NE(run, nullptr);
    Choose(65);
    ASSERT_EQ(ViewsNamed(*run, "Roadway Input").size(), 1u);
    NamedTestView* dialog = ViewsNamed(*run, "Roadway Input")[0];
    // Kept so that the later checks can tell that this same window came back and not a new one.
    QMdiSubWindow* child = dialog->Child();
    ASSERT_NE(child, nullptr);
    child->showMinimized();
    Choose(60); // another plan view comes to the front
    EXPECT_EQ(ViewsNamed(*run, "Plan View").size(), 2u);
    EXPECT_NE(Client()->activeSubWindow(), child);
    // Read after the plan view has opened, so that the single push counted below comes from the
    // second Choose(65) alone.
    const int pushes = cursors.pushes;
    Choose(65);
    EXPECT_EQ(ViewsNamed(*run, "Roadway Input").size(), 1u);
    EXPECT_FALSE(child->isMinimized());
    EXPECT_EQ(Client()->activeSubWindow(), child);
    EXPECT_EQ(cursors.pushes, pushes + 1); // the hourglass while looking, then the old cursor
    EXPECT_EQ(cursors.depth, 0);
}

TEST_F(TemplatesTest, EachRunGetsItsOwnDialogAndTheCommandsFollowTheActiveRun) {
    FVEPDocument* first = NewRun("first");
    FVEPDocument* second = NewRun("second");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(app->CurrentRun(), second);
    // Activating a window of a run makes that run the current one, and the next command goes to
    // it.
    Client()->setActiveSubWindow(ViewsNamed(*first, "Plan View")[0]->Child());
    EXPECT_EQ(app->CurrentRun(), first);
    Choose(67);
    Client()->setActiveSubWindow(ViewsNamed(*second, "Plan View")[0]->Child());
    EXPECT_EQ(app->CurrentRun(), second);
    Choose(67);
    // The repeat finds the dialog that the second run already has. The first run's dialog of the
    // same name is not taken for it, so each run ends with one.
    Choose(67);
    EXPECT_EQ(ViewsNamed(*first, "Barrier Input").size(), 1u);
    EXPECT_EQ(ViewsNamed(*second, "Barrier Input").size(), 1u);
}

TEST_F(TemplatesTest, TitlesNoViewAnswersAndDocumentsOfAnotherKind) {
    FVEPDocument* run = NewRun("site");
    ASSERT_NE(run, nullptr);
    TDocTemplate* barrier = FindRunTemplate(*run, "Barrier Input");
    ASSERT_NE(barrier, nullptr);
    TView* a = OpenViewFromTemplate(*run, barrier, "Barrier Input");
    // No open view answers to this title, so the template makes another view. The title serves for
    // the search only; the new view is again named Barrier Input.
    TView* b = OpenViewFromTemplate(*run, barrier, "Some Other Barrier Dialog");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // Both a and b now answer to this name, and the one opened first is returned.
    EXPECT_EQ(OpenViewFromTemplate(*run, barrier, "Barrier Input"), a);
    // Without a template the result is null, even though a view with this title is open.
    EXPECT_EQ(OpenViewFromTemplate(*run, nullptr, "Barrier Input"), nullptr);
    // A document that is not a run: nothing, not even the hourglass.
    TDocManager other(dmMDI);
    TDocument plain(other);
    const int pushes = cursors.pushes;
    EXPECT_EQ(OpenViewFromTemplate(plain, barrier, "Barrier Input"), nullptr);
    EXPECT_EQ(cursors.pushes, pushes);
}

TEST_F(TemplatesTest, NewWindowsOnEveryCommand) {
    FVEPDocument* run = NewRun("site");
    ASSERT_NE(run, nullptr);
    // Unlike the roadway and barrier dialogs, which are reused, this command opens another window
    // each time.
    Router().Execute(64);
    Router().Execute(64);
    EXPECT_EQ(ViewsNamed(*run, "Traffic Input").size(), 2u);
    // One plan view came with the new run, so this single command makes two; the perspective view
    // starts from none and needs both of its commands.
    Choose(60);
    Choose(58);
    Choose(58);
    EXPECT_EQ(ViewsNamed(*run, "Plan View").size(), 2u);
    EXPECT_EQ(ViewsNamed(*run, "Perspective View").size(), 2u);
    // Tables are never reused.
    Choose(76);
    Choose(76);
    EXPECT_EQ(ViewsNamed(*run, "Roadway Input Table").size(), 2u);
    // Views and dialogs whose classes are not registered open nothing.
    const std::size_t views = run->GetViews().size();
    Choose(66);
    Choose(154);
    EXPECT_EQ(run->GetViews().size(), views);
    // Each view has one MDI child, so the two counts agree.
    EXPECT_EQ(Client()->subWindowList().size(), static_cast<int>(views));
}

TEST_F(TemplatesTest, TrafficTablesFollowTheNoiseDescriptor) {
    FVEPDocument* run = NewRun("site");
    ASSERT_NE(run, nullptr);
    // The opener that the fixture installs for 276 works for descriptor 2 only.
    ASSERT_NO_FATAL_FAILURE(SetPreferences(*run, 0, 2));
    Choose(276);
    EXPECT_EQ(ViewsNamed(*run, kLdnTrafficName).size(), 1u);
    // Taken after the Ldn table has opened, so that table is part of the count that must not grow.
    const std::size_t views = run->GetViews().size();
    for (int16 descriptor : {3, 4, -1}) {
        ASSERT_NO_FATAL_FAILURE(SetPreferences(*run, 0, descriptor));
        Choose(276); // the Lden table is not registered; the others are no descriptor
        // The fixture installs no opener for 277, so no descriptor makes it open a table.
        Choose(277);
    }
    EXPECT_EQ(run->GetViews().size(), views);
    // Results state 1 lets the sound level table open. Before a calculation its command is
    // disabled, as the last test checks.
    ASSERT_NO_FATAL_FAILURE(SetPreferences(*run, 1, 0));
    Choose(131);
    EXPECT_EQ(ViewsNamed(*run, "Sound Levels").size(), 1u);
}

TEST_F(TemplatesTest, SetupDialogsRunModallyOnTheRunWithTheirResource) {
    FVEPDocument* run = NewRun("site");
    ASSERT_NE(run, nullptr);
    std::vector<std::pair<int, FVEPDocument*>> ran;
    for (int id : {150, 172, 149, 101})
        app->SetSetupDialog(id, [&](QWidget* parent, FVEPDocument& doc, int resource) {
            EXPECT_EQ(parent, app->Frame());
            ran.push_back({resource, &doc});
        });
    for (int id : {150, 172, 149, 101})
        Choose(id);
    EXPECT_EQ(ran, (std::vector<std::pair<int, FVEPDocument*>>{
                       {27600, run}, {27800, run}, {27700, run}, {19500, run}}));
}

TEST_F(TemplatesTest, CalculateSoundLevelsRunsTheCalculationOnTheActiveRun) {
    FVEPDocument* run = NewRun("site");
    ASSERT_NE(run, nullptr);
    ASSERT_NO_FATAL_FAILURE(AddReceiverAndRoadway(*run));
    // 131 shows sound levels, so it stays disabled until the calculation has left results; the
    // check is repeated at the end.
    EXPECT_FALSE(Enabled(131));
    // Set by hand, so that the check after Save sees the flag being cleared.
    run->SetDirty(true);
    Choose(24333); // File > Save: the calculation works on the saved run
    EXPECT_FALSE(run->IsDirty());
    Choose(137);
    // Any message box raised on the way is turned into a failure that carries its text, which
    // gives the reason if the calculation stops early.
    for (const FRecordedMessageBox& b : boxes.boxes)
        ADD_FAILURE() << b.caption << ": " << b.text;
    FPreferences* p = run->GetPreferences();
    ASSERT_NE(p, nullptr);
    // Either state counts as results here, and the value is printed if it is neither.
    EXPECT_TRUE(p->resultsState == 1 || p->resultsState == 2) << p->resultsState;
    p->Release();
    // The calculation has ended by the time the command returns, so the test does not have to wait
    // for it.
    EXPECT_FALSE(SoundCalculationBusy());
    EXPECT_TRUE(Enabled(131));
    // front needs at least one gauge, so an empty list ends the test here.
    ASSERT_FALSE(gauges.gauges.empty());
    EXPECT_EQ(gauges.gauges.front()->caption, "Calculate Sound Levels");
}
