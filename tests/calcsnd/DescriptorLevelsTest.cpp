// Calculate > Sound Levels with the input check on, for one steady flow given as hourly volumes and as
// shares of a daily traffic: Ldn and Lden stand above LAeq1h by the weights of their periods alone, and
// daily traffic shared out per period as if each period were the whole day is refused.

#include "CALCSND/CALCSND.h"

#include "CALCSND/debugstream.h"
#include "CALCSND/geometry/FReceiverResults.h"
#include "RunFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Keeps a copy of each line handed to the list view, since a string_view need not outlive the
// call. ClearLines empties the record, so lines holds what was added since the last clearing.
class RecordingList : public IDebugListView {
public:
    void ClearLines() override { lines.clear(); }
    void AddLine(std::string_view line) override { lines.emplace_back(line); }
    void SetTitleText(std::string_view) override {}
    std::vector<std::string> lines;
};

// The digits after the R are the receiver's distance: SetUp passes name + 1 to std::stof, so R200
// becomes 200.0. A name added here must keep that form.
const char* const kReceivers[] = {"R100", "R200", "R400"};

class DescriptorLevels : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        WritePrivateProfileString("Diagnostics", "skipInputCheck", "0", "qar.ini");
        // The factory hands out a raw pointer while lists keeps ownership, so a list can still be
        // read once the calculation has returned. The lambda holds this, which is why TearDown
        // puts the previous factory back before the fixture is destroyed.
        previousFactory = SetDebugListViewFactory([this](TDocument*) {
            lists.push_back(std::make_unique<RecordingList>());
            return lists.back().get();
        });
        // 2000 autos an hour at 65 mph, every segment sharing the one choice.
        AddRoad({{-2000.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {2000.0f, 0.0f, 0.0f}}, {{kAutos, 2000, 65.0f}});
        for (const char* name : kReceivers)
            AddReceiver(name, std::stof(name + 1));
    }
    void TearDown() override { SetDebugListViewFactory(previousFactory); }

    // The roadway's traffic choice and its autos, changed and stored.
    void EditTraffic(const std::function<void(FTrafficChoice&, FVehicleFlowStruct&)>& edit) {
        auto* road = dynamic_cast<FRoadway*>(doc->GetObjectAt(doc->Roadways(), 0));
        ASSERT_NE(road, nullptr);
        FPoint* first = nullptr;
        ASSERT_EQ(road->GetFirstPoint(first), PtOK);
        auto& choice = dynamic_cast<FRoadPoint*>(first)->trafficChoice;
        FTrafficChoice* traffic = nullptr;
        ASSERT_EQ(choice.LoadTarget(traffic), PtOK);
        FVehicleFlowStruct* autos = nullptr;
        ASSERT_EQ(traffic->vehicles.Get(autos, 0, PtFromStart), PtOK);
        edit(*traffic, *autos);
        // Each changed object is stored while it is still held, and the holds are then given back
        // in reverse order: vehicle, traffic choice, point, roadway.
        EXPECT_EQ(autos->Store(3), PtOK);
        traffic->vehicles.PutBack(autos);
        EXPECT_EQ(traffic->Store(3), PtOK);
        choice.UnloadTarget();
        road->ReleasePoint(first);
        road->Release();
    }
    // 2 selects Ldn and 3 selects Lden. The next Calculate commits the document before it runs.
    void Descriptor(int16 type) {
        FPreferences* p = doc->GetPreferences();
        p->trafficEntryType = type;
        ASSERT_EQ(p->Store(3), PtOK);
        p->Release();
    }
    // Calculates as the user does (replacing earlier results when asked) and gives each receiver's level,
    // or nothing when no receiver holds one.
    std::vector<double> Calculate() {
        doc->MarkChanged(true, true);
        EXPECT_TRUE(doc->Commit(false));
        boxes.Answer(IDYES);
        // Boxes and lists are emptied for each run, so that checks on the last box or the last
        // list cannot be met by the output of an earlier calculation.
        boxes.ClearRecord();
        lists.clear();
        // Zero is expected for refused input too, so a refusal shows in the empty vector, the
        // check's lines and the message box.
        EXPECT_EQ(CalculateSoundLevels(nullptr, *doc), 0);
        std::vector<double> levels;
        for (const char* name : kReceivers) {
            FReceiver* r = doc->FindReceiverByName(name);
            EXPECT_NE(r, nullptr) << name;
            FReceiverResults* results = nullptr;
            if (r && r->results.HasTarget() && r->results.LoadTarget(results) == PtOK && results) {
                // Invalid results and energies not above zero are left out, the latter because
                // log10 has no finite value for them. A shorter vector no longer lines up with
                // kReceivers, hence the size checks before any indexing.
                if (results->invalid == 0 && results->withBarrierEnergy > 0.0)
                    levels.push_back(10.0 * std::log10(double(results->withBarrierEnergy)));
                r->results.UnloadTarget();
            }
            if (r)
                r->Release();
        }
        return levels;
    }
    std::vector<std::string> CheckLines() const {
        return lists.empty() ? std::vector<std::string>{} : lists.back()->lines;
    }

    std::vector<std::unique_ptr<RecordingList>> lists;
    FDebugListViewFactory previousFactory;
};

