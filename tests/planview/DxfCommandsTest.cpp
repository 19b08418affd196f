// The DXF commands of the plan view given through the main menu: a drawing imported as DXF objects or as
// a background, chains of its segments converted into input objects, paths found between segments, and
// the drawing moved by a registration.
#include "PlanViewFixture.h"

#include "NOBJECT/FDXFPolyline.h"
#include "NOBJECT/FTreeZone.h"
#include "UI/imports/FDXFInput.h"
#include "UI/dialogs/BoreluxImportCommand.h"
#include "UI/views/FDxfImportCommands.h"
#include "cadkit/qz_list.h"
#include "platform/gui/FileDialogs.h"

#include <QMenu>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <limits>
#include <cstdlib>
#include <filesystem>
#include <numeric>

namespace {

std::string Fixture(const char* name) {
    return std::string(QAR_TEST_DATA_DIR) + "/planview/" + name;
}

class DxfCommands : public PlanViewTest {
protected:
    void SetUp() override {
        // The import's message file lies with the drawing kit's, in a kit folder of the test's own (the kit
        // writes its error log there).
        kitDir = kit.path();
        std::filesystem::copy(std::string(QAR_TEST_DATA_DIR) + "/../../resources/cadkit/MSG", kit / "MSG");
        setenv("QZLINK", kitDir.c_str(), 1);
        PlanViewTest::SetUp();
        ASSERT_NE(NewRun("site"), nullptr);
    }
    void TearDown() override {
        PlanViewTest::TearDown();
        unsetenv("QZLINK");
    }

    FQZData* Run() { return dynamic_cast<FQZData*>(doc->GetDrawingData()); }
    // Import DXF File with the file and the background box answered.
    void Import(const char* name, bool background) {
        dialogs.Answer(Fixture(name), background);
        Choose(CM_IMPORT_DXF);
    }
    int32 DxfObjects() { return doc->DXFPolylines()->Count(); }
    int32 StoredPoints() { return PtAllSet<FPoint>(doc->GetDatabase()).Count(); }
    std::vector<FScreenEntity*> Segments() {
        std::vector<FScreenEntity*> out;
        for (FScreenEntity* e : *Run()->Entities())
            if (e->GetEntityType() == kEntityDXF)
                out.push_back(e);
        return out;
    }
    // The DXF segment from a to b (either way round).
    FScreenEntity* SegmentBetween(XY a, XY b) {
        for (FScreenEntity* e : Segments()) {
            const FDxfEnd s = StartOf(e), t = EndOf(e);
            const auto at = [](const FDxfEnd& end, XY p) { return end.at.x == p.x && end.at.y == p.y; };
            if ((at(s, a) && at(t, b)) || (at(s, b) && at(t, a)))
                return e;
        }
        ADD_FAILURE() << "no segment";
        return nullptr;
    }
    // The background entities of the run's drawing.
    std::vector<QZ_ENTITY*> Background() {
        std::vector<QZ_ENTITY*> out;
        for (LL_LIST_ITEM* it = Run()->DataArea()->entity_list->first; it; it = it->next) {
            auto* e = static_cast<QZ_ENTITY*>(it->data);
            if (e && e->layer && std::string(e->layer) == kDxfBackgroundLayer)
                out.push_back(e);
        }
        return out;
    }
    std::size_t BoxesWith(const std::string& text) const {
        const auto texts = BoxTexts();
        return std::size_t(std::count(texts.begin(), texts.end(), text));
    }

    // Full View frames and draws the lines from (0, 0) and (0, 50) to x = 100 that a test imported.
    void ExpectFullViewDrawsTheLinesAt0And50();

    TempDir kit;
    std::string kitDir;
    ScriptedCommonFileDialog dialogs;
};

const char* const kDestroy =
    "If you continue you will destroy all existing Imported DXF Data.  Do you Wish to Continue?";

TEST_F(DxfCommands, ImportAsObjectsShowsThemAndTellsWhatItLeftOut) {
    EXPECT_TRUE(Enabled(CM_IMPORT_DXF));
    EXPECT_FALSE(Enabled(CM_FIND_DXF_PATH)) << "no DXF object yet";
    Import("site.dxf", false);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    const TOpenFileRequest& asked = dialogs.requests[0];
    EXPECT_EQ(asked.title, "Import DXF File");
    EXPECT_EQ(asked.checkBoxLabel, "Import As Background");
    EXPECT_EQ(asked.filter, "DXF File (*.dxf)|*.dxf|");
    EXPECT_EQ(asked.defaultExt, "dxf");
    EXPECT_EQ(asked.flags, 0x1804u);

    EXPECT_EQ(DxfObjects(), 6);
    EXPECT_EQ(Segments().size(), 6u);
    EXPECT_EQ(Background().size(), 1u) << "the text stays as background";
    EXPECT_EQ(plan->dxfImported, 1);
    EXPECT_EQ(plan->dxfImportedAsObjects, 1);
    EXPECT_EQ(plan->ShownFilter().ShowDxfObjects(), 1);
    EXPECT_EQ(plan->ShownFilter().ShowDxfBackground(), 0);
    // The kinds the import does not read are counted, not silently lost.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "Import DXF File");
    EXPECT_NE(boxes.Last().text.find("Parts of the DXF drawing were not imported:"), std::string::npos);
    for (const char* kind : {"2 LWPOLYLINE", "1 SPLINE", "1 HATCH"})
        EXPECT_NE(boxes.Last().text.find(kind), std::string::npos) << kind << "\n" << boxes.Last().text;
    // The import committed on its own and the run's long transaction is open again.
    EXPECT_EQ(doc->GetDatabase()->TransactionDepth(), 1);
    EXPECT_FALSE(doc->IsDirty());
    EXPECT_TRUE(Enabled(CM_FIND_DXF_PATH));
    EXPECT_EQ(cursors.depth, 0);
}

TEST_F(DxfCommands, ADrawingThatHoldsNothingToImportIsToldAndChangesNothing) {
    Import("site.dxf", false);
    boxes.ClearRecord();
    boxes.Answer(IDYES);
    Import("../uiimports/no_entities.dxf", false);
    ASSERT_EQ(boxes.Count(), 2u) << "the question, then the report";
    EXPECT_EQ(boxes.Last().caption, "Import DXF File");
    EXPECT_EQ(boxes.Last().text, "Parts of the DXF drawing were not imported:\n"
                                 "The drawing has no ENTITIES section: it holds nothing to import.");
    EXPECT_EQ(DxfObjects(), 0);
    EXPECT_EQ(Segments().size(), 0u);
}

TEST_F(DxfCommands, ASecondImportAsksBeforeItDestroysAnythingAndNoKeepsItAll) {
    Import("site.dxf", false);
    const int32 points = StoredPoints();
    boxes.ClearRecord();
    boxes.Answer(IDNO);
    Import("background.dxf", true);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, kDestroy);
    EXPECT_EQ(boxes.Last().caption, "Import DXF File") << "a question, not an error";
    EXPECT_EQ(DxfObjects(), 6);
    EXPECT_EQ(Segments().size(), 6u);
    EXPECT_EQ(Background().size(), 1u) << "the earlier background is still there";
    EXPECT_EQ(plan->dxfImportedAsObjects, 1);

