// Calculate > Sound Levels on runs made through the run document and the factory.

#include "CALCSND/CALCSND.h"
#include "CALCSND/LOS.h"

#include "CALCSND/geometry/FReceiverResults.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/document/FPoetDocManager.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "RunFixture.h"
#include "platform/base/PrivateProfile.h"
#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Copy of one receiver's stored results that stays readable after Results unloads the record. The
// barrier and perturbed figures are energies, so tests pass them through Db before comparing
// decibels. With has still false, the zeros mean that the receiver was not found or holds no
// results, not that its level is zero.
struct Level {
    int16 invalid = 0;
    double withBarrier = 0.0, noBarrier = 0.0, unperturbed = 0.0;
    bool has = false;
    std::vector<std::vector<float>> perturbed;
};

// Energies combine by addition, so twice the energy reads 10 * log10(2) = 3.01 dB higher. An
// energy of zero gives minus infinity.
double Db(double energy) {
    return 10.0 * std::log10(energy);
}

// Tests add objects, call Save, calculate, and then read back with State and Results. Once a run
// has reached state 2, the next calculation asks before it discards the results, so a test queues
// an answer in boxes first.
class SoundRun : public RunFixture {
protected:
    // The probe is installed through a free function and does not belong to the fixture. Some
    // probes capture a test's local variables by reference, so one left in place would reach dead
    // variables in the next calculation.
    void TearDown() override { SetAttenuationProbe(nullptr); }

    FPreferences* Prefs() { return doc->GetPreferences(); }

    // The default ground is a field of the preferences object, so the change is stored before the
    // reference goes back. It reaches the committed run only with the next Save.
    void Ground(int16 type) {
        FPreferences* p = Prefs();
        p->groundTypeDefault = type;
        p->Store(3);
        p->Release();
    }
    void Road(int32 autos, int32 trucks) { AddStraightRoad(autos, trucks); }
    void Receiver(const char* name, float y) { AddReceiver(name, y); }
    // A 12-ft wall along y = 25 ft, wider than the roadway; with steps, it can be lowered and raised.
    void Wall(float step = 0.0f, int16 up = 0, int16 down = 0) {
        if (FBarrier* wall = AddWall(step, up, down))
            wall->Release();
    }
    // ASSERT_TRUE in a helper returns only from the helper. A failed commit marks the test as
    // failed, but the test body goes on.
    void Save() {
        doc->MarkChanged(true, true);
        ASSERT_TRUE(doc->Commit(false));
    }
    // The tests meet three values: 0 when no calculation has got past its input check, 1 after a
    // cancelled one and 2 after one that ran to its end.
    int16 State() {
        FPreferences* p = Prefs();
        const int16 s = p->resultsState;
        p->Release();
        return s;
    }
    // Everything is copied out while the results are loaded, then the results are unloaded and the
    // receiver released, so the caller holds no reference. An invalid receiver still comes back
    // with has set; callers must look at invalid as well.
    Level Results(const char* name) {
        Level out;
        FReceiver* r = doc->FindReceiverByName(name);
        EXPECT_NE(r, nullptr) << name;
        if (!r)
            return out;
        FReceiverResults* results = nullptr;
        // The order matters: only a receiver with a target is asked to load it, and results is
        // read only after the load reports PtOK.
        if (r->results.HasTarget() && r->results.LoadTarget(results) == PtOK && results) {
            out.has = true;
            FPerturbVectorResult* record = nullptr;
            // The first Get positions at the start with offset 0, and each later one moves on by 1
            // from the current record. Each record is put back once its levels are copied.
            for (int16 code = results->perturbResults.Get(record, 0, PtFromStart); code == PtOK;
                 code = results->perturbResults.Get(record, 1, PtFromCurrent)) {
                out.perturbed.push_back(record->levels);
                results->perturbResults.PutBack(record);
            }
            out.invalid = results->invalid;
            out.withBarrier = results->withBarrierEnergy;
            out.noBarrier = results->noBarrierEnergy;
            out.unperturbed = results->unperturbedEnergy;
            r->results.UnloadTarget();
        }
        r->Release();
        return out;
    }
    // Each distance is twice the one before, so neighbouring entries of Levels differ by exactly
    // one doubling. The order of creation also fixes the index that the attenuation probe
    // receives: R50 is 0 and R400 is 3.
    void FourReceivers() {
        Receiver("R50", 50.0f);
        Receiver("R100", 100.0f);
        Receiver("R200", 200.0f);
        Receiver("R400", 400.0f);
    }
    // The expectations do not stop the loop, so a bad receiver still adds an entry and the vector
    // keeps four values in order of distance.
    std::vector<double> Levels() {
        std::vector<double> out;
        for (const char* n : {"R50", "R100", "R200", "R400"}) {
            Level l = Results(n);
            EXPECT_TRUE(l.has) << n;
            EXPECT_EQ(l.invalid, 0) << n;
            EXPECT_GT(l.withBarrier, 0.0) << n;
            out.push_back(Db(l.withBarrier));
        }
        return out;
    }
};

} // namespace

