// The Edit menu's geometric commands of the plan view, chosen from the menu on selected segments: add a
// point, subdivide, divide, combine, delete objects and points, and undo.
#include "PlanViewFixture.h"
#include "RunObjects.h"

#include "UI/dialogs/FSegmentDialogs.h"
#include "UI/shell/FVEPStatusBar.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>

#include <set>

namespace {

// Drives the plan view's Edit commands end to end and checks what they leave in the run. A test
// stores objects, puts segments into the view's selection, queues the answers that message boxes
// or a dialog will need, and then chooses a command by its menu id. The answers must be queued
// before Choose, because the command waits for them inside that call. Results are then read back
// by object id from the database, next to the codes the recorder collected and the boxes that were
// shown. Selection order matters: the segment selected last stands first in the list.
class EditCommands : public PlanViewTest {
protected:
    void SetUp() override {
        PlanViewTest::SetUp();
        ASSERT_NE(NewRun("site"), nullptr);
        // The document exists only after NewRun, so the recorder is made here. Storing objects
        // with Add leaves no codes in it, which is why tests can compare the whole list with what
        // one command sent.
        recorder = new NotificationRecorder(*doc);
    }

    template <class T> PtObjectId Add(T* object, std::vector<P3> at, const char* name = nullptr) {
        return AddRunObject(*doc, object, at, name);
    }

    // Gives null when the id no longer loads or the object is not a polyline. The reference is
    // released before returning, so callers borrow the pointer and must not release it themselves.
    FPolylineObject* Load(PtObjectId id) {
        PtObject* o = nullptr;
        if (doc->GetDatabase()->Load(id, o) != PtOK)
            return nullptr;
        auto* polyline = dynamic_cast<FPolylineObject*>(o);
        o->Release();
        return polyline;
    }
    // A deleted object fails to load, so this is how the tests see a deletion, and also how they
    // see undo bring the object back.
    bool Exists(PtObjectId id) {
        PtObject* o = nullptr;
        const bool found = doc->GetDatabase()->Load(id, o) == PtOK;
        if (o)
            o->Release();
        return found;
    }

    // Selects segment of the object as a click would: at the front of the selection.
    void SelectSegment(PtObjectId id, int segment) {
        FPolylineObject* object = Load(id);
        ASSERT_NE(object, nullptr);
        FPointOnDemand start;
        // A segment is addressed by the index of its start point: segment 1 runs from point 1 to
        // point 2. A receiver's single point is reached as segment 0.
        ASSERT_EQ(object->GetPointSet()->GetReference(start, segment, PtFromStart), PtOK);
        FPolylineObjectOnDemand ref;
        ref.SetTarget(object);
        FScreenEntityList found;
        plan->GetDrawingData()->FindEntityOfSegment(found, ref, start);
        // The reference goes back before the size check, since a failing ASSERT returns at once
        // and would skip it.
        object->GetPointSet()->PutBackReference(start);
        ASSERT_EQ(found.size(), 1u);
        // Earlier entries stay in the list, so repeated calls build a multiple selection. A test
        // that wants a fresh one clears the list first.
        plan->SelectionList().push_front(found.front());
    }

    std::vector<P3> PointsOf(PtObjectId id) {
        FPolylineObject* object = Load(id);
        // A missing object yields an empty list, so a comparison fails on the point count instead
        // of dereferencing null.
        return object ? ObjectPoints(*object) : std::vector<P3>{};
    }
    // Reads the point numbers in order from the start, so a test can tell a kept point from a new
    // one. The object must exist, because the loaded pointer is used unchecked.
    std::vector<int16> NumbersOf(PtObjectId id) {
        std::vector<int16> out;
        FPolylineObject* object = Load(id);
        FPointOnDemandLSet* set = object->GetPointSet();
        for (int32 i = 0; i < set->Count(); ++i) {
            FPoint* p = nullptr;
            EXPECT_EQ(set->Get(p, i, PtFromStart), PtOK);
            out.push_back(p->pointNumber);
            set->PutBack(p);
        }
        return out;
    }
    // The objects of an all-set by name, with their points.
    std::vector<std::pair<std::string, std::vector<P3>>> Objects(PtAllSetBase* set) {
        std::vector<std::pair<std::string, std::vector<P3>>> out;
        for (int32 i = 0; i < set->Count(); ++i) {
            PtObject* o = nullptr;
            EXPECT_EQ(set->GetObject(o, i, PtFromStart), PtOK);
            auto* polyline = dynamic_cast<FPolylineObject*>(o);
            PtString name;
            polyline->GetName(&name);
            // The id is taken while the object is still held; after PutBack the points are fetched
            // by loading it again through that id.
            const PtObjectId id = polyline->ObjectId();
            set->PutBack(o);
            out.emplace_back(name.str(), PointsOf(id));
        }
        return out;
    }