struct Shares {
    const char* name;
    int16 descriptor;
    int16 day, evening, night;
    double above; // dB above the hourly level: 10 log10 of the period-weighted shares over 100
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// Shares; without it a case would be printed as raw bytes.
void PrintTo(const Shares& c, std::ostream* os) {
    *os << c.name;
}

class SharesOfTheADT : public DescriptorLevels, public ::testing::WithParamInterface<Shares> {};

} // namespace

TEST_P(SharesOfTheADT, StandAboveTheHourlyLevelByThePeriodWeightsAlone) {
    const Shares& s = GetParam();
    const std::vector<double> hourly = Calculate();
    ASSERT_EQ(hourly.size(), 3u) << (boxes.Count() ? boxes.Last().text : "no level stored");

    // 48,000 a day is 2000 an hour: the same flow, weighted by period.
    Descriptor(s.descriptor);
    // The speed stays at the fixture's 65 mph, so the two runs differ in the weighted volume
    // alone.
    EditTraffic([&](FTrafficChoice& traffic, FVehicleFlowStruct& autos) {
        if (s.descriptor == 2) {
            traffic.dailyVolumeLdn = 48000;
            autos.ldnDayPercent = s.day;
            autos.ldnNightPercent = s.night;
            autos.ldnSpeed.value = 65.0f;
        } else {
            traffic.dailyVolumeLden = 48000;
            autos.ldenDayPercent = s.day;
            autos.ldenEveningPercent = s.evening;
            autos.ldenNightPercent = s.night;
            autos.ldenSpeed.value = 65.0f;
        }
    });
    const std::vector<double> weighted = Calculate();
    EXPECT_EQ(CheckLines(), std::vector<std::string>{"Check successful, no errors found"});
    ASSERT_EQ(weighted.size(), 3u) << (boxes.Count() ? boxes.Last().text : "no level stored");
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(weighted[i] - hourly[i], s.above, 0.05) << kReceivers[i];
}

// Ldn: 62 + 10 x 38 = 442, over 100 gives 4.42, or 6.454 dB. Lden: 50 + 3 x 12 + 10 x 38 = 466, or
// 6.684 dB. Both sets of shares add up to 100, as the input check demands. The names go into the
// test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(DescriptorLevels, SharesOfTheADT,
                         ::testing::Values(Shares{"Ldn", 2, 62, 0, 38, 6.454}, Shares{"Lden", 3, 50, 12, 38, 6.684}),
                         [](const ::testing::TestParamInfo<Shares>& info) { return info.param.name; });

TEST_F(DescriptorLevels, EachPeriodGivenTheWholeDaysTrafficIsRefusedAndNotCalculated) {
    Descriptor(2);
    EditTraffic([](FTrafficChoice& traffic, FVehicleFlowStruct& autos) {
        traffic.dailyVolumeLdn = 48000;
        // The check adds the plain shares, 100 + 100 = 200, without the night weight of 10.
        autos.ldnDayPercent = 100;
        autos.ldnNightPercent = 100;
        autos.ldnSpeed.value = 65.0f;
    });
    EXPECT_TRUE(Calculate().empty()) << "a level stored from the daily traffic counted twice";
    const std::vector<std::string> lines = CheckLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("Bad traffic percentage: "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(" volume=Ldn: the Ldn percentages of all vehicle types and periods must add up "
                            "to 100 % of the ADT; they add up to 200"),
              std::string::npos)
        << lines[0];
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "Error(s) found in input data\nFix error(s) and try again");
}