    // A roadway of the run stays when the DXF objects go, its kit entities with it.
    AddStored(Make(&FPreferences::NewRoadway), {{500, 500}, {600, 500}});
    const auto kitEntitiesOn = [this](const char* layer) {
        std::size_t n = 0;
        for (LL_LIST_ITEM* it = Run()->DataArea()->entity_list->first; it; it = it->next)
            if (auto* e = static_cast<QZ_ENTITY*>(it->data); e && e->layer)
                n += std::string(e->layer) == layer;
        return n;
    };
    const std::size_t road = kitEntitiesOn("Road");
    ASSERT_GT(road, 0u);
    ASSERT_GT(kitEntitiesOn("DXF"), 0u);
    boxes.Answer(IDYES);
    Import("background.dxf", true);
    EXPECT_EQ(BoxesWith(kDestroy), 2u);
    EXPECT_EQ(DxfObjects(), 0);
    EXPECT_EQ(Segments().size(), 0u);
    EXPECT_EQ(kitEntitiesOn("DXF"), 0u);
    EXPECT_EQ(kitEntitiesOn("Road"), road);
    EXPECT_EQ(StoredPoints(), points - 12) << "the objects' points went with them";
    EXPECT_EQ(Background().size(), 5u) << "arc, circle, text, insert and line";
    EXPECT_EQ(plan->dxfImportedAsObjects, 0);
    EXPECT_EQ(plan->ShownFilter().ShowDxfBackground(), 1);
    EXPECT_EQ(plan->ShownFilter().ShowDxfObjects(), 0);
}

TEST_F(DxfCommands, CancelLeavesTheRunAndTheDrawingAsTheyWere) {
    Import("site.dxf", false);
    const int32 points = StoredPoints();
    boxes.ClearRecord();
    boxes.Answer(IDYES);
    gauges.CancelAt(2);
    Import("site.dxf", false);
    EXPECT_EQ(BoxesWith("You Have Aborted the DXF Import."), 1u);
    EXPECT_EQ(DxfObjects(), 6) << "the earlier objects are back";
    EXPECT_EQ(StoredPoints(), points);
    EXPECT_EQ(Segments().size(), 6u);
    EXPECT_EQ(Background().size(), 1u);
    EXPECT_EQ(doc->GetDatabase()->TransactionDepth(), 1);
}

TEST_F(DxfCommands, NothingChangesWhenTheMessageFileOrTheDrawingCannotBeRead) {
    Import("site.dxf", false);
    boxes.ClearRecord();
    // A drawing that cannot be opened: told, and nothing is asked or removed.
    dialogs.Answer(Fixture("missing.dxf"), false);
    Choose(CM_IMPORT_DXF);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "Error Opening DXF File for Import.");
    EXPECT_EQ(DxfObjects(), 6);
    // Without the message file the command stops before the file is asked for.
    TempDir empty;
    setenv("QZLINK", empty.path().c_str(), 1);
    const std::size_t asked = dialogs.requests.size();
    Choose(CM_IMPORT_DXF);
    EXPECT_EQ(boxes.Last().text, "DXF Message File Not Found.");
    EXPECT_EQ(boxes.Last().caption, "DXF Import Error");
    EXPECT_EQ(dialogs.requests.size(), asked);
    // A cancelled file dialog leaves the flags and the filter.
    setenv("QZLINK", kitDir.c_str(), 1);
    dialogs.AnswerCancel();
    Choose(CM_IMPORT_DXF);
    EXPECT_EQ(plan->dxfImportedAsObjects, 1);
    EXPECT_EQ(DxfObjects(), 6);
}