    // Answers the next modal dialog from inside its own loop.
    void WhenDialogShows(std::function<void(TDialog&)> answer) {
        // The zero timer fires once an event loop runs, which is the dialog's own loop when the
        // command opens it. Call this just before Choose: if no dialog opens, the timer fires in
        // some later loop and the null check fails. The answer is captured by copy because this
        // function has returned by then.
        QTimer::singleShot(0, [answer] {
            auto* dialog = dynamic_cast<TDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            answer(*dialog);
        });
    }
    static void ClickControl(TDialog& d, int id) {
        auto* button = d.ControlAs<QAbstractButton>(id);
        const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
        // A radio button reacts on its indicator and label, not across its full width, so the
        // centre of a wide control may miss. Six pixels from the left edge lands on the indicator.
        QTest::mouseClick(button, Qt::LeftButton, {},
                          radio ? QPoint(6, button->height() / 2) : button->rect().center());
    }
    void Subdivide(PtObjectId id, bool byCount, const char* value) {
        SelectSegment(id, 0);
        // The radio choice and the field that receives the value follow the same flag, so a count
        // is typed into the count field and a length into the length field before OK.
        WhenDialogShows([byCount, value](TDialog& d) {
            ClickControl(d, byCount ? IDC_BY_COUNT : IDC_BY_LENGTH);
            d.ControlAs<QLineEdit>(byCount ? IDC_SEGMENT_COUNT : IDC_RESULT_LENGTH)->setText(value);
            ClickControl(d, IDOK);
        });
        Choose(210);
    }

    NotificationRecorder* recorder = nullptr;
};

void ExpectPoints(const std::vector<P3>& got, const std::vector<P3>& want, float tolerance = 1e-4f) {
    // The size check ends the helper before the loop could index past the shorter list. It returns
    // from this function only, so the calling test carries on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, tolerance) << i;
        EXPECT_NEAR(got[i].y, want[i].y, tolerance) << i;
        EXPECT_NEAR(got[i].z, want[i].z, tolerance) << i;
    }
}

// The status bar names a selected object only while it exists and its run is open: Delete Entire Object(s)
// and File > Close take the name away.
TEST_F(EditCommands, TheStatusBarDropsTheNameOfADeletedObjectAndOfAClosedRun) {
    Add(Make(&FPreferences::NewBarrier), {{0, 60, 0}, {200, 60, 0}}, "Wall");
    Add(Make(&FPreferences::NewReceiver), {{100, 120, 0}}, "R0");
    plan->UpdateWindow();
    const auto shown = [this] { return app->StatusBar()->MessageText(); };
    // The wall runs from x = 0 to x = 200 at y = 60, so this click falls on its middle.
    Select(Pixel({100, 60}));
    // Searching backwards from position 0 can match only at the start, so this tests a prefix; the
    // text may go on after the name.
    ASSERT_EQ(shown().rfind("Barrier : Wall", 0), 0u) << shown();
    boxes.Answer(IDYES);
    Choose(24325);
    EXPECT_EQ(shown(), "") << "after Delete Entire Object(s)";

    Select(Pixel({100, 120}));
    ASSERT_EQ(shown().rfind("Receiver : R0", 0), 0u) << shown();
    boxes.Answer(IDNO);
    Choose(24339);
    QApplication::processEvents();
    // Qt holds back deferred deletions when processEvents is called from outside the loop they
    // belong to, so they are delivered explicitly. The message is then checked with the closed
    // run's windows really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(app->CurrentRun(), nullptr);
    // The fixture's pointers refer to the closed run, so they are cleared before anything can use
    // them again.
    doc = nullptr;
    plan = nullptr;
    EXPECT_EQ(shown(), "") << "after File > Close";
}