// Runs one site twice, first on ground type 0 and then on type 4, and compares the drop per
// doubling of distance as well as the whole drop from 50 to 400 ft.
TEST_F(SoundRun, LevelsFallWithDistanceLikeALineSourceOverItsGround) {
    double span[2] = {0.0, 0.0};
    for (int16 ground : {int16(0), int16(4)}) {
        SCOPED_TRACE(ground);
        if (ground == 4) {
            // The second round recalculates the same run over lawn.
            boxes.Answer(IDYES);
        }
        // The roadway and receivers are added in the first round only. Adding them again would
        // double the traffic and duplicate the receiver names.
        if (ground == 0) {
            Road(1000, 100);
            FourReceivers();
        }
        Ground(ground);
        Save();
        EXPECT_EQ(CalculateSoundLevels(nullptr, *doc), 0);
        EXPECT_EQ(State(), 2);
        const std::vector<double> L = Levels();
        for (std::size_t i = 1; i < L.size(); ++i) {
            const double drop = L[i - 1] - L[i];
            // A long line source loses 10 * log10(2), about 3 dB, per doubling of distance. The
            // tolerance of 1 dB leaves room for the finite length of the roadway and for ground
            // effects.
            if (ground == 0) {
                EXPECT_NEAR(drop, 3.0, 1.0) << "hard ground, doubling " << i;
            } else {
                // Ground absorption adds to the spreading loss, most at the nearest doubling.
                EXPECT_GT(drop, 4.0) << "soft ground, doubling " << i;
                EXPECT_LT(drop, 10.0) << "soft ground, doubling " << i;
            }
        }
        // Three doublings lie between 50 and 400 ft, so spreading alone makes this span about 9
        // dB. The soft-ground span must exceed the hard-ground one by more than 5 dB.
        span[ground == 0 ? 0 : 1] = L.front() - L.back();
        for (const char* n : {"R50", "R400"}) {
            // The comparison is exact on purpose: without a barrier the three energies must come
            // from the same single combination, not from separate sums that merely agree closely.
            const Level l = Results(n);
            EXPECT_EQ(l.withBarrier, l.noBarrier) << "no barrier: one combination";
            EXPECT_EQ(l.withBarrier, l.unperturbed);
        }
    }
    EXPECT_GT(span[1], span[0] + 5.0) << "lawn takes more from 50 to 400 ft than hard ground";
}

TEST_F(SoundRun, DoublingEveryVolumeAddsThreeDecibels) {
    Road(1000, 100);
    Receiver("R100", 100.0f);
    Save();
    CalculateSoundLevels(nullptr, *doc);
    const double single = Db(Results("R100").withBarrier);

    // The first calculation left state 2, so the answer has to be queued before the second call
    // asks its question.
    boxes.Answer(IDYES);
    Road(1000, 100); // a second, identical roadway on the same line doubles every volume
    Save();
    CalculateSoundLevels(nullptr, *doc);
    // Twice the energy is 3.01 dB, which lies well within 0.05 of the expected 3.0.
    EXPECT_NEAR(Db(Results("R100").withBarrier) - single, 3.0, 0.05);
}

TEST_F(SoundRun, ABarrierLowersTheLevelsBehindIt) {
    Road(1000, 100);
    Receiver("R100", 100.0f);
    Save();
    CalculateSoundLevels(nullptr, *doc);
    const double open = Db(Results("R100").withBarrier);
    // The same run is calculated again with the wall added, so the wall is the only difference
    // between open and shielded.
    boxes.Answer(IDYES);
    Wall();
    Save();
    CalculateSoundLevels(nullptr, *doc);
    const Level l = Results("R100");
    ASSERT_TRUE(l.has);
    EXPECT_EQ(l.invalid, 0);
    const double shielded = Db(l.withBarrier);
    EXPECT_GT(open - shielded, 3.0) << "a 12-ft wall 25 ft from the road";
    EXPECT_LT(open - shielded, 25.0);
}