TEST_F(DxfCommands, ChainsFormInAnySelectionOrderAndATJunctionIsRefused) {
    Import("site.dxf", false);
    FScreenEntity* a = SegmentBetween({0, 0}, {100, 0});
    FScreenEntity* b = SegmentBetween({100, 0}, {100, 50});
    FScreenEntity* c = SegmentBetween({100, 50}, {0, 50});
    std::vector<FScreenEntity*> order{a, b, c};
    std::sort(order.begin(), order.end());
    do {
        std::list<FScreenEntity*> selection(order.begin(), order.end());
        ASSERT_EQ(ChainDxfSegments(selection), 0u);
        const std::vector<FScreenEntity*> chain(selection.begin(), selection.end());
        const bool forward = chain == std::vector<FScreenEntity*>{a, b, c};
        const bool backward = chain == std::vector<FScreenEntity*>{c, b, a};
        EXPECT_TRUE(forward || backward);
    } while (std::next_permutation(order.begin(), order.end()));

    // Three segments meeting at one point, and two that do not meet.
    FScreenEntity* d = SegmentBetween({0, 50}, {0, 0});
    FScreenEntity* far = SegmentBetween({300, 0}, {400, 0});
    std::list<FScreenEntity*> junction{a, b, c, d, SegmentBetween({400, 0}, {400, 100}), far};
    std::list<FScreenEntity*> gap{a, far};
    const std::list<FScreenEntity*> before = gap;
    EXPECT_EQ(ChainDxfSegments(gap), 25024u);
    EXPECT_EQ(gap, before) << "a refusal leaves the selection";
    EXPECT_EQ(ChainDxfSegments(junction), 25024u);
    std::list<FScreenEntity*> none;
    EXPECT_EQ(ChainDxfSegments(none), 25022u);
}

TEST(DxfEnds, CoincideWithinTheDrawingsToleranceOfTheSecondValue) {
    struct Case {
        QZ_PNT_3D a, b;
        bool inPlan, coincide;
    } cases[] = {
        {{1000, 5, 0}, {1000, 5, 0}, false, true},
        {{1000.00005, 5, 0}, {1000, 5, 0}, false, true},
        {{1000.001, 5, 0}, {1000, 5, 0}, false, false},
        {{0, 0, 0}, {1e-7, 0, 0}, false, true},
        {{0, 0, 0}, {3e-7, 0, 0}, false, false},
        {{1, 2, 3}, {1, 2, 4}, false, false},
        {{1, 2, 3}, {1, 2, 4}, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointsCoincide(FDxfEnd{nullptr, c.a}, FDxfEnd{nullptr, c.b}, c.inPlan), c.coincide)
            << c.a.x << " " << c.b.x;
}

TEST_F(DxfCommands, ConvertedChainsBecomeObjectsWithTheRunsOwnPointNumbers) {
    Import("site.dxf", false);
    // The closed run of four: a ground zone does not repeat its first point, a terrain line does.
    for (auto [command, set, count] : {std::tuple{CM_CONVERT_DXF_GROUND, doc->GroundZones(), 4u},
                                       std::tuple{CM_CONVERT_DXF_TERRAIN, doc->ElevationLines(), 5u}}) {
        std::list<FScreenEntity*>& selection = plan->SelectionList();
        selection = {SegmentBetween({0, 0}, {100, 0}), SegmentBetween({100, 0}, {100, 50}),
                     SegmentBetween({100, 50}, {0, 50}), SegmentBetween({0, 50}, {0, 0})};
        Choose(command);
        EXPECT_TRUE(selection.empty());
        const auto made = Points(set);
        ASSERT_EQ(made.size(), 1u);
        ASSERT_EQ(made[0].size(), count) << command;
        // The order follows the chain; both directions are one polygon.
        std::vector<std::pair<float, float>> got;
        for (XY p : made[0])
            got.push_back({p.x, p.y});
        const std::vector<std::pair<float, float>> ring{{0, 0}, {100, 0}, {100, 50}, {0, 50}};
        bool found = false;
        for (int start = 0; start < 4 && !found; ++start)
            for (int step : {1, 3}) {
                bool all = true;
                for (int i = 0; i < int(count); ++i)
                    all = all && got[i] == ring[(start + step * i) % 4];
                found = found || all;
            }
        EXPECT_TRUE(found) << command;
    }
    EXPECT_EQ(DxfObjects(), 6) << "the DXF objects stay";
    // New numbers from the run's counter, not the DXF points' 0.
    FGroundZone* zone = dynamic_cast<FGroundZone*>(doc->GetObjectAt(doc->GroundZones(), 0));
    ASSERT_NE(zone, nullptr);
    std::vector<int16> numbers;
    for (int32 i = 0; i < zone->GetPointSet()->Count(); ++i) {
        FPoint* p = nullptr;
        ASSERT_EQ(zone->GetPointSet()->Get(p, i, PtFromStart), PtOK);
        numbers.push_back(p->pointNumber);
        zone->GetPointSet()->PutBack(p);
    }
    zone->Release();
    EXPECT_EQ(numbers, (std::vector<int16>{1, 2, 3, 4}));
    EXPECT_EQ(doc->GetEditOwner(), plan);
    // Undo takes the last conversion back; the one before was committed when it began.
    Choose(24321);
    EXPECT_EQ(doc->ElevationLines()->Count(), 0);
    EXPECT_EQ(doc->GroundZones()->Count(), 1);
}

TEST_F(DxfCommands, ConvertChecksBeforeItMakesAnything) {
    Import("site.dxf", false);
    EXPECT_FALSE(Enabled(CM_CONVERT_DXF_BARRIER)) << "nothing selected";
    FPreferences* p = doc->GetPreferences();
    const int16 zones = p->treeZoneCounter, barriers = p->barrierCounter;
    p->Release();
    std::list<FScreenEntity*>& selection = plan->SelectionList();
    // A single segment makes no closed object.
    selection = {SegmentBetween({0, 0}, {100, 0})};
    Choose(CM_CONVERT_DXF_TREE);
    EXPECT_EQ(doc->TreeZones()->Count(), 0);
    // Segments that do not join, and a selection with something else in it, are refused.
    selection = {SegmentBetween({0, 0}, {100, 0}), SegmentBetween({300, 0}, {400, 0})};
    Choose(CM_CONVERT_DXF_BARRIER);
    EXPECT_EQ(boxes.Last().text, "Could not join selected DXF segments.");
    EXPECT_EQ(boxes.Last().caption, "DXF conversion Error");
    AddStored(Make(&FPreferences::NewRoadway), {{500, 500}, {600, 500}});
    FScreenEntity* road = nullptr;
    for (FScreenEntity* e : *Run()->Entities())
        if (e->GetEntityType() == kEntityRoadway)
            road = e;
    selection = {road, SegmentBetween({0, 0}, {100, 0})};
    Choose(CM_CONVERT_DXF_BARRIER);
    EXPECT_EQ(boxes.Last().text, "Only DXF segments should be selected.");
    EXPECT_EQ(doc->Barriers()->Count(), 0);
    p = doc->GetPreferences();
    EXPECT_EQ(p->treeZoneCounter, zones);
    EXPECT_EQ(p->barrierCounter, barriers) << "no counter is used up by a refusal";
    p->Release();
    // One segment to a barrier: its two points.
    selection = {SegmentBetween({300, 0}, {400, 0})};
    Choose(CM_CONVERT_DXF_BARRIER);
    const auto barrier = Points(doc->Barriers());
    ASSERT_EQ(barrier.size(), 1u);
    ASSERT_EQ(barrier[0].size(), 2u);
    EXPECT_EQ(barrier[0][0].x, 300.0f);
    EXPECT_EQ(barrier[0][1].x, 400.0f);
}

TEST_F(DxfCommands, ASelectedDxfSegmentBecomesAReceiverAtItsStartFromTheInputMenu) {
    Import("site.dxf", false);
    const std::size_t told = boxes.Count(); // the import's report
    // Input > Convert DXF Segments to > Receiver.
    QAction* item = nullptr;
    for (QAction* a : app->Frame()->PopupByText("&Input")->actions())
        if (a->menu() && a->text() == "Con&vert DXF Segments to")
            for (QAction* b : a->menu()->actions())
                if (b->data().toInt() == CM_CONVERT_DXF_RECEIVER)
                    item = b;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().toStdString(), "Re&ceiver");
    EXPECT_FALSE(Enabled(CM_CONVERT_DXF_RECEIVER)) << "nothing selected";
    std::list<FScreenEntity*>& selection = plan->SelectionList();
    selection = {SegmentBetween({300, 0}, {400, 0})};
    Actions().UpdateAll();
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    // A chain of two: the receiver stands at the chain's first point.
    selection = {SegmentBetween({0, 0}, {100, 0}), SegmentBetween({100, 0}, {100, 50})};
    Choose(CM_CONVERT_DXF_RECEIVER);
    EXPECT_TRUE(selection.empty());
    const auto made = Points(doc->Receivers());
    ASSERT_EQ(made.size(), 2u);
    ASSERT_EQ(made[0].size(), 1u) << "a receiver has one point";
    EXPECT_EQ(made[0][0].x, 300.0f);
    EXPECT_EQ(made[0][0].y, 0.0f);
    ASSERT_EQ(made[1].size(), 1u);
    const bool atAnEnd = (made[1][0].x == 100.0f && made[1][0].y == 50.0f) ||
                         (made[1][0].x == 0.0f && made[1][0].y == 0.0f);
    EXPECT_TRUE(atAnEnd) << made[1][0].x << ", " << made[1][0].y;
    int receivers = 0;
    for (FScreenEntity* e : *Run()->Entities())
        receivers += e->GetEntityType() == kEntityReceiver;
    EXPECT_EQ(receivers, 2) << "shown in the view";
    EXPECT_EQ(DxfObjects(), 6) << "the DXF objects stay";
    EXPECT_EQ(boxes.Count(), told) << boxes.Last().text;
}