TEST_F(EditCommands, AddPointPutsTheMidpointBetweenTheSegmentsEndsAndUndoTakesItBack) {
    const PtObjectId line = Add(Make(&FPreferences::NewTerrainLine), {{0, 0, 0}, {10, 4, 2}});
    const PtObjectId receiver = Add(Make(&FPreferences::NewReceiver), {{50, 50, 0}});
    Choose(209);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "You must first select one segment.");
    EXPECT_EQ(boxes.Last().caption, "Segment Add Point Error");
    SelectSegment(receiver, 0);
    Choose(209);
    EXPECT_EQ(boxes.Last().text, "You can not add a point to the Selected Object.");
    EXPECT_EQ(boxes.Last().caption, "Add Point Error");
    plan->SelectionList().clear();
    // Neither storing the objects nor the two refusals leaves a step to undo.
    EXPECT_FALSE(Enabled(24321));

    const std::vector<int16> before = NumbersOf(line);
    SelectSegment(line, 0);
    Choose(209);
    // The count still stands at the two refusals, so the successful command showed no box.
    EXPECT_EQ(boxes.Count(), 2u);
    // Each coordinate is halved between the ends, elevation included: (0+10)/2 = 5, (0+4)/2 = 2,
    // (0+2)/2 = 1.
    ExpectPoints(PointsOf(line), {{0, 0, 0}, {5, 2, 1}, {10, 4, 2}});
    const std::vector<int16> after = NumbersOf(line);
    ASSERT_EQ(after.size(), 3u);
    // The original ends keep their numbers and their places; the inserted point alone gets a new
    // one.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[2], before[1]);
    EXPECT_GT(after[1], std::max(before[0], before[1])) << "the run's next point number";
    EXPECT_TRUE(plan->SelectionList().empty());
    EXPECT_EQ(recorder->codes, std::vector<int>{vnObjectChanged});
    EXPECT_EQ(doc->GetEditOwner(), plan);

    Choose(24321);
    ExpectPoints(PointsOf(line), {{0, 0, 0}, {10, 4, 2}});
    // The insertion was a single step, so one undo uses up everything there was to take back.
    EXPECT_FALSE(Enabled(24321));
}

TEST_F(EditCommands, SubdivideByCountAndByLength) {
    doc->SetUnitSystem(0); // lengths typed in feet
    // Nothing to do: no edit, no notification.
    struct Case {
        bool byCount;
        const char* value;
        std::vector<float> inserted;
    };
    // One part or none, a zero length, and 150 ft on a 100 ft segment all leave the two points
    // alone.
    const Case nothing[] = {{true, "1", {}}, {true, "0", {}}, {false, "0", {}}, {false, "150", {}}};
    // Each wall gets its own row, 10 further on. The value carries over into the second loop, so
    // those walls do not fall on the earlier ones.
    float y = 0;
    for (const Case& c : nothing) {
        const PtObjectId wall = Add(Make(&FPreferences::NewBarrier), {{0, y, 0}, {100, y, 0}});
        Subdivide(wall, c.byCount, c.value);
        EXPECT_EQ(PointsOf(wall).size(), 2u) << c.value;
        // This holds only while no case has changed anything, so the cases without effect must run
        // before the changing ones, which make the plan view the edit owner.
        EXPECT_EQ(doc->GetEditOwner(), nullptr) << c.value;
        EXPECT_TRUE(recorder->codes.empty()) << c.value;
        y += 10;
    }
    // Four parts of 100 are 25 long. A length of 30 is stepped off from the start and leaves a
    // last piece of 10. A length of 25 fits exactly, and no second point appears at 100.
    const Case changing[] = {
        {true, "4", {25, 50, 75}}, {false, "30", {30, 60, 90}}, {false, "25", {25, 50, 75}}};
    for (const Case& c : changing) {
        const PtObjectId wall = Add(Make(&FPreferences::NewBarrier), {{0, y, 0}, {100, y, 0}});
        Subdivide(wall, c.byCount, c.value);
        std::vector<P3> want{{0, y, 0}};
        for (float x : c.inserted)
            want.push_back({x, y, 0});
        want.push_back({100, y, 0});
        ExpectPoints(PointsOf(wall), want);
        EXPECT_EQ(doc->GetEditOwner(), plan);
        y += 10;
    }
    // The codes are not cleared between cases, so three means one notification for each changing
    // case.
    EXPECT_EQ(recorder->Count(vnObjectChanged), 3);
}

