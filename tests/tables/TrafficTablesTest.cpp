// The traffic tables on a small run, opened from the Tables menu by the run's noise descriptor.
#include "InputTableFixture.h"

#include "TABLES/input/FTrafficInputTables.h"
#include "UI/views/FVEPView.h"

namespace {

using Rows = std::vector<std::string>;

// Binary mode keeps the "\r\n" line ends of the golden files, so that they can match the export
// byte for byte. A file that can't be opened gives an empty string and no error; it is the
// caller's comparison that has to show it.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// One speed fills all four speed fields, and the day and night shares serve both Ldn and Lden. The
// evening share goes to Lden alone: autos with 80, 15 and 5 have 80 and 5 under Ldn, but 80, 15
// and 5 under Lden.
FVehicleFlowStruct Flow(int16 type, int32 volume, float speed, int16 percent, int16 day, int16 evening,
                        int16 night) {
    FVehicleFlowStruct f;
    f.vehicleType = type;
    f.volume = volume;
    f.volumeSpeed.value = speed;
    f.percent = percent;
    f.percentSpeed.value = speed;
    f.ldnDayPercent = day;
    f.ldnNightPercent = night;
    f.ldnSpeed.value = speed;
    f.ldenDayPercent = day;
    f.ldenEveningPercent = evening;
    f.ldenNightPercent = night;
    f.ldenSpeed.value = speed;
    return f;
}

} // namespace

class TrafficTablesTest : public InputTableTest {
protected:
    // Main St of three points whose two segments share one traffic choice (autos twice: the first counts),
    // and Side of one point without traffic.
    void SetUp() override {
        InputTableTest::SetUp();
        // The second autos entry is all nines so that a table reading it would stand out. The step
        // from kUser1 to kUser1 + 3 leaves two empty vehicle slots between them in the
        // user-defined tables.
        traffic = NewTraffic({Flow(kAutos, 1000, 55, 60, 80, 15, 5),
                              Flow(kHeavyTrucks, 50, 50, 5, 70, 20, 10), Flow(kAutos, 9, 9, 9, 9, 9, 9),
                              Flow(kUser1, 10, 45, 2, 90, 5, 5), Flow(kUser1 + 3, 3, 30, 1, 50, 25, 25)});
        // The three totals differ so that a table reading the wrong one fails: 1200 belongs to the
        // hourly percentages, 20000 to Ldn and 21000 to Lden.
        traffic->hourlyVolume = 1200;
        traffic->dailyVolumeLdn = 20000;
        traffic->dailyVolumeLden = 21000;
        ASSERT_EQ(traffic->Store(3), PtOK);
        FRoadway* r = Prefs()->NewRoadway();
        r->SetName("Main St");
        main =
            Store(r, {{"p1", 1, 0, 0, 0}, {"p2", 2, 100, 0, 0}, {"p3", 3, 200, 0, 0}}, [&](FPoint& p, int i) {
                // A segment's traffic sits on the point it starts from, so p1 and p2 get the
                // choice and p3, which ends the roadway, gets none.
                if (i < 2)
                    dynamic_cast<FRoadPoint&>(p).trafficChoice.SetTarget(traffic);
            });
        FRoadway* s = Prefs()->NewRoadway();
        s->SetName("Side");
        side = Store(s, {{"q1", 4, 0, 50, 0}},
                     [](FPoint& p, int) { dynamic_cast<FRoadPoint&>(p).trafficChoice.SetTarget(nullptr); });
        // The points are retained because they are used after the walk has ended. In walk order
        // points[1] is p2, the start of the second segment.
        WalkSet(main->points, [&](PtObject& p, int32, int32) {
            points.push_back(dynamic_cast<FRoadPoint*>(&p));
            points.back()->Retain();
            return true;
        });
    }
    // googletest calls TearDown even when an ASSERT has ended SetUp early, so pointers that are
    // still null are skipped. The references go back before the base class tears down.
    void TearDown() override {
        for (FRoadPoint* p : points)
            p->Release();
        for (PtObject* o : std::initializer_list<PtObject*>{traffic, main, side})
            if (o)
                o->Release();
        InputTableTest::TearDown();
    }
    // With announce false the preference is stored but open tables are not told; the next table
    // command goes by the new value. A failed ASSERT leaves this helper, not the test that called
    // it.
    void SetDescriptor(int16 descriptor, bool announce) {
        FPreferences* p = Prefs();
        p->trafficEntryType = descriptor;
        ASSERT_EQ(p->Store(3), PtOK);
        if (announce)
            doc->NotifyViews(vnPreferencesChanged, 0);
    }
    // Counts the document's views that are a T or derive from it.
    template <class T> int Open() {
        int n = 0;
        for (TView* v : doc->GetViews())
            n += dynamic_cast<T*>(v) ? 1 : 0;
        return n;
    }

