// The roadway profile: abscissae along the plan length, elevations raised within 4 pixels of a point,
// points inserted between points at their plan position, the straight grade of the interpolation.
#include "ToolBarButtons.h"
#include "views/ViewsFixture.h"

#include "SCRNENTY/FArcViewScreenEntities.h"
#include "UI/shell/FQARDecoratedMDIFrame.h"
#include "UI/views/FArcView.h"
#include "UI/views/FQZDataArcView.h"

#include <QToolBar>

#include <algorithm>

namespace {

// Drives the roadway profile view with a road built in code and reads the effect back from the
// drawing and from the stored points. MakeRoad has to come first, since it makes the run, the road
// and the view that the other helpers use. A test then presses tool-bar buttons, clicks or sends
// puck presses at profile positions, and compares Points or Segments with expected numbers. In the
// profile, x is distance along the plan and y is elevation, so a profile y corresponds to a plan
// z.
struct RoadPoint {
    float x, y, z;
};

class ProfileTest : public ViewsTest {
protected:
    void TearDown() override {
        // The reference from NewRoadway is kept until here; road is null when MakeRoad stopped
        // before creating it.
        if (road)
            road->Release();
        ViewsTest::TearDown();
    }
    void MakeRoad(std::vector<RoadPoint> points) {
        doc = NewSite();
        ASSERT_NE(doc, nullptr);
        FPreferences* p = doc->GetPreferences();
        road = p->NewRoadway();
        road->SetName("Ramp");
        for (const RoadPoint& at : points) {
            FPoint* point = road->CreatePoint(p, nullptr);
            point->x.value = at.x;
            point->y.value = at.y;
            point->z.value = at.z;
            ASSERT_EQ(point->AssignToDatabase(doc->GetDatabase()), PtOK);
            ASSERT_EQ(point->Store(3), PtOK);
            road->GetPointSet()->Append(point);
            point->Release();
        }
        ASSERT_EQ(road->AssignToDatabase(doc->GetDatabase()), PtOK);
        ASSERT_EQ(road->Store(3), PtOK);
        p->Release();
        view = dynamic_cast<FArcView*>(CreateArcView(*doc));
        ASSERT_NE(view, nullptr);
        view->SetRoadway(road);
        Paint(*view);
        Client()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
        view->setFocus();
    }
    std::vector<FArcViewRoadwayScreenEntity*> Segments() {
        std::vector<FArcViewRoadwayScreenEntity*> out;
        for (FScreenEntity* e : *view->ProfileDrawing()->Entities())
            if (auto* s = dynamic_cast<FArcViewRoadwayScreenEntity*>(e))
                out.push_back(s);
        // Sorting by start abscissa makes index 0 the first stretch of the road, whatever order
        // the drawing keeps its entities in.
        std::sort(out.begin(), out.end(),
                  [](auto* a, auto* b) { return a->ProfileStart().x.value < b->ProfileStart().x.value; });
        return out;
    }
    std::vector<RoadPoint> Points() {
        std::vector<RoadPoint> out;
        FPoint* p = nullptr;
        for (int16 c = road->GetFirstPoint(p); c == PtOK; c = road->GetNextPoint(p)) {
            // The values are copied out before the point is released, so the result is a snapshot
            // that later clicks do not alter.
            out.push_back({p->x.value, p->y.value, p->z.value});
            road->ReleasePoint(p);
        }
        return out;
    }
    // A click dx pixels right of the profile point (abscissa, elevation) at the given elevation.
    void ClickProfile(float abscissa, float elevation, int dx = 0) {
        int16 sx = 0, sy = 0;
        // The position comes back in whole pixels, so a click can miss the wanted elevation by a
        // fraction of a pixel, and the tests compare clicked values with a tolerance.
        ASSERT_TRUE(view->WorldPointToScreen(MakeViewPoint(abscissa, elevation), sx, sy));
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(sx + dx, sy));
        // Moves the tests' clock on, so that successive clicks lie apart in time.
        clock.Advance(300);
    }
    QAction* Button(int id) { return ToolBarButton(*app, id); }
    // A tool-bar button clicked: it toggles and sends its command.
    void Press(int id) {
        QAction* a = Button(id);
        ASSERT_NE(a, nullptr) << id;
        // Takes the enabled state straight from the command router instead of waiting for the tool
        // bar to refresh. trigger() does nothing on a disabled action, hence the check that
        // follows.
        a->setEnabled(app->Frame()->Router().QueryEnable(id).enabled);
        ASSERT_TRUE(a->isEnabled()) << id;
        a->trigger();
    }
    FVEPDocument* doc = nullptr;
    FRoadway* road = nullptr;
    FArcView* view = nullptr;
};

} // namespace