TEST_F(EditCommands, DivideCutsAtTheSelectedSegmentsStartAndRefusesBeforeMakingAnything) {
    const PtObjectId road = Add(Make(&FPreferences::NewRoadway),
                                {{0, 0, 1}, {10, 0, 2}, {20, 0, 3}, {30, 0, 4}, {40, 0, 5}}, "R");
    const PtObjectId shortRoad = Add(Make(&FPreferences::NewRoadway), {{0, 50, 0}, {10, 50, 0}});
    const PtObjectId zone = Add(Make(&FPreferences::NewGroundZone), {{0, 90, 0}, {10, 90, 0}, {10, 99, 0}});
    FPreferences* p = doc->GetPreferences();
    // The counters are copied before the preferences are released, to be compared after the
    // refusals.
    const int16 roadways = p->roadwayCounter, points = p->roadwayPointCounter;
    p->Release();

    // The road has later segments but is picked at its first; the short road has just one segment;
    // the zone is refused for its type even at segment 1.
    struct Refusal {
        PtObjectId id;
        int segment;
        const char* text;
    } refusals[] = {
        {road, 0,
         "You can not divide an object into two objects at its first segment.  Click a later segment of the "
         "object, at whose start point it is to be divided, then choose Edit > Divide an Object in Two "
         "again."},
        {shortRoad, 0, "An object must have more than 1 segment before it can be divided."},
        {zone, 1,
         "Receivers, Ground Zones, Tree Zones, Contour Zones, Parallel Receivers and Parallel Sources may "
         "not be "
         "divided into two objects."},
    };
    // Nothing selected: the message says how to select the segment.
    plan->SelectionList().clear();
    Choose(296);
    EXPECT_EQ(boxes.Last().text,
              "You must first select one segment.  Click the segment at whose start point "
              "the object is to be divided, then choose Edit > Divide an Object in Two again.");
    EXPECT_EQ(boxes.Last().caption, "Object Divide Error");
    for (const Refusal& r : refusals) {
        SelectSegment(r.id, r.segment);
        Choose(296);
        EXPECT_EQ(boxes.Last().text, r.text);
        EXPECT_EQ(boxes.Last().caption, "Divide Object Error");
        // A refusal is checked with one segment selected, so the list is emptied before the next.
        plan->SelectionList().clear();
    }
    p = doc->GetPreferences();
    EXPECT_EQ(p->roadwayCounter, roadways) << "a refusal takes no number";
    EXPECT_EQ(p->roadwayPointCounter, points);
    p->Release();
    EXPECT_EQ(doc->Roadways()->Count(), 2);

    SelectSegment(road, 2);
    Choose(296);
    // Segment 2 starts at (20, 0, 3). That point ends the original and also begins the new road,
    // so five points become three and three. The differing elevations show which point went where.
    ExpectPoints(PointsOf(road), {{0, 0, 1}, {10, 0, 2}, {20, 0, 3}});
    const auto roads = Objects(doc->Roadways());
    ASSERT_EQ(roads.size(), 3u);
    EXPECT_EQ(roads[2].first, "R-2");
    ExpectPoints(roads[2].second, {{20, 0, 3}, {30, 0, 4}, {40, 0, 5}});
    // The shortened original is reported before the new road.
    EXPECT_EQ(recorder->codes, (std::vector<int>{vnObjectChanged, vnObjectAdded}));
    EXPECT_EQ(recorder->values, (std::vector<int>{0, 1}));
}