TEST_F(SoundRun, AFloatingPointFaultInvalidatesOnlyItsReceiver) {
    Road(1000, 100);
    FourReceivers();
    Save();
    // The probe gets the receiver's index counted from 0, so 1 is R100. It raises a real
    // floating-point exception flag, which the calculation has to pin on that receiver alone.
    SetAttenuationProbe([](int receiver) {
        if (receiver == 1)
            std::feraiseexcept(FE_DIVBYZERO);
    });
    CalculateSoundLevels(nullptr, *doc);
    // The run had no earlier results, so no question comes up and the only box is the report.
    ASSERT_EQ(boxes.Count(), 1u);
    // The count, then the receiver and what the trap named.
    EXPECT_EQ(boxes.Last().text, "Floating Point Exceptions during calculation:\n 1 receiver invalidated.\n"
                                 " R100: Floating Point: Division by zero");
    EXPECT_EQ(boxes.Last().caption, "Calculate Sound");
    EXPECT_EQ(Results("R100").invalid, 1);
    EXPECT_TRUE(Results("R100").has) << "an invalid receiver is stored too";
    for (const char* n : {"R50", "R200", "R400"}) {
        EXPECT_EQ(Results(n).invalid, 0) << n;
        EXPECT_GT(Results(n).withBarrier, 0.0) << n;
    }
    EXPECT_EQ(State(), 2);

    // Three faulty receivers take the plural.
    boxes.Answer(IDYES);
    // Indexes 1 to 3 fault, which leaves R50 valid. This time the question about the old results
    // is shown as well, so the test reads the last box, which is the report.
    SetAttenuationProbe([](int receiver) {
        if (receiver > 0)
            std::feraiseexcept(FE_OVERFLOW);
    });
    CalculateSoundLevels(nullptr, *doc);
    EXPECT_EQ(boxes.Last().text, "Floating Point Exceptions during calculation:\n 3 receivers invalidated.\n"
                                 " R100: Floating Point: Numeric overflow\n"
                                 " R200: Floating Point: Numeric overflow\n"
                                 " R400: Floating Point: Numeric overflow");
}

TEST_F(SoundRun, ASecondCalculationWhileOneRunsIsRefused) {
    Road(1000, 100);
    Receiver("R100", 100.0f);
    Save();
    // Counts the probe calls so that only the first one tries to start a second calculation. If
    // that call were not refused, its own probe calls would find the count above zero and would
    // not nest any deeper.
    int inner = 0;
    bool busyInside = false;
    SetAttenuationProbe([&](int) {
        busyInside = SoundCalculationBusy();
        if (inner++ == 0) {
            // The refused call also returns 0, so the return value does not tell a refusal from a
            // finished run. The absence of boxes and the state of 2 afterwards show that the outer
            // run went on undisturbed.
            EXPECT_EQ(CalculateSoundLevels(nullptr, *doc), 0);
        }
    });
    CalculateSoundLevels(nullptr, *doc);
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(SoundCalculationBusy());
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(boxes.Count(), 0u) << "the refused call shows nothing";
    EXPECT_TRUE(Results("R100").has);
}

TEST_F(SoundRun, CancelKeepsTheRunConsistentAndALaterCalculationResumes) {
    Road(1000, 100);
    FourReceivers();
    Save();
    gauges.CancelAt(2); // while the third receiver is calculated
    CalculateSoundLevels(nullptr, *doc);
    // State 1 marks a partly calculated run: receivers finished before the cancel keep their
    // results, and the one in progress is dropped whole.
    EXPECT_EQ(State(), 1);
    EXPECT_TRUE(Results("R50").has);
    EXPECT_TRUE(Results("R100").has);
    EXPECT_FALSE(Results("R200").has) << "the cancelled receiver's results are discarded";
    EXPECT_FALSE(Results("R400").has);
    const double kept = Results("R50").withBarrier;

    // Takes the cancel away so that the second call can run to its end. No answer is queued,
    // because state 1 resumes without asking.
    gauges.CancelAt(-1);
    CalculateSoundLevels(nullptr, *doc);
    EXPECT_EQ(boxes.Count(), 0u) << "state 1: no question";
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(Results("R50").withBarrier, kept) << "done receivers are skipped";
    EXPECT_TRUE(Results("R400").has);
}

TEST_F(SoundRun, ValidResultsAreKeptWhenTheUserDeclinesToDiscardThem) {
    Road(1000, 100);
    Receiver("R100", 100.0f);
    Save();
    CalculateSoundLevels(nullptr, *doc);
    const double before = Results("R100").withBarrier;
    // Declining must leave both the state and the stored energy exactly as they were, hence the
    // comparison without a tolerance below.
    boxes.Answer(IDNO);
    CalculateSoundLevels(nullptr, *doc);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "Current results are valid.\nDiscard and recalculate?");
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(Results("R100").withBarrier, before);
}

