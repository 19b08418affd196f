#include "CALCSND/CalcDebugText.h"

#include "CALCSND/geometry/FReceiverResults.h"
#include "CALCSND/geometry/FSegment.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FRoadway.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

FPoint* NewPoint(float x, float y) {
    auto* p = new FPoint;
    p->x.value = x;
    p->y.value = y;
    return p;
}

template <class F> std::string TextOf(F write) {
    std::ostringstream os;
    write(os);
    return os.str();
}

} // namespace

TEST(CalcDebugText, PointsBitSetsAndSegments) {
    FPoint* a = NewPoint(1.5f, -2.0f);
    FPoint* b = NewPoint(100.0f, 0.25f);
    auto* road = new FRoadway;
    road->name = "Main St";
    EXPECT_EQ("(1.5,-2)", TextOf([&](std::ostream& os) { WritePointText(os, a); }));
    EXPECT_EQ("<<null FPoint>>", TextOf([](std::ostream& os) { WritePointText(os, nullptr); }));
    EXPECT_EQ("{1c}", TextOf([](std::ostream& os) { WriteBitSetText(os, 0x1C); }));
    EXPECT_EQ("<null segment>", TextOf([](std::ostream& os) { WriteSegmentText(os, nullptr); }));

    auto* segment = new FSegment(road, a, b);
    EXPECT_EQ("Main St    (1.5,-2)-(100,0.25)",
              TextOf([&](std::ostream& os) { WriteSegmentText(os, segment); }));

    FSegmentIndirectLSet list;
    EXPECT_EQ("    { segment list empty }\n",
              TextOf([&](std::ostream& os) { WriteSegmentListText(os, list); }));
    ASSERT_EQ(PtOK, list.Append(segment));
    auto* plain = new FSegment(b, a);
    ASSERT_EQ(PtOK, list.Append(plain));
    EXPECT_EQ("    0 Main St    (1.5,-2)-(100,0.25)\n    1 <<null PtObject>>    (100,0.25)-(1.5,-2)\n",
              TextOf([&](std::ostream& os) { WriteSegmentListText(os, list); }));
    list.Clear();
    plain->Release();
    segment->Release();
    road->Release();
    b->Release();
    a->Release();
}

TEST(CalcDebugText, ALongNameIsCutAt256Characters) {
    auto* road = new FRoadway;
    road->name = std::string(300, 'r');
    FPoint* a = NewPoint(0.0f, 0.0f);
    auto* segment = new FSegment(road, a, a);
    const std::string text = TextOf([&](std::ostream& os) { WriteSegmentText(os, segment); });
    EXPECT_LE(text.size(), 256u);
    segment->Release();
    a->Release();
    road->Release();
}

TEST(CalcDebugText, ReceiverResultsWithTheirPerturbationRecords) {
    auto* results = new FReceiverResults;
    results->noBarrierEnergy = 10.0f;
    results->withBarrierEnergy = 5.0f;
    results->unperturbedEnergy = 2.0f;
    results->vehicleEnergy[0] = 3.0f;
    auto* barrier = new FBarrier;
    auto* point = new FBarrierPoint;
    point->x.value = 7.0f;
    point->y.value = 8.0f;
    auto* vector = new FPerturbVectorResult(barrier, point);
    vector->levels = {1.0f, 2.5f};
    auto* matrix = new FPerturbMatrixResult(barrier, point, barrier, nullptr);
    ASSERT_EQ(PtOK, results->perturbResults.Append(vector));
    ASSERT_EQ(PtOK, results->perturbResults.Append(matrix));
    const std::string text = TextOf([&](std::ostream& os) { WriteReceiverResultsText(os, results); });
    EXPECT_EQ("Totals by vehicle: 3 0 0 0 0 0 0 0 0\n"
              "No barriers 10    Design barriers 5   Perturb base 2\n"
              "perturb list 2\n"
              "  b1=(7,8)\nenergy list = 1 2.5\n"
              "  b1=(7,8)  b2=second point not referenced\nenergy list =\n",
              text);
    vector->Release();
    matrix->Release();
    results->Release();
    point->Release();
    barrier->Release();
}