TEST_F(EditCommands, CombineFindsTheJunctionAndJoinsOrRefuses) {
    // The flag picks terrain lines or barriers. A null refusal means the join must succeed and
    // give the combined points.
    struct Case {
        bool terrain;
        std::vector<P3> a, b;
        const char* refusal;
        std::vector<P3> combined;
    };
    const Case cases[] = {
        // Nearest ends are the two start points.
        {false,
         {{0, 0, 0}, {-100, 0, 0}},
         {{10, 0, 0}, {110, 0, 0}},
         "When combining two Roadways or two Barriers, the connection must occur from the end of one to the "
         "start of the other.",
         {}},
        {true,
         {{0, 0, 0}, {-100, 0, 0}},
         {{10, 0, 0}, {110, 0, 0}},
         nullptr,
         {{-100, 0, 0}, {0, 0, 0}, {10, 0, 0}, {110, 0, 0}}},
        // Junction points 0.3 apart merge into the second object's; 0.6 apart both stay.
        {true,
         {{0, 0, 0}, {100, 0, 0}},
         {{100.3f, 0, 0}, {200, 0, 0}},
         nullptr,
         {{0, 0, 0}, {100.3f, 0, 0}, {200, 0, 0}}},
        {true,
         {{0, 0, 0}, {100, 0, 0}},
         {{100.6f, 0, 0}, {200, 0, 0}},
         nullptr,
         {{0, 0, 0}, {100, 0, 0}, {100.6f, 0, 0}, {200, 0, 0}}},
        // A longer object joined at its end to a two-point one whose end is nearer.
        {true,
         {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}},
         {{300, 0, 0}, {101, 0, 0}},
         nullptr,
         {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}, {101, 0, 0}, {300, 0, 0}}},
    };
    for (const Case& c : cases) {
        PtAllSetBase* set = c.terrain ? doc->ElevationLines() : doc->Barriers();
        // Counted before the pair is added. Objects of earlier cases stay in the set, so a join
        // must leave exactly one more than this: two added, two removed, one combined.
        const int32 before = set->Count();
        const PtObjectId a = c.terrain ? Add(Make(&FPreferences::NewTerrainLine), c.a, "A")
                                       : Add(Make(&FPreferences::NewBarrier), c.a, "A");
        const PtObjectId b = c.terrain ? Add(Make(&FPreferences::NewTerrainLine), c.b, "B")
                                       : Add(Make(&FPreferences::NewBarrier), c.b, "B");
        // B clicked first, A last: A is the first of the selection.
        SelectSegment(b, int(c.b.size()) - 2);
        // Size minus two is the start index of the last segment: 0 for two points, 1 for three.
        // This keeps the selection on an end segment.
        SelectSegment(a, int(c.a.size()) - 2);
        const std::size_t shown = boxes.Count();
        std::string offered;
        // The dialog answer is set up only where a join is expected; after a refusal no dialog
        // would be there for the timer to find.
        if (!c.refusal)
            WhenDialogShows([&offered](TDialog& d) {
                offered = d.GetDlgItemText(IDC_COMBINED_NAME);
                ClickControl(d, IDOK);
            });
        Choose(211);
        if (c.refusal) {
            ASSERT_EQ(boxes.Count(), shown + 1);
            EXPECT_EQ(boxes.Last().text, c.refusal);
            EXPECT_EQ(boxes.Last().caption, "Object Combine Error");
            EXPECT_TRUE(Exists(a) && Exists(b));
            plan->SelectionList().clear();
            continue;
        }
        EXPECT_EQ(boxes.Count(), shown);
        // The name puts the first of the selection first, so A selected last gives A-B.
        EXPECT_EQ(offered, "A-B");
        EXPECT_FALSE(Exists(a));
        EXPECT_FALSE(Exists(b));
        const auto all = Objects(set);
        ASSERT_EQ(int32(all.size()), before + 1);
        EXPECT_EQ(all.back().first, "A-B");
        // Points may be reversed to meet at the junction. With starts at 0 and 10 nearest, A is
        // turned to -100, 0 and B follows with 10, 110.
        ExpectPoints(all.back().second, c.combined);
    }
}

// Another open view of the run that lists objects, as a table does: a row per object it was told of.
class ObjectRows : public TView {
public:
    explicit ObjectRows(FVEPDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "Rows"; }
    // The item is read as a record only for the added and deleted codes, and only when it is not
    // null. Commit and revert are answered with true, all else with false.
    bool HandleNotification(int code, std::intptr_t item) override {
        const auto* record = reinterpret_cast<ViewNotificationStruct*>(item);
        if (record && code == vnObjectAdded)
            rows.insert(record->object.TargetId());
        if (record && code == vnObjectDeleted)
            rows.erase(record->object.TargetId());
        return code == vnCommit || code == vnRevert;
    }
    std::set<PtObjectId> rows;
};