TEST_F(SoundRun, APerturbableBarrierStoresItsNoiseReductionAndEveryHeight) {
    Road(1000, 100);
    Receiver("R100", 100.0f);
    // One step of 2 ft each way gives four choices: 0 is the wall removed, 1 is 10 ft, 2 is its
    // own 12 ft and 3 is 14 ft.
    Wall(2.0f, 1, 1);
    Save();
    CalculateSoundLevels(nullptr, *doc);
    const Level l = Results("R100");
    ASSERT_TRUE(l.has);
    EXPECT_EQ(l.invalid, 0);
    // Both energies come from the same calculation, so the reduction needs no second run without
    // the wall.
    const double reduction = Db(l.noBarrier) - Db(l.withBarrier);
    EXPECT_GT(reduction, 3.0) << "the noise reduction of the wall at its own height";
    EXPECT_LT(reduction, 25.0);
    ASSERT_EQ(l.perturbed.size(), 1u) << "one record for the one perturbable segment";
    const std::vector<float>& levels = l.perturbed[0];
    ASSERT_EQ(levels.size(), 4u) << "removed, lowered, own height, raised";
    // The choices at either side of the comparison must agree with the receiver's main energies:
    // choice 0 with the level without the barrier, and choice 2 with the level at the wall's own
    // height. The vector holds floats, so the match is made in decibels with a tolerance.
    EXPECT_NEAR(Db(levels[0]), Db(l.noBarrier), 1e-3);
    EXPECT_NEAR(Db(levels[2]), Db(l.withBarrier), 1e-3);
    EXPECT_GT(levels[0], levels[1]);
    EXPECT_GT(levels[1], levels[2]);
    EXPECT_GT(levels[2], levels[3]) << "a higher wall lowers the level further";
}

// A 12-ft wall at 25 ft perturbed by 2 ft, 4 steps down and 4 up, over the ground of the parameter: each
// stored perturbed level, and the level without the wall, is the level of a plain run in which the wall
// has that height or is not there at all.
class PerturbedHeights : public SoundRun, public ::testing::WithParamInterface<int16> {
protected:
    // Gives every point of the wall one height and perturbation settings.
    void SetWall(float height, float step, int16 up, int16 down) {
        // Tests pass a step of 0 and no steps up or down, which turns the wall into a plain one of
        // the given height. Each point is stored, because the height belongs to the points and not
        // to the barrier object.
        FPoint* p = nullptr;
        for (int16 c = wall->GetFirstPoint(p); c == PtOK; c = wall->GetNextPoint(p)) {
            auto* b = static_cast<FBarrierPoint*>(p);
            b->height.value = height;
            b->perturbationIncrement.value = step;
            b->perturbationsUp = up;
            b->perturbationsDown = down;
            ASSERT_EQ(b->Store(3), PtOK);
            wall->ReleasePoint(p);
        }
    }
    // The points are collected first because they can only be walked through the barrier. They
    // stay referenced while the barrier and then each point is deleted, and are released last.
    // Clearing wall keeps TearDown from releasing it a second time.
    void RemoveWall() {
        std::vector<FPoint*> points;
        FPoint* p = nullptr;
        for (int16 c = wall->GetFirstPoint(p); c == PtOK; c = wall->GetNextPoint(p))
            points.push_back(p);
        ASSERT_EQ(wall->Delete(), PtOK);
        for (FPoint* point : points) {
            ASSERT_EQ(point->Delete(), PtOK);
            wall->ReleasePoint(point);
        }
        wall->Release();
        wall = nullptr;
    }
    // The level with the barrier at its own height at each receiver, after a recalculation.
    std::vector<double> Recalculate() {
        // Saving comes first so that the calculation sees the changed wall. One answer is queued
        // per call, since the earlier calculation has left results to discard.
        Save();
        boxes.Answer(IDYES);
        CalculateSoundLevels(nullptr, *doc);
        std::vector<double> out;
        for (const char* n : kNames) {
            const Level l = Results(n);
            EXPECT_TRUE(l.has && l.invalid == 0) << n;
            out.push_back(Db(l.withBarrier));
        }
        return out;
    }
    // The test holds its own reference to the wall for as long as it changes heights. After
    // RemoveWall the pointer is null and there is nothing left to release.
    void TearDown() override {
        if (wall)
            wall->Release();
        SoundRun::TearDown();
    }
    static constexpr const char* kNames[2] = {"R100", "R250"};
    FBarrier* wall = nullptr;
};