TEST_F(DxfCommands, FindDxfPathWalksTheChainAndTellsWhenThereIsNone) {
    Import("site.dxf", false);
    boxes.ClearRecord();
    std::list<FScreenEntity*>& selection = plan->SelectionList();
    FScreenEntity* a = SegmentBetween({0, 0}, {100, 0});
    FScreenEntity* c = SegmentBetween({100, 50}, {0, 50});
    // Target first, start last.
    selection = {c, a};
    Choose(CM_FIND_DXF_PATH);
    EXPECT_EQ(boxes.Count(), 0u);
    ASSERT_GE(selection.size(), 3u);
    EXPECT_EQ(selection.front(), c);
    EXPECT_EQ(selection.back(), a);
    EXPECT_EQ(gauges.gauges.back()->caption, "Find Path");
    EXPECT_EQ(gauges.gauges.back()->lastDetail, "Connection found.");
    // Segments on two separate chains.
    selection = {SegmentBetween({300, 0}, {400, 0}), a};
    Choose(CM_FIND_DXF_PATH);
    EXPECT_EQ(boxes.Last().text, "Failed to find a connecting path.");
    EXPECT_EQ(selection.size(), 2u) << "the selection stays";
    // Two that already touch: nothing happens.
    selection = {SegmentBetween({100, 0}, {100, 50}), a};
    const std::size_t shown = boxes.Count();
    Choose(CM_FIND_DXF_PATH);
    EXPECT_EQ(boxes.Count(), shown);
    selection = {a};
    Choose(CM_FIND_DXF_PATH);
    EXPECT_EQ(boxes.Last().text, "You must select exactly 2 DXF segments.");
    EXPECT_EQ(boxes.Last().caption, "DXF Find Path Error");
}