TEST_F(EditCommands, CombineTakesTheTwoObjectsRowsOutOfTheOtherViewsAndAddsTheCombinedOne) {
    const PtObjectId other = Add(Make(&FPreferences::NewTerrainLine), {{0, 50, 0}, {100, 50, 0}}, "O");
    const PtObjectId a = Add(Make(&FPreferences::NewTerrainLine), {{0, 0, 0}, {100, 0, 0}}, "A");
    const PtObjectId b = Add(Make(&FPreferences::NewTerrainLine), {{100.6f, 0, 0}, {200, 0, 0}}, "B");
    auto* table = new ObjectRows(*doc);
    // The view was created after the objects were stored, so it heard of none of them and its rows
    // are filled by hand.
    table->rows = {other, a, b};
    SelectSegment(b, 0);
    SelectSegment(a, 0);
    WhenDialogShows([](TDialog& d) { ClickControl(d, IDOK); });
    Choose(211);
    ASSERT_FALSE(Exists(a));
    ASSERT_FALSE(Exists(b));
    // The combined object's id is not known beforehand, so the expected rows are read from the set
    // itself: the untouched line and the combined one.
    std::set<PtObjectId> stored;
    PtAllSetBase* set = doc->ElevationLines();
    for (int32 i = 0; i < set->Count(); ++i) {
        PtObject* o = nullptr;
        ASSERT_EQ(set->GetObject(o, i, PtFromStart), PtOK);
        stored.insert(o->ObjectId());
        set->PutBack(o);
    }
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(table->rows, stored) << "the rows of the two originals go, the combined object's comes";
    EXPECT_EQ(recorder->Count(vnObjectDeleted), 2);
    EXPECT_EQ(recorder->Count(vnObjectAdded), 1);
}

TEST_F(EditCommands, CombineRefusesMiddleSegmentsAndOffersTheSegmentSelectedLastFirst) {
    const PtObjectId longLine =
        Add(Make(&FPreferences::NewTerrainLine), {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}, "L");
    const PtObjectId t1 = Add(Make(&FPreferences::NewTerrainLine), {{40, 0, 0}, {50, 0, 0}}, "T1");
    const PtObjectId t2 = Add(Make(&FPreferences::NewTerrainLine), {{60, 0, 0}, {70, 0, 0}}, "T2");
    SelectSegment(t1, 0);
    // L has segments 0 to 2, so segment 1 touches neither end, and T1's valid segment does not
    // rescue the pair.
    SelectSegment(longLine, 1);
    Choose(211);
    EXPECT_EQ(boxes.Last().text, "You must first select an end segment of 2 objects of the same type.");
    EXPECT_EQ(boxes.Last().caption, "Object Combine Error");
    plan->SelectionList().clear();

    SelectSegment(t1, 0);
    SelectSegment(t2, 0);
    bool secondChosen = false;
    std::string offered;
    // Everything is read before Cancel closes the dialog. Capturing by reference works because
    // Choose returns only after the dialog has ended, while these locals still exist.
    WhenDialogShows([&](TDialog& d) {
        offered = d.GetDlgItemText(IDC_COMBINED_NAME);
        secondChosen = d.IsDlgButtonChecked(IDC_DEFAULTS_SECOND);
        EXPECT_EQ(d.GetDlgItemText(IDC_DEFAULTS_FIRST), "T2");
        EXPECT_TRUE(d.IsDlgButtonChecked(IDC_DEFAULTS_FIRST));
        ClickControl(d, IDCANCEL);
    });
    Choose(211);
    // T2 was selected last and so leads. The text also proves the dialog opened, which the false
    // flag below could not show by itself.
    EXPECT_EQ(offered, "T2-T1");
    EXPECT_FALSE(secondChosen);
    EXPECT_TRUE(Exists(t1) && Exists(t2)) << "Cancel changes nothing";
}