TEST_P(PerturbedHeights, EveryStoredHeightReadsAsAPlainRunWithTheWallAtThatHeight) {
    Ground(GetParam());
    Road(1000, 100);
    Receiver("R100", 100.0f);
    Receiver("R250", 250.0f);
    wall = AddWall(2.0f, 4, 4);
    ASSERT_NE(wall, nullptr);
    Save();
    CalculateSoundLevels(nullptr, *doc);
    // All stored choices are copied before the loop, because every plain run replaces the
    // receivers' results with ones for a wall that has no perturbations.
    std::vector<Level> perturbed;
    for (const char* n : kNames) {
        perturbed.push_back(Results(n));
        ASSERT_TRUE(perturbed.back().has) << n;
        ASSERT_EQ(perturbed.back().perturbed.size(), 1u) << n;
        ASSERT_EQ(perturbed.back().perturbed[0].size(), 10u) << n << ": removed, 4 lower, own, 4 higher";
    }
    // Choice c > 0 stands the wall at 12 + 2 (c - 5) ft.
    for (int c = 1; c < 10; ++c) {
        // Choice 1 gives 12 + 2 * (1 - 5) = 4 ft, choice 5 the wall's own 12 ft and choice 9 gives
        // 20 ft.
        SetWall(12.0f + 2.0f * float(c - 5), 0.0f, 0, 0);
        const std::vector<double> plain = Recalculate();
        for (std::size_t r = 0; r < plain.size(); ++r)
            EXPECT_NEAR(Db(perturbed[r].perturbed[0][std::size_t(c)]), plain[r], 1e-4)
                << kNames[r] << ", wall at " << 12 + 2 * (c - 5) << " ft";
    }
    // Choice 0 has no height to set, so it is checked against a run from which the barrier has
    // really been deleted. The receiver's no-barrier energy must match that run too.
    RemoveWall();
    const std::vector<double> open = Recalculate();
    for (std::size_t r = 0; r < open.size(); ++r) {
        EXPECT_NEAR(Db(perturbed[r].perturbed[0][0]), open[r], 1e-4) << kNames[r] << ", wall removed";
        EXPECT_NEAR(Db(perturbed[r].noBarrier), open[r], 1e-4) << kNames[r] << ", no-barrier energy";
    }
}

// The name function knows two grounds only. Another value in the list would also be named Lawn,
// and test names within a suite must be unique.
INSTANTIATE_TEST_SUITE_P(Grounds, PerturbedHeights, ::testing::Values(int16(0), int16(4)),
                         [](const auto& info) { return info.param == 0 ? "HardGround" : "Lawn"; });

// Nothing is removed before the check passes, so a refused run keeps the state it had.
TEST_F(SoundRun, AFailedInputCheckStopsWithItsMessageAndKeepsTheOldState) {
    // Writing 0 switches the input check on for this test. It has to happen before the calculation
    // reads the setting.
    WritePrivateProfileString("Diagnostics", "skipInputCheck", "0", "qar.ini");
    Road(1000, 100);
    Receiver("R1", 1.0f); // on the roadway
    Save();
    CalculateSoundLevels(nullptr, *doc);
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, "Error(s) found in input data\nFix error(s) and try again");
    EXPECT_EQ(boxes.Last().caption, "Calculate Sound");
    // State 0 and no results show that the refusal came before anything was calculated or stored.
    EXPECT_EQ(State(), 0);
    EXPECT_FALSE(Results("R1").has);
}

TEST_F(SoundRun, TheInputCheckRunsUnlessSkippedAndAPassingRunIsCalculated) {
    WritePrivateProfileString("Diagnostics", "skipInputCheck", "0", "qar.ini");
    Road(1000, 100);
    Receiver("R100", 100.0f);
    Save();
    CalculateSoundLevels(nullptr, *doc);
    EXPECT_EQ(State(), 2);
    EXPECT_TRUE(Results("R100").has);
}