TEST_F(ProfileTest, AbscissaeRunAlongThePlanLengthFromTheFirstPointsX) {
    // The plan legs are 30 and 40 long, so the abscissae are 100, 130 and 170. The last point's
    // plan x is still 130, which tells distance along the road from plain x.
    MakeRoad({{100, 0, 10}, {130, 0, 20}, {130, 40, 20}});
    EXPECT_STREQ(view->GetViewName(), "Roadway Profile View");
    const auto segments = Segments();
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_FLOAT_EQ(segments[0]->ProfileStart().x.value, 100.0f);
    EXPECT_FLOAT_EQ(segments[0]->ProfileEnd().x.value, 130.0f);
    EXPECT_FLOAT_EQ(segments[1]->ProfileEnd().x.value, 170.0f);
    EXPECT_FLOAT_EQ(segments[1]->ProfileEnd().y.value, 20.0f);
    EXPECT_FLOAT_EQ(view->ProfileDrawing()->ExtentsMinimum()->x.value, 100.0f);
    EXPECT_FLOAT_EQ(view->ProfileDrawing()->ExtentsMaximum()->x.value, 170.0f);

    // The plan position at an abscissa; the end abscissa belongs to the next segment.
    FPoint out;
    // 150 lies 20 past this segment's start at 130, so the plan point is 20 up the leg that runs
    // along y.
    EXPECT_TRUE(segments[1]->PlanPointAtDistance(view, 150.0, out));
    EXPECT_FLOAT_EQ(out.x.value, 130.0f);
    EXPECT_FLOAT_EQ(out.y.value, 20.0f);
    EXPECT_FALSE(segments[0]->PlanPointAtDistance(view, 130.0, out));
    EXPECT_EQ(boxes.Last().text, "Error Interpolating Arc View Point from existing data.");
    EXPECT_EQ(boxes.Last().caption, "Arc View Error");
}

TEST_F(ProfileTest, ALevelRoadwayIsTenHighAndTheEditCommandsAreGrey) {
    MakeRoad({{0, 0, 5}, {200, 0, 5}});
    FPoint lo, hi;
    FQZDataArcView data(view, doc, road);
    data.BuildDrawing(lo, hi);
    // Both points are at elevation 5, which would give a drawing of zero height; the extents are
    // opened to 10 instead.
    EXPECT_FLOAT_EQ(hi.y.value - lo.y.value, 10.0f);
    // With no roadway the extents fall back to fixed values, reaching 640 by 480.
    FQZDataArcView empty(view, doc, nullptr);
    empty.BuildDrawing(lo, hi);
    EXPECT_FLOAT_EQ(lo.x.value, 0.0f);
    EXPECT_FLOAT_EQ(hi.x.value, 640.0f);
    EXPECT_FLOAT_EQ(hi.y.value, 480.0f);
    for (int id : {209, 210, 211, 294, 295, 296, 24325})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(269)) << "interpolation only during profile input";
    EXPECT_TRUE(Enabled(138));
    Choose(138); // Register Profile > Data Already Entered: picking three points begins
    EXPECT_EQ(view->PickMode(), 2);
}

TEST_F(ProfileTest, AClickNearAPointRaisesItAndAClickBetweenPointsInsertsOne) {
    MakeRoad({{0, 0, 0}, {100, 0, 0}, {200, 0, 0}});
    Press(181); // the Roadway button: profile input
    ASSERT_EQ(view->InputState(), kInputProfile);
    // Three points make two segments, and both are in the selection.
    ASSERT_EQ(view->SelectionList().size(), 2u) << "the roadway is selected";
    ClickProfile(100, 6, 4); // 4 pixels from the middle point
    EXPECT_EQ(Points().size(), 3u);
    EXPECT_NEAR(Points()[1].z, 6.0f, 0.5f);
    EXPECT_TRUE(doc->IsDirty()) << "the run is marked changed";

    // The click is out of reach of both neighbours, so a point is inserted at index 1. Its plan
    // position follows from the abscissa, and y stays 0 because the road runs along x.
    ClickProfile(50, 3); // between the first two points
    const auto points = Points();
    ASSERT_EQ(points.size(), 4u);
    EXPECT_NEAR(points[1].x, 50.0f, 1.5f);
    EXPECT_FLOAT_EQ(points[1].y, 0.0f);
    EXPECT_NEAR(points[1].z, 3.0f, 0.5f);
    EXPECT_EQ(Segments().size(), 3u) << "the profile follows the roadway";
    EXPECT_EQ(boxes.Count(), 0u);

    // Beyond the last point and near none.
    ClickProfile(200, 0, 40);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "Unable to find Location to Insert new Point.");
    EXPECT_EQ(boxes.Last().caption, "Point Input Error");
    EXPECT_EQ(Points().size(), 4u);

    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(view->InputState(), kInputIdle);
}