TEST_F(EditCommands, CombineAsksWhenTheJunctionDiffersOnlyInElevation) {
    const PtObjectId a = Add(Make(&FPreferences::NewTerrainLine), {{0, 0, 0}, {100, 0, 0}}, "A");
    const PtObjectId b = Add(Make(&FPreferences::NewTerrainLine), {{100, 0, 5}, {200, 0, 5}}, "B");
    // No comes first because it leaves both lines in place for the second round; Yes consumes
    // them.
    for (int answer : {IDNO, IDYES}) {
        SelectSegment(b, 0);
        SelectSegment(a, 0);
        boxes.Answer(answer);
        // After No the command stops at the warning, so the name dialog is expected only in the
        // Yes round.
        if (answer == IDYES)
            WhenDialogShows([](TDialog& d) { ClickControl(d, IDOK); });
        Choose(211);
        EXPECT_EQ(boxes.Last().caption, "Warning");
        EXPECT_EQ(boxes.Last().style, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
        EXPECT_EQ(Exists(a), answer == IDNO);
        plan->SelectionList().clear();
    }
    const auto lines = Objects(doc->ElevationLines());
    ASSERT_EQ(lines.size(), 1u);
    // 5 ft apart in elevation: both junction points stay.
    ExpectPoints(lines[0].second, {{0, 0, 0}, {100, 0, 0}, {100, 0, 5}, {200, 0, 5}});
}

TEST_F(EditCommands, DeleteAsksOncePerObjectAndCancelStillAnnouncesWhatWent) {
    const PtObjectId a =
        Add(Make(&FPreferences::NewBarrier), {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}, "A");
    const PtObjectId b = Add(Make(&FPreferences::NewBarrier), {{0, 50, 0}, {10, 50, 0}}, "B");
    const PtObjectId c = Add(Make(&FPreferences::NewBarrier), {{0, 90, 0}, {10, 90, 0}}, "C");
    Choose(24325);
    EXPECT_EQ(boxes.Last().text, "You must first select some objects.");
    EXPECT_EQ(boxes.Last().caption, "Object Delete Error");

    // All three segments of one object are selected, to show that the question is put per object
    // and not per segment.
    for (int s : {0, 1, 2})
        SelectSegment(a, s);
    boxes.Answer(IDYES);
    Choose(24325);
    // One box came from the empty selection above and one from this deletion.
    EXPECT_EQ(boxes.Count(), 2u) << "asked once";
    EXPECT_EQ(boxes.Last().text, "Delete the ENTIRE input object named: A ?");
    EXPECT_EQ(boxes.Last().caption, "Delete QAR Object");
    EXPECT_FALSE(Exists(a));
    EXPECT_EQ(recorder->codes, (std::vector<int>{vnObjectDeleted, vnAllObjectsChanged}));

    recorder->codes.clear();
    // C is selected before B, so B is asked about first: Yes deletes it, and Cancel then stops at
    // C.
    SelectSegment(c, 0);
    SelectSegment(b, 0);
    boxes.Answer(IDYES);
    boxes.Answer(IDCANCEL);
    Choose(24325);
    EXPECT_FALSE(Exists(b));
    EXPECT_TRUE(Exists(c));
    EXPECT_TRUE(plan->SelectionList().empty());
    // The deletion before the Cancel is announced all the same.
    EXPECT_EQ(recorder->codes, (std::vector<int>{vnObjectDeleted, vnAllObjectsChanged}));

    Choose(24321);
    EXPECT_TRUE(Exists(b));
}

TEST_F(EditCommands, DeletePointAsksForThePointOrTheWholeObjectOfTwoPoints) {
    // With two points, losing one would leave no segment, so the command asks about the whole
    // object instead.
    const PtObjectId wall = Add(Make(&FPreferences::NewBarrier), {{0, 0, 0}, {10, 0, 0}}, "W");
    const PtObjectId line =
        Add(Make(&FPreferences::NewTerrainLine), {{0, 50, 0}, {10, 50, 0}, {20, 50, 0}}, "L");
    SelectSegment(wall, 0);
    boxes.Answer(IDNO);
    Choose(294);
    EXPECT_EQ(boxes.Last().text, "Delete the ENTIRE input object named: W ?");
    EXPECT_TRUE(Exists(wall));
    recorder->codes.clear();

    // Read before the deletion, since the removed point's number is needed for the expected text.
    const std::vector<int16> numbers = NumbersOf(line);
    // Segment 1 runs from point 1 to point 2. This command removes its end, so the box names the
    // third number and the first two points remain.
    SelectSegment(line, 1);
    boxes.Answer(IDYES);
    Choose(295);
    EXPECT_EQ(boxes.Last().text, "Delete the Point: L::" + std::to_string(numbers[2]) + " ?");
    EXPECT_EQ(boxes.Last().caption, "Delete Point");
    ExpectPoints(PointsOf(line), {{0, 50, 0}, {10, 50, 0}});
    EXPECT_EQ(recorder->codes, std::vector<int>{vnObjectChanged});
}

TEST_F(EditCommands, EditCommandsWaitWhileAnObjectIsUnderInput) {
    // The commands are enabled with nothing selected; a missing selection is answered by a message
    // when one is chosen.
    for (int id : {209, 210, 296, 211, 24325, 294, 295})
        EXPECT_TRUE(Enabled(id)) << id;
    Press(177);
    for (int id : {209, 210, 296, 211, 24325, 294, 295})
        EXPECT_FALSE(Enabled(id)) << id;
    // The second press ends the input, so the test does not finish with an object half entered.
    Press(177);
}

} // namespace