    FTrafficChoice* traffic = nullptr;
    FRoadway* main = nullptr;
    FRoadway* side = nullptr;
    std::vector<FRoadPoint*> points;
};

TEST_F(TrafficTablesTest, HourlyVolumesShowEachSegmentsTrafficAndSpeedsInTheRunsUnits) {
    // The descriptor has to be stored before the command, which picks the table class by it.
    SetDescriptor(kLAeq1hVolumes, false);
    auto* t = OpenByCommand<FPredefinedLEQTrafficInputTable>(276);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(static_cast<QWidget*>(t->GetWindow())->windowTitle().toStdString(),
              "Traffic Input Table, LAeq1h Volumes, QAR Vehicles : site:2");
    // Cell takes the column, then the row. The pairs of volume and speed start at column 5, so
    // autos take 5 and 6, and motorcycles, the fifth vehicle, start at 13.
    EXPECT_EQ(Cell(*t, 1, 5).substr(0, 40), " INPUT: TRAFFIC FOR LAeq1h Volumes      ");
    EXPECT_EQ(Cell(*t, 5, 11).substr(0, 6), " Autos");
    EXPECT_EQ(Cell(*t, 13, 11).substr(0, 12), " Motorcycles");
    EXPECT_EQ(Cell(*t, 6, 13), " mph");
    EXPECT_EQ(DataRows(*t),
              (Rows{" Main St\t \t p1\t1 \t1000 \t55 \t\t\t50 \t50 \t\t\t\t\r",
                    "\t \t p2\t2 \t1000 \t55 \t\t\t50 \t50 \t\t\t\t\r", "\t \t p3\t3 \t\t\t\t\t\t\t\t\t\t\r",
                    " Side\t \t q1\t4 \t\t\t\t\t\t\t\t\t\t\r"}));
    // The last point of Main St ends its line after the point number, while the lone point of Side
    // is padded with empty fields, though both look blank in the table.
    EXPECT_EQ(Export(), "\"Main St\",\"\",\"p1\",1,1000,55,\"\",\"\",50,50,\"\",\"\",\"\",\r\n"
                        "\"\",\"\",\"p2\",2,1000,55,\"\",\"\",50,50,\"\",\"\",\"\",\r\n"
                        "\"\",\"\",\"p3\",3\r\n"
                        "\"Side\",\"\",\"q1\",4,\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\r\n");
    // 55 mph is 88.51 km/h, shown without decimals.
    SetUnits(1, true);
    EXPECT_EQ(Cell(*t, 6, 13), " km/h");
    // The open table is rewritten in place: heavy trucks go from 50 mph, which is 80.47 km/h, to
    // 80, and the volumes stay.
    EXPECT_EQ(DataRows(*t)[0], " Main St\t \t p1\t1 \t1000 \t89 \t\t\t50 \t80 \t\t\t\t\r");
}

TEST_F(TrafficTablesTest, NotificationFortySevenRewritesOnlyTheNotifiedSegmentsRow) {
    SetDescriptor(kLAeq1hVolumes, false);
    auto* t = OpenByCommand<FPredefinedLEQTrafficInputTable>(276);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(DataRows(*t)[1], "\t \t p2\t2 \t1000 \t55 \t\t\t50 \t50 \t\t\t\t\r");
    FVehicleFlowStruct* autos = nullptr;
    // Entry 0 is the autos entry that counts; PutBack hands it back after the edit. Storing it
    // changes the shared choice but leaves the open table as it was, which the old 1000 in p1's
    // row shows below.
    ASSERT_EQ(traffic->vehicles.Get(autos, 0, PtFromStart), PtOK);
    autos->volume = 1500;
    ASSERT_EQ(autos->Store(3), PtOK);
    traffic->vehicles.PutBack(autos);
    TrafficChoiceNotificationStruct record;
    record.choice.SetTarget(traffic);
    record.roadway = main;
    record.segmentStart = points[1];
    doc->NotifyViews(vnTrafficChoiceChanged, reinterpret_cast<std::intptr_t>(&record));
    // Rows count from 1 and the headings come first, so first is p1's row and first + 1 is p2's,
    // the segment named in the record.
    const int first = t->HeadingRowCount() + 1;
    EXPECT_EQ(Cell(*t, 5, first + 1), "1500 ");
    // The other segment of the same choice shows the new values when it is next written.
    EXPECT_EQ(Cell(*t, 5, first), "1000 ");
    // Without its roadway or segment the notification changes nothing.
    record.segmentStart = nullptr;
    record.roadway = nullptr;
    doc->NotifyViews(vnTrafficChoiceChanged, reinterpret_cast<std::intptr_t>(&record));
    // The shared choice already holds 1500, so a rewrite of this row would show here.
    EXPECT_EQ(Cell(*t, 5, first), "1000 ");
}