TEST_F(SoundRun, DiagnosticFilesAreWrittenWhenSwitchedOn) {
    const std::string dir = runs / "diag";
    std::filesystem::create_directories(dir);
    const std::filesystem::path old = std::filesystem::current_path();
    // The diagnostic files are written under relative names, so the test moves into a directory of
    // its own and returns to the old one before reading them back by full path.
    std::filesystem::current_path(dir);
    Road(1000, 100);
    Receiver("R100", 100.0f);
    Save();
    CalculateSoundLevels(nullptr, *doc);
    EXPECT_FALSE(std::filesystem::exists("emit.csv")) << "off by default";
    EXPECT_FALSE(std::filesystem::exists("vertdbg.txt"));

    for (const char* key : {"horizontal", "vertical", "emission"})
        WritePrivateProfileString("Diagnostics", key, "1", "qar.ini");
    // The first calculation has already reached state 2, so the one that writes the files needs a
    // yes.
    boxes.Answer(IDYES);
    CalculateSoundLevels(nullptr, *doc);
    std::filesystem::current_path(old);

    std::ifstream emit(dir + "/emit.csv");
    std::string line;
    int receivers = 0, subdivisions = 0, matrices = 0;
    while (std::getline(emit, line)) {
        // rfind with position 0 can match only at the start of the line, so comparing it with 0 is
        // a prefix test. The result counts as 1 or 0 in the sum.
        receivers += line.rfind("\"Receiver:\",0,100,0,\"R100\"", 0) == 0;
        subdivisions += line.rfind("\"Subdivision ", 0) == 0;
        matrices += line.rfind("\"Attenuation Matrix\"", 0) == 0;
    }
    EXPECT_EQ(receivers, 2) << "one row per energy-list entry: the roadway has two segments";
    EXPECT_GT(subdivisions, 0);
    EXPECT_EQ(matrices, subdivisions) << "no barrier: one combination per elemental";
    std::ifstream vert(dir + "/vertdbg.txt");
    std::stringstream trace;
    trace << vert.rdbuf();
    EXPECT_NE(trace.str().find("CalcAttenuations() Results"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir + "/horzdbg.txt"));
}

// Lines of sight of a design with the 12-ft wall along y = 25 (x from -2500 to 2500) between the roadway
// and its receivers.
class LineOfSight : public SoundRun {
protected:
    // Builds the run and a design that refers to its wall and both receivers. Saving the run is
    // not needed here, but the design must be assigned to the database before it can be stored.
    void MakeDesign() {
        Road(1000, 100);
        Wall();
        Receiver("R100", 100.0f);
        Receiver("Far", 1000.0f); // beyond the distance limit of every roadway
        // The run has one wall, so index 0 is that wall. The reference is kept for SetHeight and
        // given back in TearDown.
        barrier = dynamic_cast<FBarrier*>(doc->GetObjectAt(doc->Barriers(), 0));
        ASSERT_NE(barrier, nullptr);
        design = new FBarrierDesign;
        ASSERT_EQ(design->AssignToDatabase(db), PtOK);
        auto* wrapper = new FBarrierWrapper(barrier);
        ASSERT_EQ(design->wrappers.Append(wrapper), PtOK);
        wrapper->Release();
        for (const char* name : {"R100", "Far"}) {
            FReceiver* r = doc->FindReceiverByName(name);
            ASSERT_EQ(design->receivers.Append(r), PtOK);
            r->Release();
        }
        ASSERT_EQ(design->Store(3), PtOK);
    }
    void TearDown() override {
        if (design)
            design->Release();
        if (barrier)
            barrier->Release();
        SoundRun::TearDown();
    }
    // Each line is put back as soon as it is listed, so the pointers are borrowed from the design.
    // Fetch the list again after CalculateLineOfSight, which replaces the lines.
    std::vector<FLosLine*> Lines() {
        std::vector<FLosLine*> out;
        FLosLine* line = nullptr;
        for (int16 c = design->losLines.Get(line, 0, PtFromStart); c == PtOK;
             c = design->losLines.Get(line, 1, PtFromCurrent)) {
            out.push_back(line);
            design->losLines.PutBack(line);
        }
        return out;
    }
    // Choice 0 stands for the removed wall, as in the stored perturbation levels. The change is
    // made on the loaded object without a Store.
    void SetChoice(int16 choice) {
        FBarrierWrapper* w = nullptr;
        ASSERT_EQ(design->wrappers.Get(w, 0, PtFromStart), PtOK);
        FPerturb* p = nullptr;
        ASSERT_EQ(w->perturbations.Get(p, 0, PtFromStart), PtOK);
        p->choice = choice;
        w->perturbations.PutBack(p);
        design->wrappers.PutBack(w);
    }
    // Changes the loaded points only. UpdateLineOfSightStatus sees the new height without a Store;
    // a test that needs it in the database stores the points itself.
    void SetHeight(float h) {
        FPoint* p = nullptr;
        for (int16 c = barrier->GetFirstPoint(p); c == PtOK; c = barrier->GetNextPoint(p)) {
            static_cast<FBarrierPoint*>(p)->height.value = h;
            barrier->ReleasePoint(p);
        }
    }
    FBarrier* barrier = nullptr;
    FBarrierDesign* design = nullptr;
};