TEST_F(DxfCommands, TheRegistrationMovesTheBackgroundsArcsCirclesAndInserts) {
    Import("background.dxf", true);
    // Turned by 90 degrees about the origin, doubled and moved by (100, 200).
    FPreferences* p = doc->GetPreferences();
    const double m[4][4] = {{0, 2, 0, 0}, {-2, 0, 0, 0}, {0, 0, 1, 0}, {100, 200, 0, 1}};
    CopyMatrix44(m, p->dxfRegistration);
    p->registrationRotation = 90.0f;
    p->registrationScale = 2.0f;
    ASSERT_EQ(p->Store(3), PtOK);
    p->Release();
    plan->TransformDxfBackground(Run());
    int seen = 0;
    for (QZ_ENTITY* e : Background()) {
        switch (e->type) {
        case QZ_ARC: {
            auto* arc = static_cast<QZ_ARC_ENT*>(e->data);
            EXPECT_DOUBLE_EQ(arc->center.x, 100.0);
            EXPECT_DOUBLE_EQ(arc->center.y, 220.0);
            EXPECT_DOUBLE_EQ(arc->radius, 10.0);
            EXPECT_DOUBLE_EQ(arc->start_angle, 80.0) << "350 + 90 wrapped";
            EXPECT_DOUBLE_EQ(arc->end_angle, 100.0);
            ++seen;
            break;
        }
        case QZ_CIRCLE: {
            auto* circle = static_cast<QZ_CIRCLE_ENT*>(e->data);
            EXPECT_DOUBLE_EQ(circle->center.x, 80.0);
            EXPECT_DOUBLE_EQ(circle->center.y, 200.0);
            EXPECT_DOUBLE_EQ(circle->radius, 6.0);
            ++seen;
            break;
        }
        case QZ_INSERT: {
            auto* insert = static_cast<QZ_INSERT_ENT*>(e->data);
            EXPECT_DOUBLE_EQ(insert->insert.x, 90.0);
            EXPECT_DOUBLE_EQ(insert->insert.y, 210.0);
            EXPECT_DOUBLE_EQ(insert->rotation, 135.0);
            EXPECT_DOUBLE_EQ(insert->x_scale, 3.0);
            EXPECT_DOUBLE_EQ(insert->y_scale, 4.0);
            EXPECT_DOUBLE_EQ(insert->z_scale, 3.0) << "z is not scaled";
            ++seen;
            break;
        }
        case QZ_TEXT: {
            auto* text = static_cast<QZ_TEXT_ENT*>(e->data);
            EXPECT_DOUBLE_EQ(text->rotation, 30.0) << "300 + 90 wrapped";
            EXPECT_DOUBLE_EQ(text->height, 4.0);
            ++seen;
            break;
        }
        case QZ_LINE: {
            auto* line = static_cast<QZ_LINE_ENT*>(e->data);
            EXPECT_DOUBLE_EQ(line->end.x, 100.0);
            EXPECT_DOUBLE_EQ(line->end.y, 240.0);
            ++seen;
            break;
        }
        default:
            ADD_FAILURE() << e->type;
        }
    }
    EXPECT_EQ(seen, 5);
}

TEST_F(DxfCommands, TheRegistrationMovesTheDxfObjectsPoints) {
    Import("site.dxf", false);
    FPreferences* p = doc->GetPreferences();
    const double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, 20, 0, 1}};
    CopyMatrix44(m, p->dxfRegistration);
    ASSERT_EQ(p->Store(3), PtOK);
    p->Release();
    plan->TransformDxfObjects();
    EXPECT_TRUE(SegmentBetween({10, 20}, {110, 20}) != nullptr);
    EXPECT_EQ(Segments().size(), 6u);
}

TEST_F(DxfCommands, APredecessorFileJoinsTheRunsDrawingFromTheViewAndFromTheMainWindow) {
    const auto roads = [this] {
        int n = 0;
        for (FScreenEntity* e : *Run()->Entities())
            n += e->GetEntityType() == kEntityRoadway;
        return n;
    };
    dialogs.Answer(std::string(QAR_TEST_DATA_DIR) + "/borelux/site.dat", true);
    Choose(CM_IMPORT_BORELUX);
    EXPECT_EQ(doc->Roadways()->Count(), 2);
    const int drawn = roads();
    EXPECT_GT(drawn, 0) << "the roadways are drawn without the run being opened again";
    // The main window's own handler, as when no view is active.
    dialogs.Answer(std::string(QAR_TEST_DATA_DIR) + "/borelux/site.dat", true);
    ASSERT_EQ(ImportBoreluxFile(app->Frame(), *doc), 1);
    EXPECT_EQ(doc->Roadways()->Count(), 4);
    EXPECT_EQ(roads(), 2 * drawn);
}

} // namespace

