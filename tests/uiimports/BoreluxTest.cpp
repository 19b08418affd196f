// Borelux-2.0 input files: the reader, the objects built from them, the one transaction they are stored in,
// and a calculated import against the same run built in code.
#include "RunFixture.h"

#include "CALCSND/CALCSND.h"
#include "CALCSND/geometry/FReceiverResults.h"
#include "UI/imports/FBoreluxInput.h"
#include "platform/objdb/PtCodes.h"

#include <sqlite3.h>

#include <cmath>
#include <fstream>

namespace {

std::string Data(const char* name) {
    return std::string(QAR_TEST_DATA_DIR) + "/borelux/" + name;
}

// Every member of a set, loaded; they stay in memory as stored objects.
template <class T> std::vector<T*> Members(PtSetBase& set) {
    // PtFromStart makes i an absolute index. A failed GetObject ends the loop and gives a shorter
    // vector, which the callers' size checks show. An object of another class is kept as a null
    // entry, because dynamic_cast yields null.
    std::vector<T*> out;
    for (int32 i = 0; i < set.Count(); ++i) {
        PtObject* object = nullptr;
        if (set.GetObject(object, i, PtFromStart) != PtOK)
            break;
        out.push_back(dynamic_cast<T*>(object));
        // Pays back the reference GetObject took, so callers have nothing to release for the
        // pointers in the vector.
        set.PutBack(object);
    }
    return out;
}

class Borelux : public RunFixture {
protected:
    // A file of the test's own in the temporary folder; no line end is added after the last line.
    std::string Write(const std::string& text) {
        // Counting up before use gives f1.dat, f2.dat and so on, so several files written by one
        // test do not overwrite each other.
        const std::string path = files_dir / ("f" + std::to_string(++written) + ".dat");
        // Binary mode keeps \n and \r\n exactly as the test wrote them. The unnamed stream is
        // closed at the end of this statement, so the file is complete before its path is handed
        // on.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A new reader is made for each call, so nothing read earlier can leak into the next import.
    // The result is 1 when the file came in and 0 when it was refused, cancelled or could not be
    // opened.
    int16 Import(const std::string& path, bool shielding = false) {
        FBoreluxInput input(nullptr, *doc);
        return input.Import(path, shielding);
    }
    int32 Count(PtAllSetBase* set) { return set->Count(); }
    // Traffic choices are counted as well as the three visible kinds, so a refused import that
    // left behind a roadway's traffic would still be noticed.
    int32 Objects() {
        return Count(doc->Roadways()) + Count(doc->Barriers()) + Count(doc->Receivers()) +
               Count(doc->TrafficChoices());
    }
    template <class T> std::vector<T*> All(PtAllSetBase* set) { return Members<T>(*set); }
    // The reference from FindReceiverByName is kept in held and released in TearDown, so tests may
    // use the pointer to their end and must not release it themselves. Null means that no receiver
    // has that name.
    FReceiver* Receiver(const char* name) {
        FReceiver* r = doc->FindReceiverByName(name);
        if (r)
            held.push_back(r);
        return r;
    }
    // Null stands for any number of points other than one, so a non-null result also proves that
    // the receiver has a single point.
    FPoint* PointOf(FReceiver* r) {
        std::vector<FPoint*> points = Members<FPoint>(r->points);
        return points.size() == 1 ? points[0] : nullptr;
    }
    // Runs before the fixture's members are destroyed, so the receivers are released while the run
    // is still there.
    void TearDown() override {
        for (PtObject* o : held)
            o->Release();
    }

    TempDir files_dir;
    int written = 0;
    std::vector<PtObject*> held;
};

// The reader alone.
class BoreluxReader : public Borelux {
protected:
    // Stops after ReadFile, so File() can be examined without anything being stored in the run. A
    // failed read is reported together with the text, but the reader is still returned. It owns
    // the records, so pointers taken from File() are good only as long as it lives.
    std::unique_ptr<FBoreluxInput> Read(const std::string& text, bool shielding = false) {
        auto input = std::make_unique<FBoreluxInput>(nullptr, *doc);
        EXPECT_TRUE(input->ReadFile(Write(text), shielding)) << text;
        return input;
    }
};

// Blanks at the end of a quoted text are cut while those at its start stay. A quote that is not
// closed is dropped and the rest splits at blanks as usual. The first token counts as being at
// column one only if its own text starts there, so an opening quote in that column makes the
// answer false, as does a line without tokens.
TEST(BoreluxTokenizer, SplitsOnBlanksCommasAndTabsAndKeepsQuotedTextWhole) {
    struct Case {
        const char* line;
        std::vector<std::string> tokens;
        bool firstAtColumnOne;
    } cases[] = {
        {"P1 1.5,2\t-3", {"P1", "1.5", "2", "-3"}, true},
        {"'ROAD A   ' 10 20", {"ROAD A", "10", "20"}, false},
        {"  X  'a, b'  7", {"X", "a, b", "7"}, false},
        {"'  lead' 1", {"  lead", "1"}, false},
        {"'open quote 1 2", {"open", "quote", "1", "2"}, false},
        {"", {}, false},
        {" ,\t ", {}, false},
    };
    for (const Case& c : cases) {
        std::string buffer = c.line;
        Tokenizer t(" ,\t", "'");
        t.Tokenize(buffer);
        ASSERT_EQ(t.TokenCount(), int(c.tokens.size())) << c.line;
        for (int i = 0; i < t.TokenCount(); ++i)
            EXPECT_EQ(t.Token(i), c.tokens[std::size_t(i)]) << c.line;
        EXPECT_EQ(t.AtColumnOne(0), c.firstAtColumnOne) << c.line;
    }
    std::string buffer = "A B";
    Tokenizer t(" ,\t", "'");
    t.Tokenize(buffer);
    t.GetToken(5); // out of range: stays on A
    EXPECT_TRUE(t.IsToken("A"));
    t.NextToken();
    EXPECT_TRUE(t.IsToken("B"));
    t.NextToken();
    // Stepping past the last token is allowed and makes the current token the empty text, so a
    // parser can test for the end of a line this way.
    EXPECT_TRUE(t.IsToken(""));
}

// The star has to be in column one with the Y directly after it; a blank before or between them
// leaves the file in feet. A file may also start with its title and have no units line.
TEST_F(BoreluxReader, UnitsLineGivesMetricOnlyForStarY) {
    struct Case {
        const char* first;
        int16 metric;
    } cases[] = {{"*Y\nT\n", 1}, {"*YES\nT\n", 1}, {"* Y\nT\n", 0},
                 {"*N\nT\n", 0}, {" *Y\nT\n", 0},  {"T\n", 0}};
    for (const Case& c : cases) {
        auto input = Read(std::string(c.first) + "5 1\nR1 100 200 10\n7/\n");
        EXPECT_EQ(input->File().metric, c.metric) << c.first;
        ASSERT_EQ(input->File().receivers.Count(), 1) << c.first;
        const FBoreReceiver* r = input->File().receivers.At(0);
        // The file gives the receiver's own elevation, and the ground is set 5 ft below it. In
        // feet that is 10 - 5 = 5; in metres it is 10 - 1.524 = 8.476. The height stays 5 ft in
        // both cases, so z and height are in different units while a metric file is being read.
        EXPECT_FLOAT_EQ(r->z, c.metric ? 8.476f : 5.0f) << c.first;
        EXPECT_FLOAT_EQ(r->height, 5.0f);
    }
}

TEST_F(BoreluxReader, PlanLineSkipsThreeLinesUnlessYes) {
    // After the title: the plan line, then three lines that are headers if nothing skips them.
    const std::string sheets = "5 9\nR1 1 1 1\nR2 2 2 2\n5 9\nR3 3 3 3\n";
    struct Case {
        const char* plan;
        int receivers;
    } cases[] = {{"PLAN Y\n", 3}, {"PLAN YES\n", 3}, {"PLAN N\n", 1}, {"PLAN\n", 1}, {" PLAN N\n", 3}};
    // With PLAN N the first "5 9", R1 and R2 are skipped, so reading starts at the second "5 9"
    // and finds R3 alone. With PLAN Y nothing is skipped and all three receivers come in. The
    // indented PLAN N also gives three, because the word must start in column one to count as a
    // plan line.
    for (const Case& c : cases) {
        auto input = Read(std::string("T\n") + c.plan + sheets);
        EXPECT_EQ(input->File().receivers.Count(), c.receivers) << c.plan;
    }
    // A title line right before the sections: no plan line at all.
    EXPECT_EQ(Read("T\n5 1\nR1 1 2 3\n")->File().receivers.Count(), 1);
}

TEST_F(BoreluxReader, SectionsRecordsAndTheirEdgeCases) {
    // Each roadway is a name line, vehicle lines up to "L /", then points up to the next "L /". In
    // a section header such as "2 2" the first number chooses the kind of record: 2 for roadways,
    // 3 for barriers, 5 for receivers. The text mixes valid records with lines the reader has to
    // pass over without an error.
    auto input =
        Read(std::string("T\n") + "2 2\nMAIN ST\nCARS 1000 55\nJUNK\nCARS 500 40\nL /\n'ROAD A   ' 1 2 3\n"
                                  "P2 4 5 6\nL /\nSECOND\nL /\nQ1 0 0 0\nL /\n"
                                  "3 1\n WALL\nW1 0 25 12 2 2 3\nW2 9 25 12 2\nS /\n3 1 2 9\n"
                                  "5 3\nR1 1 2 10\nTHREE 1 2\nFIVE 1 2 3 4\n 2 5 6 7\n7/\nR9 1 2 3\n");
    const FBoreFile& f = input->File();
    ASSERT_EQ(f.roads.Count(), 2);
    const FBoreRoad* main = f.roads.At(0);
    EXPECT_EQ(main->name, "MAIN ST");
    // The CARS line after JUNK does not replace the first one: 1000 and 55 stand, not 500 and 40.
    EXPECT_EQ(main->volume[0], 1000);
    EXPECT_EQ(main->speed[0], 55);
    EXPECT_EQ(main->present[1], 0);
    EXPECT_EQ(main->hasTraffic, 1);
    ASSERT_EQ(main->points.Count(), 2);
    // The blanks before the closing quote are gone, so the stored name has no trailing blanks.
    EXPECT_EQ(main->points.At(0)->name, "ROAD A");
    EXPECT_FLOAT_EQ(main->points.At(1)->z, 6.0f);
    // SECOND has "L /" straight after its name, so it has points but no vehicles.
    EXPECT_EQ(f.roads.At(1)->hasTraffic, 0);

    ASSERT_EQ(f.barriers.Count(), 1);
    const FBoreBarrier* wall = f.barriers.At(0);
    EXPECT_EQ(wall->name, " WALL"); // the raw line
    // The last two values of W1, 2 and 3, are the increment and the count. They stand on the first
    // point's line but are kept for the whole barrier; W2 leaves them out.
    EXPECT_FLOAT_EQ(wall->perturbationIncrement, 2.0f);
    EXPECT_EQ(wall->perturbations, 3);
    ASSERT_EQ(wall->points.Count(), 2);
    // W1 gives the top, 12, before the base, 2. The base becomes z and the difference, 12 - 2 =
    // 10, becomes the height.
    EXPECT_FLOAT_EQ(wall->points.At(0)->z, 2.0f);
    EXPECT_FLOAT_EQ(wall->points.At(0)->height, 10.0f);
    // "S /" closes a barrier on a structure and is followed by a line with a count and that many
    // roadway numbers. In "3 1 2 9" the count is 3. Numbers start at 1 in the file and at 0 in
    // index, so 1 and 2 become 0 and 1.
    ASSERT_EQ(wall->roads.Count(), 2); // 9 names no roadway
    EXPECT_EQ(wall->roads.At(0)->index, 0);
    EXPECT_EQ(wall->roads.At(1)->index, 1);
    EXPECT_EQ(f.hasStructures, 1);

    // Three and five tokens are no receivers; an indented "2 5 6 7" is one; nothing after "7/".
    ASSERT_EQ(f.receivers.Count(), 2);
    // The indented 2 is a receiver's name and not the start of a roadway section, since section
    // numbers have to begin in column one.
    EXPECT_EQ(f.receivers.At(1)->name, "2");
}

TEST_F(BoreluxReader, ShieldingFactorsRunReceiversFastestAndRepeat) {
    // "3*2.5 0 4" unrolls to 2.5, 2.5, 2.5, 0, 4. Roadway 0 takes the first two for R1 and R2, and
    // roadway 1 takes 2.5 for R1 and 0 for R2. The 4 is beyond the 2 x 2 values needed and is
    // ignored. The line after "6 2" is passed over, although it holds numbers.
    const std::string file = "T\n2 2\nA\nL /\nA1 0 0 0\nA2 1 0 0\nL /\nB\nL /\nB1 0 0 0\nB2 1 0 0\nL /\n"
                             "5 2\nR1 0 9 5\nR2 0 8 5\n6 2\nSKIPPED 1 2\n3*2.5 0 4\n7/\n";
    auto input = Read(file, true);
    const FBoreFile& f = input->File();
    EXPECT_EQ(f.hasShieldingFactors, 1);
    const auto refs = [&](int receiver) {
        std::vector<std::pair<int, float>> out;
        for (const FBoreAdjustReference* r : Elements(f.receivers.At(receiver)->references))
            out.push_back({r->roadIndex, r->factor});
        return out;
    };
    EXPECT_EQ(refs(0), (std::vector<std::pair<int, float>>{{0, 2.5f}, {1, 2.5f}}));
    // A factor of 0 makes no reference, so R2 has none for roadway 1.
    EXPECT_EQ(refs(1), (std::vector<std::pair<int, float>>{{0, 2.5f}}));

    // Not asked for: none are read.
    auto without = Read(file, false);
    EXPECT_EQ(without->File().hasShieldingFactors, 0);
    EXPECT_EQ(without->File().receivers.At(0)->references.Count(), 0);
}

TEST_F(BoreluxReader, AReceiverOnTheLastLineWithoutALineEndIsTaken) {
    EXPECT_EQ(Read("T\n5 2\nR1 1 2 3\nR2 4 5 6")->File().receivers.Count(), 2);
    // The carriage return must not stick to the last value or to the header, or R2's elevation and
    // "5 2" would not be read as numbers.
    EXPECT_EQ(Read("T\r\n5 2\r\nR1 1 2 3\r\nR2 4 5 6\r\n")->File().receivers.Count(), 2);
}

TEST_F(BoreluxReader, ALongLineThatIsSkippedAnywayIsNoError) {
    // The length limit applies to lines whose values are used. The 120 characters here belong to
    // section 1, which the reader passes over until the next header. A receiver line with 80
    // digits is refused, as the malformed cases below show.
    EXPECT_EQ(Read("T\n1\n" + std::string(120, 'x') + "\n5 1\nR1 1 2 3\n")->File().receivers.Count(), 1);
    // Trailing blanks past the last column do not count.
    EXPECT_EQ(Read("T\n5 1\nR1 1 2 3" + std::string(90, ' ') + "\n")->File().receivers.Count(), 1);
    EXPECT_EQ(boxes.Count(), 0u);
}

// Stored results belong to the old geometry, so a successful import has to reset resultsState and
// tell the user. The import still returns 1: the box is a notice and not a refusal.
TEST_F(Borelux, ImportedGeometryDiscardsValidResults) {
    FPreferences* p = doc->GetPreferences();
    p->resultsState = 2;
    // The changed state is stored before the import runs, and the preferences are fetched again
    // afterwards, so the test looks at what the import left and not at its own earlier reference.
    ASSERT_EQ(p->Store(3), PtOK);
    p->Release();
    ASSERT_EQ(Import(Data("english_stack.dat")), 1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Last().text.find("sound level results to be invalid"), std::string::npos);
    p = doc->GetPreferences();
    EXPECT_EQ(p->resultsState, 0);
    p->Release();
}

TEST_F(Borelux, AFileThatCannotBeOpenedDoesNothingAndSaysNothing) {
    EXPECT_EQ(Import(files_dir / "missing.dat"), 0);
    EXPECT_EQ(boxes.Count(), 0u);
    // No gauge was created, so the file is opened before any progress is shown.
    EXPECT_TRUE(gauges.gauges.empty());
}

// Malformed lines: the line and its number are shown and nothing comes in.
TEST_F(Borelux, MalformedLinesAreReportedWithTheirNumbersAndNothingIsImported) {
    const std::string road = "T\n2 1\nR\nL /\n";
    struct Case {
        const char* name;
        std::string text;
        int line;
        const char* says;
    } cases[] = {
        {"road point of three values", road + "P1 1 2\nL /\n", 5, "too few values"},
        {"road point coordinate", road + "P1 1 2x 3\nL /\n", 5, "\"2x\" where a number belongs"},
        {"vehicle volume", "T\n2 1\nR\nCARS many 55\nL /\n", 4, "\"many\""},
        {"vehicle volume past int16", "T\n2 1\nR\nCARS 70000 55\nL /\n", 4, "\"70000\""},
        {"vehicle line without speed", "T\n2 1\nR\nMT 10\nL /\n", 4, "too few values"},
        {"barrier point of four values", "T\n3 1\nW\nW1 0 0 10\nA /\n", 4, "too few values"},
        {"perturbation count", "T\n3 1\nW\nW1 0 0 10 0 2 x\nA /\n", 4, "\"x\""},
        {"structure roadways missing", road + "P1 0 0 0\nP2 1 0 0\nL /\n3 1\nW\nW1 0 0 1 0\nS /\n3 1\n", 12,
         "too few values"},
        {"structure line missing", "T\n3 1\nW\nW1 0 0 1 0\nS /\n", 5, "too few values"},
        {"receiver elevation", "T\n5 1\nR1 1 2 nan\n", 3, "\"nan\""},
        {"line too long", "T\n5 1\nR1 1 2 " + std::string(80, '9') + "\n", 3, "longer than 79 characters"},
        {"shielding value", road + "P1 0 0 0\nP2 1 0 0\nL /\n5 1\nR1 0 0 5\n6 2\nX\n2.5*3\n7/\n", 12,
         "\"2.5*3\""},
        {"shielding ends early", road + "P1 0 0 0\nL /\n5 2\nR1 0 0 5\nR2 0 1 5\n6 2\nX\n1\n7/\n", 13,
         "ends the data before every receiver"},
    };
    for (const Case& c : cases) {
        boxes.ClearRecord();
        const std::string path = Write(c.text);
        const std::string file = path.substr(path.find_last_of('/') + 1);
        EXPECT_EQ(Import(path, true), 0) << c.name;
        ASSERT_EQ(boxes.Count(), 1u) << c.name;
        EXPECT_EQ(boxes.Last().caption, "Borelux Import Error") << c.name;
        EXPECT_NE(boxes.Last().text.find("Line " + std::to_string(c.line) + " of " + file), std::string::npos)
            << c.name << ": " << boxes.Last().text;
        EXPECT_NE(boxes.Last().text.find(c.says), std::string::npos) << c.name << ": " << boxes.Last().text;
        EXPECT_NE(boxes.Last().text.find("Nothing has been imported."), std::string::npos) << c.name;
        EXPECT_EQ(Objects(), 0) << c.name;
    }
    // Checked once after all the cases: even repeated failures must not leave the run marked as
    // changed.
    EXPECT_FALSE(doc->IsDirty());
}

// Values the calculation would refuse are refused at import, with their line, as malformed ones are.
TEST_F(Borelux, ValuesTheCalculationRefusesAreRefusedWithTheirLine) {
    const std::string road = "T\n2 1\nR\nL /\n";
    const std::string wall = "T\n3 1\nW\n";
    struct Case {
        const char* name;
        std::string text;
        int line;
        const char* value;
    } cases[] = {
        {"road coordinate 1e20", road + "P1 1e20 2 3\nL /\n", 5, "1e20"},
        {"road elevation 1e38", road + "P1 1 2 1e38\nL /\n", 5, "1e38"},
        {"wall coordinate -2147483649", wall + "W1 -2147483649 0 10 0\nA /\n", 4, "-2147483649"},
        {"wall top 1e9 ft above its base", wall + "W1 0 0 1e9 0\nA /\n", 4, "1e9"},
        {"metric coordinate beyond 1e9 ft", "*Y\n" + road + "P1 4e8 0 0\nL /\n", 6, "4e8"},
        {"negative perturbation increment", wall + "W1 0 0 10 0 -2 1\nA /\n", 4, "-2"},
        {"receiver elevation 1e20", "T\n5 1\nR1 1 2 1e20\n", 3, "1e20"},
    };
    for (const Case& c : cases) {
        boxes.ClearRecord();
        const std::string path = Write(c.text);
        const std::string file = path.substr(path.find_last_of('/') + 1);
        EXPECT_EQ(Import(path, true), 0) << c.name;
        ASSERT_EQ(boxes.Count(), 1u) << c.name;
        EXPECT_EQ(boxes.Last().caption, "Borelux Import Error") << c.name;
        EXPECT_NE(boxes.Last().text.find("Line " + std::to_string(c.line) + " of " + file + " holds \"" +
                                         c.value + "\", a value beyond what the calculation can take"),
                  std::string::npos)
            << c.name << ": " << boxes.Last().text;
        EXPECT_NE(boxes.Last().text.find("Nothing has been imported."), std::string::npos) << c.name;
        EXPECT_EQ(Objects(), 0) << c.name;
    }
    // The largest values the calculation takes still come in.
    boxes.ClearRecord();
    // Exactly 1e9 in either direction is accepted for a coordinate, so the limit itself belongs to
    // the allowed range.
    EXPECT_EQ(Import(Write(road + "P1 -1e9 1e9 0\nP2 1 0 0\nL /\n")), 1);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(Borelux, ASiteComesInWithTrafficStructuresAndShielding) {
    FPreferences* p = doc->GetPreferences();
    // The run's counter is read before the import, since the imported points are numbered on from
    // it: the first gets this value + 1 and the fourth + 4.
    const int16 roadPointsBefore = p->roadwayPointCounter;
    p->Release();
    ASSERT_EQ(Import(Data("site.dat"), true), 1);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(doc->IsDirty()) << "the import is a change of the run to be saved";
    // One transaction is open again after the import, the same depth as after a failed one, so the
    // import closes just what it opened.
    EXPECT_EQ(db->TransactionDepth(), 1);

    const std::vector<FRoadway*> roads = All<FRoadway>(doc->Roadways());
    ASSERT_EQ(roads.size(), 2u);
    FRoadway* main = roads[0];
    EXPECT_EQ(main->name.str(), "MAIN STREET");
    EXPECT_FLOAT_EQ(main->width.value, 12.0f);
    EXPECT_EQ(main->vehiclesAffected, 0);
    FTrafficChoice* traffic = nullptr;
    ASSERT_EQ(main->trafficChoice.LoadTarget(traffic), PtOK);
    EXPECT_EQ(traffic->assigned, 1);
    std::vector<FVehicleFlowStruct*> flows = Members<FVehicleFlowStruct>(traffic->vehicles);
    // Two flows and not one per known vehicle type: types without a line in the file get no
    // record.
    ASSERT_EQ(flows.size(), 2u);
    EXPECT_EQ(flows[0]->vehicleType, kAutos);
    EXPECT_EQ(flows[0]->volume, 1000);
    EXPECT_FLOAT_EQ(flows[0]->volumeSpeed.value, 55.0f);
    EXPECT_EQ(flows[1]->vehicleType, kMediumTrucks);
    // Pairs with LoadTarget above; a target that was loaded has to be unloaded once its values
    // have been read.
    main->trafficChoice.UnloadTarget();

    const std::vector<FRoadPoint*> mainPoints = Members<FRoadPoint>(main->points);
    ASSERT_EQ(mainPoints.size(), 4u);
    EXPECT_EQ(mainPoints[0]->name.str(), "P 1");
    EXPECT_EQ(mainPoints[0]->pointNumber, roadPointsBefore + 1);
    EXPECT_EQ(mainPoints[3]->pointNumber, roadPointsBefore + 4);
    EXPECT_FLOAT_EQ(mainPoints[3]->x.value, 300.0f);
    for (FRoadPoint* point : mainPoints) {
        FTrafficChoice* copy = nullptr;
        ASSERT_EQ(point->trafficChoice.LoadTarget(copy), PtOK) << "every point has its own traffic";
        EXPECT_EQ(copy->assigned, 1);
        EXPECT_EQ(Members<FVehicleFlowStruct>(copy->vehicles).size(), 2u);
        point->trafficChoice.UnloadTarget();
    }
    // The points hold separate copies and not links to one shared choice, so changing the traffic
    // at one point leaves its neighbour alone.
    EXPECT_FALSE(mainPoints[0]->trafficChoice.SameTarget(mainPoints[1]->trafficChoice));

    const std::vector<FBarrier*> barriers = All<FBarrier>(doc->Barriers());
    ASSERT_EQ(barriers.size(), 2u);
    FBarrier* wall = barriers[0];
    EXPECT_EQ(wall->name.str(), "WALL ON STRUCTURE");
    EXPECT_FLOAT_EQ(wall->maxHeight.value, 99.0f);
    EXPECT_FLOAT_EQ(wall->defaultPerturbationIncrement.value, 2.0f);
    // The file has one perturbation count, and the import uses it both upwards and downwards.
    EXPECT_EQ(wall->defaultPerturbationsUp, 3);
    EXPECT_EQ(wall->defaultPerturbationsDown, 3);
    EXPECT_EQ(wall->defaultOnStructure, 1);
    const std::vector<FBarrierPoint*> wallPoints = Members<FBarrierPoint>(wall->points);
    ASSERT_EQ(wallPoints.size(), 2u);
    for (FBarrierPoint* point : wallPoints) {
        // Roadway 1 has 4 points, roadway 2 has 3: 3 + 2 segments.
        EXPECT_EQ(point->shieldedList.Count(), 5) << point->name.str();
        EXPECT_EQ(point->onStructure, 1);
        EXPECT_EQ(point->perturbationsUp, 3);
        EXPECT_FLOAT_EQ(point->perturbationIncrement.value, 2.0f);
    }
    EXPECT_FLOAT_EQ(wallPoints[1]->z.value, 1.0f);
    EXPECT_FLOAT_EQ(wallPoints[1]->height.value, 13.0f);
    const std::vector<FBarrierPoint*> bermPoints = Members<FBarrierPoint>(barriers[1]->points);
    ASSERT_EQ(bermPoints.size(), 2u);
    EXPECT_EQ(barriers[1]->defaultOnStructure, 0);
    // A barrier that is not on a structure shields no segments, so its list stays empty and its
    // flag 0.
    EXPECT_EQ(bermPoints[0]->shieldedList.Count(), 0);
    EXPECT_EQ(bermPoints[0]->onStructure, 0);
    EXPECT_FLOAT_EQ(bermPoints[0]->height.value, 8.0f);

    // Receivers: R1 shields from both roadways, R2 from the first only, all at 250 hundredths.
    ASSERT_EQ(Count(doc->Receivers()), 2);
    FReceiver* r1 = Receiver("R1");
    FReceiver* r2 = Receiver("R2");
    ASSERT_TRUE(r1 && r2);
    EXPECT_FLOAT_EQ(r1->heightAboveGround.value, 5.0f);
    ASSERT_NE(PointOf(r1), nullptr);
    EXPECT_FLOAT_EQ(PointOf(r1)->z.value, 5.0f);
    // Receiver points stay at 0 and take nothing from the roadway point counter.
    EXPECT_EQ(PointOf(r1)->pointNumber, 0);
    const std::vector<FRoadAdjustment*> a1 = Members<FRoadAdjustment>(r1->adjustments);
    EXPECT_EQ(a1.size(), 5u);
    for (FRoadAdjustment* a : a1)
        EXPECT_EQ(a->adjustment, 250);
    // R2 has a factor for the first roadway alone, and that roadway's 4 points make 3 segments.
    EXPECT_EQ(r2->adjustments.Count(), 3);
}

// The conversion to a whole number cuts off the fraction, so 2.9 becomes 2 where rounding would
// give 3. The roadway has two points, hence one segment and one adjustment.
TEST_F(Borelux, AFractionalShieldingFactorIsTruncatedToHundredths) {
    ASSERT_EQ(
        Import(Write("T\n2 1\nR\nL /\nP1 0 0 0\nP2 1 0 0\nL /\n5 1\nR1 0 9 5\n6 2\nX\n2.9\n7/\n"), true), 1);
    FReceiver* r = Receiver("R1");
    ASSERT_NE(r, nullptr);
    const std::vector<FRoadAdjustment*> a = Members<FRoadAdjustment>(r->adjustments);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0]->adjustment, 2);
}

// Receivers in one stack get one ground, 5 ft below the lowest of them, and differ in height
// alone. Ground and height add up to each one's elevation: 5 + 5 = 10, 5 + 15 = 20 and 5 + 25 =
// 30. LONE is in no stack, so its ground is 5 ft below itself: 35 + 5 = 40.
TEST_F(Borelux, StackedReceiversShareTheLowestGroundInBothUnitSystems) {
    ASSERT_EQ(Import(Data("english_stack.dat")), 1);
    struct Want {
        const char* name;
        float ground, height;
    };
    for (Want w : {Want{"R1", 5.0f, 5.0f}, {"R2", 5.0f, 15.0f}, {"R3", 5.0f, 25.0f}, {"LONE", 35.0f, 5.0f}}) {
        FReceiver* r = Receiver(w.name);
        ASSERT_NE(r, nullptr) << w.name;
        EXPECT_FLOAT_EQ(PointOf(r)->z.value, w.ground) << w.name;
        EXPECT_FLOAT_EQ(r->heightAboveGround.value, w.height) << w.name;
    }
}

TEST_F(Borelux, MetricStackedReceiversAreConvertedToFeet) {
    ASSERT_EQ(Import(Data("metric_stack.dat")), 1);
    struct Want {
        const char* name;
        double height;
    };
    // The lowest receiver is 5 ft above the ground whatever the file's units are. The others add
    // their distance in metres turned into feet: 10 m is 32.808 ft, giving 37.808, and 20 m is
    // 65.617 ft, giving 70.617.
    for (Want w : {Want{"R1", 5.0}, {"R2", 37.80839895}, {"R3", 70.6167979}}) {
        FReceiver* r = Receiver(w.name);
        ASSERT_NE(r, nullptr) << w.name;
        FPoint* point = PointOf(r);
        EXPECT_NEAR(point->z.value, 8.476 * 3.280839895, 1e-4) << w.name; // 27.81 ft
        EXPECT_NEAR(point->x.value, 100.0 * 3.280839895, 1e-3) << w.name;
        EXPECT_NEAR(r->heightAboveGround.value, w.height, 1e-4) << w.name;
    }
}

TEST_F(Borelux, MetricSpeedsAndIncrementsAreConverted) {
    // In metric files speeds are in km/h: 100 / 1.609344 = 62.137 mph. Wall W1 has its top at 3 m,
    // its base at 0 and an increment of 2 m, which become a height of 9.8425 ft and an increment
    // of 6.5617 ft.
    ASSERT_EQ(Import(Write("*Y\nT\n2 1\nR\nCARS 100 100\nL /\nP1 0 0 0\nP2 1 0 0\nL /\n3 1\nW\n"
                           "W1 0 5 3 0 2 1\nW2 1 5 3 0\nR /\n")),
              1);
    FRoadway* road = All<FRoadway>(doc->Roadways()).at(0);
    FTrafficChoice* traffic = nullptr;
    ASSERT_EQ(road->trafficChoice.LoadTarget(traffic), PtOK);
    EXPECT_NEAR(Members<FVehicleFlowStruct>(traffic->vehicles).at(0)->volumeSpeed.value, 62.137119, 1e-4);
    road->trafficChoice.UnloadTarget();
    FBarrier* wall = All<FBarrier>(doc->Barriers()).at(0);
    EXPECT_NEAR(wall->defaultPerturbationIncrement.value, 6.56168, 1e-4);
    // The 99 ft limit is not a value from the file, so it must not go through the metric
    // conversion.
    EXPECT_FLOAT_EQ(wall->maxHeight.value, 99.0f) << "set in feet";
    EXPECT_NEAR(Members<FBarrierPoint>(wall->points).at(0)->height.value, 9.84252, 1e-4);
}

TEST_F(Borelux, CancelWhileReadingLeavesTheRunAsItWas) {
    FPreferences* p = doc->GetPreferences();
    // Both counters are noted because a successful import moves numbering forward. After a cancel
    // they must be back at these values, or the next objects would skip numbers.
    const int16 receivers = p->receiverCounter, points = p->roadwayPointCounter;
    p->Release();
    // The cancel has to be arranged before Import, which runs to its end within the call.
    gauges.CancelAt(0);
    EXPECT_EQ(Import(Data("site.dat"), true), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "Borelux import aborted.");
    EXPECT_EQ(boxes.Last().caption, "User Break");
    EXPECT_EQ(Objects(), 0);
    p = doc->GetPreferences();
    EXPECT_EQ(p->receiverCounter, receivers);
    EXPECT_EQ(p->roadwayPointCounter, points);
    p->Release();
    EXPECT_FALSE(doc->IsDirty());
}

TEST_F(Borelux, TheGaugeTellsEachPass) {
    // Switched on before the import because the test also looks for the detail texts, which appear
    // below the main message.
    gauges.KeepDetails();
    ASSERT_EQ(Import(Data("site.dat"), true), 1);
    // One gauge serves the whole import, from reading to clean-up, so the user sees one window and
    // can cancel in it.
    ASSERT_EQ(gauges.gauges.size(), 1u);
    const FRecordedGauge& g = *gauges.gauges[0];
    EXPECT_EQ(g.caption, "Importing Borelux");
    EXPECT_FALSE(g.okEnabled);
    EXPECT_TRUE(g.cancelEnabled);
    // The whole list is compared, so the order counts as much as the wording. Roadways are built
    // and stored first, because barriers and receivers refer to their segments; the temporary
    // links are removed in the opposite order. The barrier and receiver building messages come
    // twice, as each kind has a second pass, for structures and for adjustment factors.
    const std::vector<std::string> want = {"File Opened...",
                                           "Reading roadways...",
                                           "Reading barriers...",
                                           "Reading receivers...",
                                           "Importing shielding factors...",
                                           "Adjusting receiver heights...",
                                           "Building Roadways Internally",
                                           "Building Barriers Internally",
                                           "Building Barriers Internally",
                                           "Building Receivers Internally",
                                           "Building Receivers Internally",
                                           "Committing Roadways to Database",
                                           "Committing Barriers to Database",
                                           "Committing Receivers to Database",
                                           "Saving to database...",
                                           "Creating graphic entities...",
                                           "Removing temporary links to receivers",
                                           "Removing temporary links to barriers",
                                           "Removing temporary links to roadways"};
    EXPECT_EQ(g.messages, want);
    EXPECT_NE(std::find(g.details.begin(), g.details.end(), " (putting barriers on structures)"),
              g.details.end());
    EXPECT_NE(std::find(g.details.begin(), g.details.end(), " (building receiver adjustment factors)"),
              g.details.end());
}

TEST_F(Borelux, TheFirstDatabaseFailureAbortsTheWholeImport) {
    // The run's database refuses to store barriers.
    ASSERT_TRUE(doc->Commit(true));
    // The run is committed and closed first, so that its file is complete on disk and no longer in
    // use when SQLite opens it directly.
    manager.DeleteDocument(doc);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((runs / "site/objects.dat").c_str(), &raw), SQLITE_OK);
    // The trigger is part of the database file, so it is still there when the run is opened again.
    // It refuses new rows of the barrier class alone. Roadways are stored before barriers, so the
    // failure comes when part of the import has already been written.
    const std::string trigger = "CREATE TRIGGER refuse BEFORE INSERT ON objects WHEN NEW.class = " +
                                std::to_string(FBarrier::classInfo.id) +
                                " BEGIN SELECT RAISE(ABORT, 'full'); END;";
    ASSERT_EQ(sqlite3_exec(raw, trigger.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    files.Answer(runs / "site/objects.dat");
    manager.CmFileOpen();
    // DeleteDocument ended the old document, so both doc and db have to be set again before the
    // fixture's helpers are used.
    doc = dynamic_cast<FVEPDocument*>(manager.GetCurrentDoc());
    ASSERT_NE(doc, nullptr);
    db = doc->GetDatabase();
    boxes.ClearRecord();

    EXPECT_EQ(Import(Data("site.dat"), true), 0);
    // The import stops at the first failure. If it went on, the second barrier would bring up a
    // further database error.
    ASSERT_EQ(boxes.Count(), 2u) << "one database error, then the import's own word";
    EXPECT_EQ(boxes.boxes[0].caption, "DB Error");
    EXPECT_NE(boxes.boxes[0].text.find("BOREMER"), std::string::npos) << boxes.boxes[0].text;
    EXPECT_EQ(boxes.boxes[1].caption, "Borelux Import Error");
    EXPECT_EQ(boxes.boxes[1].text,
              "The Borelux file could not be stored in the run. Nothing has been imported.");
    EXPECT_EQ(Objects(), 0) << "the roadways stored before the failure went with the transaction";
    // The import's own transaction was undone, while the one the run keeps open is still there for
    // later work.
    EXPECT_EQ(db->TransactionDepth(), 1);
    EXPECT_FALSE(doc->IsDirty());
}

TEST_F(Borelux, AFailedConstructionIsNotUsable) {
    // Closing the database before the reader is made causes its construction to fail. Import then
    // has to return 0 by itself, even for a caller that did not ask IsUsable first.
    ASSERT_EQ(db->CloseDatabase(), PtOK);
    boxes.ClearRecord();
    FBoreluxInput input(nullptr, *doc);
    EXPECT_FALSE(input.IsUsable());
    EXPECT_EQ(input.Import(Data("site.dat"), true), 0);
    EXPECT_TRUE(gauges.gauges.empty()) << "nothing was read";
}

// The stored levels of the imported file equal those of the same site built in code.
class CalculatedBorelux : public Borelux {
protected:
    // Both values are sound energies and not decibels; 10 * log10 turns them into levels.
    struct Levels {
        double withBarrier, noBarrier;
    };
    // Gives the energies of R50 and R200 in that order. A receiver that is missing or has no
    // results is left out, which would shift the next one forward, so callers have to check for
    // two entries before they compare by index.
    std::vector<Levels> Calculate() {
        doc->MarkChanged(true, true);
        // The run is committed before the calculation starts, so the imported or built objects are
        // stored by then.
        EXPECT_TRUE(doc->Commit(false));
        EXPECT_EQ(CalculateSoundLevels(nullptr, *doc), 0);
        std::vector<Levels> out;
        for (const char* name : {"R50", "R200"}) {
            FReceiver* r = doc->FindReceiverByName(name);
            EXPECT_NE(r, nullptr) << name;
            if (!r)
                continue;
            FReceiverResults* results = nullptr;
            // HasTarget comes first because a receiver that was not calculated has no results to
            // load.
            if (r->results.HasTarget() && r->results.LoadTarget(results) == PtOK && results) {
                EXPECT_EQ(results->invalid, 0) << name;
                out.push_back({results->withBarrierEnergy, results->noBarrierEnergy});
                r->results.UnloadTarget();
            }
            r->Release();
        }
        return out;
    }
    // Sets the height to the 5 ft that the import gives a receiver standing alone. Without this
    // the built run could differ from the imported one in height, and the exact comparison would
    // fail. Changing the loaded object is not enough; Store writes it to the run.
    void ReceiverAt(const char* name, float y) {
        AddReceiver(name, y);
        FReceiver* r = doc->FindReceiverByName(name);
        ASSERT_NE(r, nullptr);
        r->heightAboveGround.value = 5.0f;
        ASSERT_EQ(r->Store(3), PtOK);
        r->Release();
    }
};

TEST_F(CalculatedBorelux, GivesTheLevelsOfTheSameRunBuiltInCode) {
    ASSERT_EQ(Import(Data("calculated.dat")), 1);
    const std::vector<Levels> imported = Calculate();

    // The levels were copied out as plain numbers, so the imported run can go before the second
    // one is created.
    manager.DeleteDocument(doc);
    files.Answer(runs / "built");
    manager.CmFileNew();
    doc = dynamic_cast<FVEPDocument*>(manager.GetCurrentDoc());
    ASSERT_NE(doc, nullptr);
    db = doc->GetDatabase();
    // Road, wall and receivers have to describe the same site as calculated.dat. A change to that
    // file, or to what these helpers build, needs the matching change on the other side.
    AddStraightRoad(1000, 100);
    FBarrier* wall = AddWall(2.0f, 1, 1);
    ASSERT_NE(wall, nullptr);
    wall->Release();
    ReceiverAt("R50", 50.0f);
    ReceiverAt("R200", 200.0f);
    const std::vector<Levels> built = Calculate();

    ASSERT_EQ(imported.size(), 2u);
    ASSERT_EQ(built.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // Exact equality is meant: equal input goes through the same calculation, so even a small
        // difference shows that the import stored some value differently.
        EXPECT_EQ(imported[i].withBarrier, built[i].withBarrier) << i;
        EXPECT_EQ(imported[i].noBarrier, built[i].noBarrier) << i;
        EXPECT_LT(imported[i].withBarrier, imported[i].noBarrier) << "the wall shields receiver " << i;
    }
    // Two runs that were wrong in the same way would still agree, so one level is also checked for
    // a plausible size. An energy of 0 gives minus infinity here and fails the lower limit.
    const double near = 10.0 * std::log10(imported[0].noBarrier);
    EXPECT_GT(near, 55.0);
    EXPECT_LT(near, 85.0);
}

} // namespace