TEST_F(LineOfSight, TheWallCrossesTheSightLinesToTheRoadwayAndBlocksThemAtItsHeight) {
    MakeDesign();
    CalculateLineOfSight(nullptr, *design, *doc);
    EXPECT_EQ(design->losSubsourceHeight, 11.48f);
    EXPECT_EQ(design->roadways.Count(), 1);
    std::vector<FLosLine*> lines = Lines();
    // The wall runs past the roadway clipped to 492.13 ft around the receiver: the sight lines to the
    // ends of the two clipped segments pass the wall, the shared middle point once.
    ASSERT_EQ(lines.size(), 3u);
    // The clipped roadway ends where it is 492.13 ft from R100, which stands 100 ft off:
    // sqrt(492.13^2 - 100^2) is about 481.86 ft to either side. Receiver Far lies beyond that
    // distance and adds no line.
    EXPECT_NEAR(lines[0]->endPoint.x.value, -std::sqrt(492.13 * 492.13 - 100.0 * 100.0), 0.05);
    for (FLosLine* line : lines) {
        // CalculateLineOfSight only places the lines. Their status stays unevaluated until
        // UpdateLineOfSightStatus compares them with the wall.
        EXPECT_EQ(line->status, kLosNotEvaluated);
        EXPECT_NEAR(line->startPoint.y.value, 25.0, 1e-3);
        EXPECT_NEAR(line->endPoint.y.value, 0.0, 1e-3);
        EXPECT_NEAR(line->endPoint.z.value, 11.48, 1e-4) << "roadway at 0 ft raised by the subsource height";
        // A quarter of the way from the wall to the receiver: 11.48 + 0.25 * (4.92 - 11.48).
        EXPECT_NEAR(line->startPoint.z.value, 9.84, 1e-3);
    }
    ASSERT_EQ(UpdateLineOfSightStatus(*design, nullptr), PtOK);
    for (FLosLine* line : Lines())
        EXPECT_EQ(line->status, kLosBlocked) << "a 12-ft top above a 9.84-ft sight line";

    // A top at 8 ft lies below the sight line at 9.84 ft, so the same lines turn clear without
    // being calculated again.
    SetHeight(8.0f);
    ASSERT_EQ(UpdateLineOfSightStatus(*design, nullptr), PtOK);
    for (FLosLine* line : Lines())
        EXPECT_EQ(line->status, kLosClear);

    // The blocking height is restored first, so that only the removed choice can explain the clear
    // status.
    SetHeight(12.0f);
    SetChoice(0); // removed
    ASSERT_EQ(UpdateLineOfSightStatus(*design, nullptr), PtOK);
    for (FLosLine* line : Lines())
        EXPECT_EQ(line->status, kLosClear);

    // A second run replaces the lines.
    CalculateLineOfSight(nullptr, *design, *doc);
    EXPECT_EQ(Lines().size(), 3u);
    EXPECT_EQ(design->roadways.Count(), 1);
}

// A wall height the input check refuses: the sight lines of before stay and one box says what is wrong.
TEST_F(LineOfSight, ValuesTheCalculationRefusesStopItBeforeTheOldLinesGo) {
    MakeDesign();
    CalculateLineOfSight(nullptr, *design, *doc);
    ASSERT_EQ(Lines().size(), 3u);
    // The height is also stored on every point here, so that the check finds it in the run's own
    // data.
    SetHeight(-12.0f);
    FPoint* p = nullptr;
    for (int16 c = barrier->GetFirstPoint(p); c == PtOK; c = barrier->GetNextPoint(p)) {
        ASSERT_EQ(p->Store(3), PtOK);
        barrier->ReleasePoint(p);
    }
    // Drops earlier boxes from the record, so the count of one covers the refused call alone.
    boxes.ClearRecord();
    CalculateLineOfSight(nullptr, *design, *doc);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, "Line of Sight");
    EXPECT_NE(boxes.Last().text.find("the height of Barrier 'Barrier1' point 1 is -12"), std::string::npos)
        << boxes.Last().text;
    EXPECT_EQ(Lines().size(), 3u);
}