namespace {

// Full View right after an import takes the imported objects in, as Recalculate Full View would, and
// keeps the run's objects; a background's own box stays in it too.
TEST_F(DxfCommands, FullViewAfterAnImportTakesTheImportedObjectsIn) {
    AddStored(Make(&FPreferences::NewReceiver), {{-5000, -5000}});
    Choose(312); // Recalculate Full View: the run as it is
    Import("site.dxf", false);
    const FPoint lo = plan->WindowMinimum(), hi = plan->WindowMaximum();
    const FPoint extentMin = *Run()->ExtentsMinimum(), extentMax = *Run()->ExtentsMaximum();
    EXPECT_FLOAT_EQ(extentMin.x.value, -5000.0f);
    EXPECT_FLOAT_EQ(extentMax.x.value, 400.0f);
    Choose(312);
    EXPECT_FLOAT_EQ(Run()->ExtentsMinimum()->x.value, extentMin.x.value);
    EXPECT_FLOAT_EQ(Run()->ExtentsMinimum()->y.value, extentMin.y.value);
    EXPECT_FLOAT_EQ(Run()->ExtentsMaximum()->x.value, extentMax.x.value);
    EXPECT_FLOAT_EQ(Run()->ExtentsMaximum()->y.value, extentMax.y.value);
    EXPECT_FLOAT_EQ(plan->WindowMinimum().x.value, lo.x.value);
    EXPECT_FLOAT_EQ(plan->WindowMaximum().y.value, hi.y.value);

    // As a background (the first import's objects go): its box and the receiver.
    boxes.answers.push_back(IDYES);
    Import("site.dxf", true);
    EXPECT_FLOAT_EQ(Run()->ExtentsMinimum()->x.value, -5000.0f);
    EXPECT_FLOAT_EQ(Run()->ExtentsMinimum()->y.value, -5000.0f);
    EXPECT_GE(Run()->ExtentsMaximum()->x.value, 400.0f);
    EXPECT_GE(Run()->ExtentsMaximum()->y.value, 100.0f);
}

// DXF text of lines, written to a file of the test's own.
std::string LinesFile(const std::filesystem::path& folder, const std::vector<std::array<double, 4>>& lines) {
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    char group[256];
    for (const auto& l : lines) {
        std::snprintf(group, sizeof group, "0\nLINE\n8\n0\n10\n%.17g\n20\n%.17g\n11\n%.17g\n21\n%.17g\n", l[0],
                      l[1], l[2], l[3]);
        text += group;
    }
    text += "0\nENDSEC\n0\nEOF\n";
    const std::filesystem::path path = folder / "drawing.dxf";
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

bool Inked(const QImage& image, TPoint at) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (image.pixel(at.x + dx, at.y + dy) != qRgb(255, 255, 255))
                return true;
    return false;
}

void DxfCommands::ExpectFullViewDrawsTheLinesAt0And50() {
    Choose(312);
    EXPECT_FLOAT_EQ(Run()->ExtentsMaximum()->x.value, 100.0f);
    EXPECT_FLOAT_EQ(Run()->ExtentsMaximum()->y.value, 50.0f);
    plan->UpdateWindow();
    EXPECT_TRUE(Inked(plan->BackingImage(), Pixel({50, 0})));
    EXPECT_TRUE(Inked(plan->BackingImage(), Pixel({50, 50})));
}

// One coordinate beyond single precision: the entity is told and left out, and the plan still draws
// what is valid after Full View.
TEST_F(DxfCommands, ACoordinateBeyondSinglePrecisionLeavesTheValidLinesDrawn) {
    dialogs.Answer(LinesFile(kit.path(), {{0, 0, 100, 0}, {1e39, 0, 10, 10}, {0, 50, 100, 50}}), false);
    Choose(CM_IMPORT_DXF);
    EXPECT_EQ(DxfObjects(), 2);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Last().text.find("1 entities with a coordinate, a length or an extent beyond single "
                                     "precision (about 3.4e38), in which the run keeps its points (1 LINE)"),
              std::string::npos)
        << boxes.Last().text;
    ExpectFullViewDrawsTheLinesAt0And50();
}

// A run that already holds a point that is not finite (made before the import refused them): Full View
// passes over it and shows the rest.
TEST_F(DxfCommands, APointThatIsNotFiniteTakesNoPartInFullView) {
    const auto store = [&](std::vector<XY> at) {
        PtBase* db = doc->GetDatabase();
        auto* object = new FDXFPolyline();
        ASSERT_EQ(object->AssignToDatabase(db), PtOK);
        for (XY w : at) {
            auto* point = new FPoint();
            point->x.value = w.x;
            point->y.value = w.y;
            ASSERT_EQ(point->AssignToDatabase(db), PtOK);
            ASSERT_EQ(point->Store(), PtOK);
            object->points.Append(point);
            point->Release();
            ++object->maxPoints;
        }
        ASSERT_EQ(object->Store(), PtOK);
        Run()->UpdateObject(object, QZ_ADD, true, false);
        object->Release();
    };
    // An import first, so that the view shows DXF objects.
    dialogs.Answer(LinesFile(kit.path(), {{-200, -100, 300, 100}}), false);
    Choose(CM_IMPORT_DXF);
    ASSERT_EQ(DxfObjects(), 1);
    store({{std::numeric_limits<float>::infinity(), 0}, {10, 10}});
    Choose(312);
    EXPECT_FLOAT_EQ(Run()->ExtentsMinimum()->x.value, -200.0f);
    EXPECT_FLOAT_EQ(Run()->ExtentsMaximum()->x.value, 300.0f);
    EXPECT_FLOAT_EQ(Run()->ExtentsMaximum()->y.value, 100.0f);
    plan->UpdateWindow();
    EXPECT_TRUE(Inked(plan->BackingImage(), Pixel({50, 0})));
}

// A drawing's entity list holds 32767 entities, two for each DXF segment: what it cannot take is told at
// the import and again whenever the run's drawing is built.
TEST_F(DxfCommands, SegmentsTheDrawingCannotHoldAreToldAtTheImportAndWhenTheRunOpens) {
    std::vector<std::array<double, 4>> lines;
    for (int i = 0; i < 17000; ++i)
        lines.push_back({double(i % 100) * 10, double(i / 100) * 10, double(i % 100) * 10 + 5, double(i / 100) * 10});
    dialogs.Answer(LinesFile(kit.path(), lines), false);
    Choose(CM_IMPORT_DXF);
    ASSERT_EQ(DxfObjects(), 17000);
    const int32 missing = Run()->SegmentsNotDrawn();
    EXPECT_GT(missing, 0);
    EXPECT_EQ(int32(Segments().size()), 17000);
    const std::string told = FQZData::NotDrawnText(missing);
    EXPECT_NE(told.find(std::to_string(missing) + " segments of the run's objects are not drawn"),
              std::string::npos)
        << told;
    EXPECT_EQ(told.substr(told.size() - 54), "as a background, which takes one entity for each line.") << "whole";
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "Import DXF File");
    EXPECT_NE(boxes.Last().text.find(told), std::string::npos) << boxes.Last().text;

    // An edit taken back builds the run's drawing again.
    plan->SelectionList() = {SegmentBetween({0, 0}, {5, 0})};
    Choose(CM_CONVERT_DXF_TERRAIN);
    boxes.ClearRecord();
    Choose(24321);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "Drawing Not Complete");
    EXPECT_EQ(boxes.Last().text, FQZData::NotDrawnText(Run()->SegmentsNotDrawn()));
}