TEST_F(TrafficTablesTest, DescriptorPicksTheTableAndAChangeClosesTheTablesOfTheOldOne) {
    SetDescriptor(kLdn, false);
    auto* standard = OpenByCommand<FPredefinedLDNTrafficInputTable>(276);
    auto* user = OpenByCommand<FUserDefinedLDNTrafficInputTable>(277);
    ASSERT_NE(standard, nullptr);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(Cell(*user, 1, 5).substr(0, 23), " INPUT: TRAFFIC FOR Ldn");
    EXPECT_EQ(Cell(*user, 6, 11).substr(0, 7), " User 1");
    // After the total in column 5 a vehicle takes three columns, for day, night and speed, so the
    // fifth slot starts at 6 + 4 * 3 = 18.
    EXPECT_EQ(Cell(*user, 18, 11).substr(0, 10), " <unknown>");
    EXPECT_EQ(Cell(*user, 6, 12), " %D");
    EXPECT_EQ(Cell(*user, 6, 13), " %");
    EXPECT_EQ(Export(),
              "\"Main St\",\"\",\"p1\",1,20000,90,5,45,\"\",\"\",\"\",\"\",\"\",\"\",50,25,30,\"\",\"\",\r\n"
              "\"\",\"\",\"p2\",2,20000,90,5,45,\"\",\"\",\"\",\"\",\"\",\"\",50,25,30,\"\",\"\",\r\n"
              "\"\",\"\",\"p3\",3\r\n"
              "\"Side\",\"\",\"q1\",4,\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
              "\"\",\r\n");
    // To Lden: both Ldn tables close; the Lden table opened then stays and follows further changes.
    SetDescriptor(kLden, true);
    // Qt deletes an object passed to deleteLater when its DeferredDelete event is delivered. No
    // event loop runs here, so the test delivers these events itself before it counts the tables.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Open<FPredefinedLDNTrafficInputTable>(), 0);
    EXPECT_EQ(Open<FUserDefinedLDNTrafficInputTable>(), 0);
    auto* lden = OpenByCommand<FPredefinedCNELTrafficInputTable>(276);
    ASSERT_NE(lden, nullptr);
    // Lden takes four columns a vehicle after the total: autos 80, 15, 5 at 55, four blanks for
    // the second vehicle, then heavy trucks 70, 20, 10 at 50.
    EXPECT_EQ(DataRows(*lden)[0],
              " Main St\t \t p1\t1 \t21000 \t80 \t15 \t5 \t55 \t\t\t\t\t70 \t20 \t10 \t50 "
              "\t\t\t\t\t\t\t\t\r");
    SetDescriptor(kLden, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Open<FPredefinedCNELTrafficInputTable>(), 1);
    SetDescriptor(kLAeq1hPercentages, false);
    auto* percent = OpenByCommand<FUserDefinedLEQPTrafficInputTable>(277);
    ASSERT_NE(percent, nullptr);
    // This table takes the hourly total and the entry's percent, not its volume: User 1 shows 2,
    // not 10.
    EXPECT_EQ(Export(), "\"Main St\",\"\",\"p1\",1,1200,2,45,\"\",\"\",\"\",\"\",1,30,\"\",\r\n"
                        "\"\",\"\",\"p2\",2,1200,2,45,\"\",\"\",\"\",\"\",1,30,\"\",\r\n"
                        "\"\",\"\",\"p3\",3\r\n"
                        "\"Side\",\"\",\"q1\",4,\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\r\n");
}

TEST_F(TrafficTablesTest, EveryTrafficTableExportsItsSegmentsInBothUnitSystems) {
    // Each table by its command, 276 the standard and 277 the user-defined vehicles, under each descriptor.
    const std::string golden = std::string(QAR_TEST_DATA_DIR) + "/tables/";
    for (int16 descriptor : {kLAeq1hVolumes, kLAeq1hPercentages, kLdn, kLden})
        for (int command : {276, 277}) {
            const std::string name = "traffic-" + std::to_string(descriptor) + "-" + std::to_string(command);
            SCOPED_TRACE(name);
            // The pass before left metric units, so they are set back first. Announcing a new
            // descriptor then closes the tables of the old one before the next is opened.
            SetUnits(0, true);
            SetDescriptor(descriptor, true);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            Choose(command);
            QApplication::processEvents();
            const std::string english = Export();
            SetUnits(1, true);
            const std::string metric = Export();
            // EXPECT lets the remaining tables run after a mismatch, and the trace names the one
            // that failed.
            EXPECT_EQ(english, ReadFile(golden + name + "-english.csv"));
            EXPECT_EQ(metric, ReadFile(golden + name + "-metric.csv"));
        }
}