// With the ground at 10 ft and a height of 5 ft the top is at 15 ft. A line at 9 ft passes below
// ground, one at 14 ft is blocked and one at 15.5 ft is clear. The first argument is the segment's
// choice, where 0 means removed, and the second points to the next segment's choice or is null.
TEST(LosStatus, BelowGroundAndDegenerateSegments) {
    FBarrierPoint b1, b2;
    b1.x.value = 0.0f;
    b2.x.value = 100.0f;
    b1.z.value = b2.z.value = 10.0f;
    b1.height.value = b2.height.value = 5.0f;
    FLosLine line;
    line.startPoint.x.value = 50.0f;
    line.startPoint.z.value = 9.0f;
    EXPECT_EQ(LosStatusAtSegment(1, nullptr, b1, b2, line), kLosBelowGround);
    line.startPoint.z.value = 14.0f;
    EXPECT_EQ(LosStatusAtSegment(1, nullptr, b1, b2, line), kLosBlocked);
    line.startPoint.z.value = 15.5f;
    EXPECT_EQ(LosStatusAtSegment(1, nullptr, b1, b2, line), kLosClear);
    EXPECT_EQ(LosStatusAtSegment(0, nullptr, b1, b2, line), kLosClear);
    // Passing the same point twice gives a segment without length, on which no crossing can be
    // placed, so the status stays unevaluated.
    EXPECT_EQ(LosStatusAtSegment(1, nullptr, b1, b1, line), kLosNotEvaluated) << "zero plan length";
    // At the far end point a standing next segment decides even when this one is removed.
    line.startPoint.x.value = 100.0f;
    line.startPoint.z.value = 14.0f;
    // At x = 100 the line meets the point that both segments share. The next segment's choice is
    // passed by pointer, and with both segments removed nothing blocks the line.
    const int16 standing = 1;
    EXPECT_EQ(LosStatusAtSegment(0, &standing, b1, b2, line), kLosBlocked);
    const int16 removed = 0;
    EXPECT_EQ(LosStatusAtSegment(0, &removed, b1, b2, line), kLosClear);
}

TEST_F(SoundRun, ProgressTextsAndTheNotificationOfANormalEnd) {
    gauges.KeepDetails();
    Road(1000, 100);
    Receiver("R100", 100.0f);
    Save();
    RunFixtureView* view = View();
    // Forgets the notifications caused by building and saving the run, so the final count covers
    // the calculation alone.
    view->codes.clear();
    CalculateSoundLevels(nullptr, *doc);
    ASSERT_EQ(gauges.gauges.size(), 1u);
    const FRecordedGauge& g = *gauges.gauges[0];
    EXPECT_EQ(g.caption, "Calculate Sound Levels");
    EXPECT_TRUE(g.destroyed);
    auto has = [](const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    // The step is announced even though the fixture skips the check; the detail text then says
    // that it is disabled.
    EXPECT_TRUE(has(g.messages, "Performing Input Check")) << "the check is switched off";
    EXPECT_TRUE(has(g.details, "<currently disabled>"));
    EXPECT_TRUE(has(g.messages, "Preparing for calculation"));
    EXPECT_TRUE(has(g.messages, "calculating at receivers..."));
    EXPECT_TRUE(has(g.messages, "Calculating R100 ..."));
    EXPECT_TRUE(has(g.details, "Building energy list"));
    EXPECT_EQ(g.detailCount, g.details.size());
    EXPECT_EQ(g.lastDetail, g.details.back());
    EXPECT_EQ(std::count(view->codes.begin(), view->codes.end(), vnSoundLevelsCalculated), 1);
}

TEST_F(SoundRun, TheOldStateDecidesWhetherOldResultsAreRemoved) {
    Road(1000, 100);
    FourReceivers();
    Save();
    CalculateSoundLevels(nullptr, *doc);
    ASSERT_EQ(State(), 2);
    // State 0 with every receiver holding results: all are removed without a question.
    FPreferences* p = Prefs();
    // Sets the state back by hand while the receivers keep their results, which makes the stored
    // state disagree with them.
    p->resultsState = 0;
    p->Store(3);
    p->Release();
    Save();
    FReceiver* r = doc->FindReceiverByName("R50");
    // The identity of the results object is compared, because recalculating an unchanged run would
    // give the same levels and prove nothing. The receiver is released before the calculation and
    // looked up again afterwards.
    const PtObjectId before = r->results.TargetId();
    r->Release();
    CalculateSoundLevels(nullptr, *doc);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(State(), 2);
    r = doc->FindReceiverByName("R50");
    EXPECT_NE(r->results.TargetId(), before) << "calculated again";
    EXPECT_TRUE(r->results.HasTarget());
    r->Release();
}