// Beside one ordinary line from (0, 0) to (10, 10), an entity holding a number that cannot be read, or one
// that places its points beyond single precision, is left out and counted by its kind and the reason,
// imported as objects and as a background; the drawing's box is the ordinary line's.
TEST_F(DxfCommands, NumbersThatCannotBeKeptLeaveOnlyTheirEntityOut) {
    const std::string ordinary = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n10\n";
    const std::string notFinite =
        "entities with a number that is not finite, such as nan, inf or one beyond any "
        "range (1 ";
    const std::string beyond =
        "entities with a coordinate, a length or an extent beyond single precision (about "
        "3.4e38), in which the run keeps its points (1 ";
    struct Case {
        const char* name;
        std::string blocks, entity, told, header = "";
    };
    const Case cases[] = {
        {"a nan start", "", "0\nLINE\n8\n0\n10\nnan\n20\n0\n11\n5\n21\n5\n", notFinite + "LINE)"},
        {"a 1e309 end", "", "0\nLINE\n8\n0\n10\n1\n20\n1\n11\n1e309\n21\n2\n", notFinite + "LINE)"},
        {"a nan elevation", "",
         "0\nPOLYLINE\n8\n0\n66\n1\n10\n0\n20\n0\n30\nnan\n0\nVERTEX\n8\n0\n10\n1\n20\n1\n0\nVERTEX\n8\n0\n"
         "10\n2\n20\n2\n0\nSEQEND\n",
         notFinite + "POLYLINE)"},
        {"an arc reaching beyond", "", "0\nARC\n8\n0\n10\n3e38\n20\n0\n40\n3e38\n50\n0\n51\n90\n",
         beyond + "ARC)"},
        {"a line 6e38 long", "", "0\nLINE\n8\n0\n10\n-3e38\n20\n0\n11\n3e38\n21\n0\n", beyond + "LINE)"},
        {"a circle reaching beyond", "", "0\nCIRCLE\n8\n0\n10\n3e38\n20\n0\n40\n3e38\n", beyond + "CIRCLE)"},
        {"an insert scaled beyond",
         "0\nBLOCK\n2\nB\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1e30\n21\n1e30\n0\nENDBLK\n",
         "0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n0\n41\n1e10\n42\n1e10\n", beyond + "INSERT)"},
        {"a block based beyond",
         "0\nBLOCK\n2\nF\n10\n1e39\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDBLK\n",
         "0\nINSERT\n8\n0\n2\nF\n10\n0\n20\n0\n", beyond + "INSERT)"},
        // The header's extents widen the box only within single precision.
        {"a header extent beyond", "", "", "", "9\n$EXTMAX\n10\n1e39\n20\n10\n30\n0\n"},
    };
    // A receiver inside the line's box, so that the background's box is taken over.
    AddStored(Make(&FPreferences::NewReceiver), {{5, 5}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.header.empty() ? "" : "0\nSECTION\n2\nHEADER\n" + c.header + "0\nENDSEC\n";
        text += "0\nSECTION\n2\nENTITIES\n" + ordinary + c.entity + "0\nENDSEC\n";
        if (!c.blocks.empty())
            text += "0\nSECTION\n2\nBLOCKS\n" + c.blocks + "0\nENDSEC\n";
        text += "0\nEOF\n";
        const std::filesystem::path path = kit / "drawing.dxf";
        std::ofstream(path, std::ios::binary) << text;
        for (bool background : {false, true}) {
            SCOPED_TRACE(background ? "as a background" : "as objects");
            boxes.ClearRecord();
            if (DxfObjects() > 0 || !Background().empty())
                boxes.answers.push_back(IDYES); // the earlier import goes
            dialogs.Answer(path.string(), background);
            Choose(CM_IMPORT_DXF);
            EXPECT_EQ(DxfObjects(), background ? 0 : 1);
            EXPECT_EQ(Background().size(), background ? 1u : 0u);
            for (QZ_ENTITY* e : Background())
                EXPECT_EQ(e->type, QZ_LINE);
            if (const std::vector<std::vector<XY>> stored = Points(doc->DXFPolylines()); !background) {
                EXPECT_EQ(stored.size(), 1u);
                for (const std::vector<XY>& object : stored) {
                    EXPECT_EQ(object.size(), 2u);
                    EXPECT_EQ(object.front().x + object.front().y, 0.0f);
                    EXPECT_EQ(object.back().x + object.back().y, 20.0f);
                }
            }
            const std::string report = boxes.boxes.empty() ? "" : boxes.Last().text;
            if (!c.told.empty()) {
                EXPECT_NE(report.find("\n1 " + c.told), std::string::npos) << report;
            }
            EXPECT_EQ(report.find("rounded"), std::string::npos) << report;
            EXPECT_FLOAT_EQ(Run()->ExtentsMinimum()->x.value, 0.0f);
            EXPECT_FLOAT_EQ(Run()->ExtentsMinimum()->y.value, 0.0f);
            EXPECT_FLOAT_EQ(Run()->ExtentsMaximum()->x.value, 10.0f);
            EXPECT_FLOAT_EQ(Run()->ExtentsMaximum()->y.value, 10.0f);
        }
    }
}

// A layer switched off is off however the drawing writes the case of its letters, in the drawing's code
// page or in UTF-8: no line of it comes in and no layer is made for it.
TEST_F(DxfCommands, ALayerOffIsOffInAnyCaseOfItsLetters) {
    struct Case {
        const char* codePage;
        const char* table;
        const char* entity;
    };
    const Case cases[] = {
        {"ANSI_1252", "\xC4USSERE", "\xE4ussere"},
        {"ANSI_1251", "\xC4\xCE\xD0\xCE\xC3\xC0", "\xE4\xEE\xF0\xEE\xE3\xE0"},
        {"ANSI_1252", "\xC3\x84USSERE", "\xC3\xA4ussere"}, // UTF-8, as newer writers give it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entity);
        const std::string text = std::string("0\nSECTION\n2\nHEADER\n9\n$DWGCODEPAGE\n3\n") + c.codePage +
                                 "\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n2\n"
                                 "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
                                 "0\nLAYER\n2\n" +
                                 c.table +
                                 "\n70\n0\n62\n-7\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n"
                                 "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n10\n"
                                 "0\nLINE\n8\n" +
                                 c.entity + "\n10\n0\n20\n5\n11\n10\n21\n5\n0\nENDSEC\n0\nEOF\n";
        const std::filesystem::path path = kit / "layers.dxf";
        std::ofstream(path, std::ios::binary) << text;
        boxes.ClearRecord();
        boxes.answers.push_back(IDYES);
        dialogs.Answer(path.string(), false);
        Choose(CM_IMPORT_DXF);
        EXPECT_EQ(DxfObjects(), 1);
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_NE(boxes.Last().text.find("1 entities on layers that are off, frozen or locked (1 LINE)"),
                  std::string::npos)
            << boxes.Last().text;
    }
}

// A background that fills the drawing list: Full View and Recalculate Full View show the whole of what was
// drawn of it.
// Lines each within single precision that together span more than it: the import says so and keeps
// the run as it was, as objects and as a background, and Full View still draws the earlier lines.
TEST_F(DxfCommands, ADrawingSpanningMoreThanSinglePrecisionIsToldAndTheRunKeepsItsPlan) {
    dialogs.Answer(LinesFile(kit.path(), {{0, 0, 100, 0}, {0, 50, 100, 50}}), false);
    Choose(CM_IMPORT_DXF);
    ASSERT_EQ(DxfObjects(), 2);
    const std::string wide = LinesFile(kit.path(), {{-3e38, 0, -3e38, 1}, {3e38, 0, 3e38, 1}});
    for (bool background : {false, true}) {
        SCOPED_TRACE(background);
        boxes.ClearRecord();
        boxes.Answer(IDYES);
        dialogs.Answer(wide, background);
        Choose(CM_IMPORT_DXF);
        EXPECT_EQ(
            BoxesWith("The DXF drawing reaches from -3e+38 to 3e+38 in x and from 0 to 1 in y: its width "
                      "or height is beyond single precision (about 3.4e38), in which the run keeps its "
                      "points, and its plan could not be drawn.\n\nNothing has been imported. Save only "
                      "the part of the drawing near the site as a DXF file, and import it again."),
            1u);
        EXPECT_EQ(DxfObjects(), 2) << "the earlier objects stay";
        EXPECT_EQ(Background().size(), 0u);
        ExpectFullViewDrawsTheLinesAt0And50();
    }
}

TEST_F(DxfCommands, FullViewAfterALargeBackgroundShowsWhatWasDrawnOfIt) {
    // A terrain line of some thousand segments takes its share of the list first.
    std::vector<XY> along;
    for (int i = 0; i <= 3990; ++i)
        along.push_back({float(i) * 0.5f, 0});
    AddStored(Make(&FPreferences::NewTerrainLine), along);
    std::vector<std::array<double, 4>> lines;
    for (int i = 0; i < 40000; ++i)
        lines.push_back(
            {double(i % 200) * 10, double(i / 200) * 10, double(i % 200) * 10 + 5, double(i / 200) * 10});
    dialogs.Answer(LinesFile(kit.path(), lines), true);
    Choose(CM_IMPORT_DXF);
    const std::vector<QZ_ENTITY*> drawn = Background();
    ASSERT_GT(drawn.size(), 15000u);
    ASSERT_LT(drawn.size(), 30000u);
    double top = 0;
    for (QZ_ENTITY* e : drawn)
        top = std::max(top, static_cast<QZ_LINE_ENT*>(e->data)->start.y);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_NE(boxes.Last().text.find(std::to_string(40000 - drawn.size()) +
                                     " entities beyond the 32767 that a "
                                     "list can hold. To import them,"),
              std::string::npos)
        << boxes.Last().text;
    for (int command : {214, 312}) {
        SCOPED_TRACE(command);
        Choose(command);
        EXPECT_FLOAT_EQ(Run()->ExtentsMinimum()->x.value, 0.0f);
        EXPECT_FLOAT_EQ(Run()->ExtentsMinimum()->y.value, 0.0f);
        EXPECT_FLOAT_EQ(Run()->ExtentsMaximum()->x.value, 1995.0f);
        EXPECT_FLOAT_EQ(Run()->ExtentsMaximum()->y.value, float(top));
        const FPoint lo = plan->WindowMinimum(), hi = plan->WindowMaximum();
        EXPECT_LE(lo.x.value, 0.0f);
        EXPECT_LE(lo.y.value, 0.0f);
        EXPECT_GE(hi.x.value, 1995.0f);
        EXPECT_GE(hi.y.value, float(top));
        EXPECT_LT(hi.y.value, float(top) * 1.2f) << "no room for what was not drawn";
    }
}

} // namespace