TEST_F(ProfileTest, WithInterpolationThePointsBetweenTwoEnteredOnesFollowAStraightGrade) {
    // The road starts at 0 and runs along x, so each point's plan x equals its abscissa; the grade
    // formula below relies on that.
    MakeRoad({{0, 0, 0}, {10, 0, 0}, {30, 0, 0}, {60, 0, 0}, {100, 0, 0}});
    Press(181);
    QAction* interpolate = Button(269);
    ASSERT_NE(interpolate, nullptr);
    Press(269);
    ASSERT_TRUE(interpolate->isChecked());
    // The view is zoomed to a flat profile 10 high: enter 2 at the first point and 7 at the last.
    ClickProfile(0, 2, 1);
    // One pixel inward is still within reach of the last point, so that point is raised and none
    // is added.
    ClickProfile(100, 7, -1);
    const auto points = Points();
    ASSERT_EQ(points.size(), 5u);
    // The grade is taken from the stored end elevations, because pixel rounding keeps them from
    // being exactly 2 and 7. With those values the point at 30 would get 2 + 5 * 30 / 100 = 3.5.
    const float first = points[0].z, last = points[4].z;
    // A flat profile would also satisfy the straight-line check, so a real rise is required first.
    EXPECT_GT(last - first, 3.0f);
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_NEAR(points[i].z, first + (last - first) * points[i].x / 100.0f, 1e-4) << i;

    // Without the button only the clicked point changes.
    interpolate->setChecked(false);
    // This point was on the grade at about 60 percent of the rise, so elevation 0 is a clear
    // change for it, while its neighbour at 30 has to stay put.
    ClickProfile(60, 0, 0);
    EXPECT_NEAR(Points()[2].z, points[2].z, 1e-6);
    EXPECT_NE(Points()[3].z, points[3].z);
}

TEST_F(ProfileTest, ThePuckNeedsARegisteredProfileAndASecondPressInOnePlaceEndsInput) {
    MakeRoad({{0, 0, 0}, {100, 0, 0}, {200, 0, 0}});
    Press(181);
    view->PuckButton0(10, 10);
    // The refusal also ends profile input, which is why the button is pressed again after the
    // registration is set.
    EXPECT_EQ(view->InputState(), kInputIdle);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              "You must first register the Roadway Profile View before creating objects with the digitizer.");
    EXPECT_EQ(boxes.Last().caption, "Object Input Error");

    // A profile registered one tablet count to one foot of distance and elevation.
    FPreferences* p = doc->GetPreferences();
    // Flag and matrix are set together, as the registration dialog leaves them after OK.
    p->profileRegistered = 1;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            p->profileRegistration[r][c] = r == c ? 1.0 : 0.0;
    p->Release();
    // The view was opened before these preferences were written, so it has to be told to take up
    // the stored matrix.
    view->ApplyStoredRegistration();
    Press(181);
    ASSERT_EQ(view->InputState(), kInputProfile);
    // The identity matrix turns tablet (100, 4) into abscissa 100 and elevation 4. No screen
    // pixels are involved here, so the tolerance can be much tighter than for mouse clicks.
    view->PuckButton0(100, 4); // onto the middle point
    EXPECT_EQ(Points().size(), 3u);
    EXPECT_NEAR(Points()[1].z, 4.0f, 1e-4);
    view->PuckButton0(100, 4);
    EXPECT_EQ(view->InputState(), kInputIdle) << "the same place twice ends input";
    EXPECT_EQ(boxes.beeps.size(), 2u);
}
