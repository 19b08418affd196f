/*
 * Checks the emission arithmetic from the bottom up: table rows first, then the level and spectrum
 * formulas that use them, then the energies of whole traffic flows, and apart from these the
 * geometry factor of a segment. A vehicle's rows are looked up once and passed on to the level,
 * band and sub-source functions. User-defined vehicles live in slots shared by the whole program,
 * which have to be loaded before their types can be looked up. Tests that depend on those slots
 * therefore run in a fixture that resets them before and after.
 */
#include "CALCSND/EMIT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Expected values below were computed by tests/data/calcsnd/emission_reference.py, which writes out the
// model's formulas and tables on its own in plain double-precision Python (10^x with the power operator,
// not the program's exponential form), independently of the code under test.

namespace {

// The tolerance scales with the expected value, as the energies here run from hundreds to tens of
// millions: 4.786925e+06 at 1e-6 allows a difference of about 4.8. An expected value of 0 leaves
// no tolerance at all, so zeros are compared with EXPECT_EQ instead.
void ExpectRelativeNear(double expected, double actual, double relative) {
    EXPECT_NEAR(expected, actual, std::fabs(expected) * relative)
        << "expected " << expected << ", got " << actual;
}

// Fills the hourly volume and its speed only. The percentage, Ldn and Lden columns keep their
// defaults, so a flow made here suits ndLAeq1hVolumes and no other descriptor.
FVehicleFlowValues Flow(int16 type, int32 volume, float speed) {
    FVehicleFlowValues flow;
    flow.vehicleType = type;
    flow.volume = volume;
    flow.volumeSpeed = speed;
    return flow;
}

// The slots outlive a test. Resetting them on both sides keeps a definition left by one test from
// changing another's energies, whatever order the tests run in.
class UserVehicles : public ::testing::Test {
protected:
    void SetUp() override { ResetUserDefinedVehicleSlots(); }
    void TearDown() override { ResetUserDefinedVehicleSlots(); }
};

} // namespace

TEST(EmissionTables, VehicleTypeCodes) {
    // The loop goes one step below the lowest code and two above the highest user code, so both
    // edges of both ranges are crossed: 4 is standard, 5 is user, and -1, 9 and 10 are neither.
    for (int16 t = -1; t <= 10; ++t) {
        EXPECT_EQ(IsStandardVehicleType(t), t >= 0 && t <= 4) << t;
        EXPECT_EQ(IsUserVehicleType(t), t >= 5 && t <= 8) << t;
    }
}

TEST(EmissionTables, EntriesThatDifferFromTheirNeighbours) {
    // Buses on Average pavement: full-throttle B differs from cruise B in the last digit.
    EXPECT_EQ(38.006238, StandardEmissionCoefficients(vtBuses, pavAverage, emCruise)->B);
    // The table values are compared exactly, since the difference of 0.000001 from the cruise row
    // would vanish in any ordinary tolerance.
    EXPECT_EQ(38.006239, StandardEmissionCoefficients(vtBuses, pavAverage, emFullThrottle)->B);
    // Heavy trucks' full-throttle spectrum on DGAC, OGAC and PCC differs from Average's in b5 only.
    const FSpectralRow* average = StandardSpectralRow(vtHeavyTrucks, pavAverage, emFullThrottle);
    const FSpectralRow* dgac = StandardSpectralRow(vtHeavyTrucks, pavDGAC, emFullThrottle);
    EXPECT_EQ(4.33716, average->c[11]);
    EXPECT_EQ(4.337165, dgac->c[11]);
    // Index 11 is b5, already checked above to be 4.33716 against 4.337165. The other 13
    // coefficients must agree to the last bit.
    for (int i = 0; i < 14; ++i) {
        if (i != 11) {
            EXPECT_EQ(average->c[i], dgac->c[i]) << i;
        }
    }
    // Pointers are compared, not contents: the three pavements must return the very same row, so
    // changing that row changes all of them.
    EXPECT_EQ(dgac, StandardSpectralRow(vtHeavyTrucks, pavOGAC, emFullThrottle));
    EXPECT_EQ(dgac, StandardSpectralRow(vtHeavyTrucks, pavPCC, emFullThrottle));
    // Medium trucks share one full-throttle row on every pavement; autos and motorcycles split alike in
    // both modes; medium trucks and buses share the full-throttle split.
    EXPECT_EQ(StandardSpectralRow(vtMediumTrucks, pavAverage, emFullThrottle),
              StandardSpectralRow(vtMediumTrucks, pavPCC, emFullThrottle));
    EXPECT_EQ(-0.614295, StandardSubSourceSplit(vtMotorcycles, emFullThrottle)->Q);
    EXPECT_EQ(-8519.429646, StandardSubSourceSplit(vtHeavyTrucks, emFullThrottle)->Q);
    EXPECT_EQ(558.980283, StandardSubSourceSplit(vtBuses, emFullThrottle)->P);
    EXPECT_EQ(-2.583128, StandardSubSourceSplit(vtAutos, emFullThrottle)->Q);
}

// The arguments are type, pavement and mode. Each call puts one index just outside its range
// (types 0 to 4, pavements 0 to 3, modes 0 and 1) and keeps the others valid, so a null result can
// only come from that index. Callers have to test for null before they dereference a row.
TEST(EmissionTables, OutOfRangeIndexesGiveNoRow) {
    EXPECT_EQ(nullptr, StandardEmissionCoefficients(5, 0, 0));
    EXPECT_EQ(nullptr, StandardEmissionCoefficients(0, 4, 0));
    EXPECT_EQ(nullptr, StandardEmissionCoefficients(0, -1, 0));
    EXPECT_EQ(nullptr, StandardSpectralRow(0, 0, 2));
    EXPECT_EQ(nullptr, StandardSubSourceSplit(-1, 0));
    FVehicleEmissionRows rows;
    // The combined lookup reports the same failure by returning false. The content of rows is not
    // to be relied on then.
    EXPECT_FALSE(VehicleEmissionRows(vtAutos, 7, emCruise, rows));
    EXPECT_FALSE(VehicleEmissionRows(vtNone, pavAverage, emCruise, rows));
    // The bands are numbered 0 to 23, so 24 is the first index past the end and gives 0 Hz.
    EXPECT_EQ(0.0f, BandCentreFrequency(24));
}

TEST(EmissionTables, BandsAndWeights) {
    const float frequencies[kBandCount] = {50,   63,   80,   100,  125,  160,  200,  250,
                                           315,  400,  500,  630,  800,  1000, 1250, 1600,
                                           2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000};
    for (int i = 0; i < kBandCount; ++i)
        EXPECT_EQ(frequencies[i], BandCentreFrequency(i)) << i;
    // Ties the constant to the frequency list: 1000 Hz is entry 13, and the tests that add a 1000
    // Hz spectrum value to a level rely on this.
    EXPECT_EQ(1000.0f, BandCentreFrequency(kReferenceBand));
    // Spot checks at the ends and in the middle of the three weight tables. The weights are
    // factors on energy and may exceed 1, such as 6.46 for the stack at 200 Hz.
    EXPECT_EQ(0.3, kLowerBandWeight[0]);
    EXPECT_EQ(0.54, kLowerBandWeight[13]);
    EXPECT_EQ(0.36, kLowerBandWeight[23]);
    EXPECT_EQ(5.37, kEngineBandWeight[9]);
    EXPECT_EQ(1.02, kEngineBandWeight[11]);
    EXPECT_EQ(6.46, kStackBandWeight[6]);
    EXPECT_EQ(1.0, kStackBandWeight[11]);
}

TEST(EmissionFormulas, AutosAtSixtyOnAveragePavement) {
    // The expected level is written out by hand as a speed term plus a constant floor. At 60 mph
    // the speed term is 10^7.5370 and the floor 10^5.0128; their sum is 10^7.5383, or 75.383 dB,
    // so the floor adds only about 0.013 dB here.
    const FEmissionCoefficients& c = *StandardEmissionCoefficients(vtAutos, pavAverage, emCruise);
    const double expected =
        10.0 * std::log10(std::pow(60.0, 4.174087) * std::pow(10.0, 0.1148546) + std::pow(10.0, 5.0128316));
    EXPECT_NEAR(expected, EmissionLevel(c, 60.0), 1e-10);
    EXPECT_NEAR(75.383096619637, EmissionLevel(c, 60.0), 1e-9);
    // The energy is 10 to a tenth of the level, without a reference factor.
    ExpectRelativeNear(std::pow(10.0, 7.5383096619637), EmissionEnergy(c, 60.0), 1e-10);
}

TEST(EmissionFormulas, EveryTypePavementAndModeAtThirtyFiftyAndSeventy) {
    // One row per combination: 5 types x 4 pavements x 2 modes x 3 speeds = 120 rows. Some blocks
    // repeat on purpose. Type 4 reads the same on every pavement, and the 1000 Hz value of type 0
    // does not change with the mode.
    struct Case {
        int16 type, pavement, mode;
        double speed, level, spectrum1k;
    };
    // {type, pavement, mode, speed, EmissionLevel, SpectralPolynomial at 1000 Hz}
    const Case cases[] = {
        {0, 0, 0, 30.0, 63.033253075202, -8.897792000000},
        {0, 0, 0, 50.0, 72.092747805820, -8.274811999996},
        {0, 0, 0, 70.0, 78.171363992746, -7.651832000032},
        {0, 0, 1, 30.0, 68.400729533902, -8.897792000000},
        {0, 0, 1, 50.0, 73.242807051546, -8.274811999996},
        {0, 0, 1, 70.0, 78.484601501431, -7.651832000032},
        {0, 1, 0, 30.0, 62.415403575704, -9.183353999977},
        {0, 1, 0, 50.0, 71.443386348048, -8.737133999999},
        {0, 1, 0, 70.0, 77.518623175028, -8.290914000008},
        {0, 1, 1, 30.0, 68.230076717194, -9.183353999977},
        {0, 1, 1, 50.0, 72.753415092779, -8.737133999999},
        {0, 1, 1, 70.0, 77.880598832658, -8.290914000008},
        {0, 2, 0, 30.0, 60.965118857441, -8.123948000000},
        {0, 2, 0, 50.0, 69.897503306976, -7.791787999915},
        {0, 2, 0, 70.0, 75.962320258443, -7.459628000033},
        {0, 2, 1, 30.0, 67.894205219373, -8.123948000000},
        {0, 2, 1, 50.0, 71.665967392284, -7.791787999915},
        {0, 2, 1, 70.0, 76.471450578616, -7.459628000033},
        {0, 3, 0, 30.0, 65.310075545869, -8.576153000004},
        {0, 3, 0, 50.0, 74.452565525409, -8.079012999982},
        {0, 3, 0, 70.0, 80.539953436567, -7.581872999957},
        {0, 3, 1, 30.0, 69.193493357355, -8.576153000004},
        {0, 3, 1, 50.0, 75.156957038810, -8.079012999982},
        {0, 3, 1, 70.0, 80.724252564374, -7.581872999957},
        {1, 0, 0, 30.0, 72.563381037632, -9.689048999994},
        {1, 0, 0, 50.0, 78.612742167807, -9.002649000008},
        {1, 0, 0, 70.0, 83.304450811852, -8.316249000014},
        {1, 0, 1, 30.0, 75.664278568284, -9.649169999959},
        {1, 0, 1, 50.0, 79.612379395411, -9.322190000001},
        {1, 0, 1, 70.0, 83.670210132157, -8.995209999965},
        {1, 1, 0, 30.0, 72.129151018151, -9.812875000004},
        {1, 1, 0, 50.0, 77.989703347455, -9.125594999999},
        {1, 1, 0, 70.0, 82.639092782310, -8.438315000018},
        {1, 1, 1, 30.0, 75.457064622549, -9.649169999959},
        {1, 1, 1, 50.0, 79.124945683016, -9.322190000001},
        {1, 1, 1, 70.0, 83.062543578922, -8.995209999965},
        {1, 2, 0, 30.0, 71.795186235200, -9.894843000005},
        {1, 2, 0, 50.0, 77.490524090262, -9.472882999999},
        {1, 2, 0, 70.0, 82.100980384917, -9.050922999962},
        {1, 2, 1, 30.0, 75.305045985930, -9.649169999959},
        {1, 2, 1, 50.0, 78.745776614114, -9.322190000001},
        {1, 2, 1, 70.0, 82.577327689894, -8.995209999965},
        {1, 3, 0, 30.0, 73.631880615447, -9.380874999981},
        {1, 3, 0, 50.0, 80.048487077276, -8.509314999998},
        {1, 3, 0, 70.0, 84.816374729196, -7.637754999987},
        {1, 3, 1, 30.0, 76.220318272901, -9.649169999959},
        {1, 3, 1, 50.0, 80.789194131260, -9.322190000001},
        {1, 3, 1, 70.0, 85.077761983817, -8.995209999965},
        {2, 0, 0, 30.0, 77.170893877976, -9.840220999960},
        {2, 0, 0, 50.0, 82.662523196672, -8.466980999980},
        {2, 0, 0, 70.0, 87.437578074650, -7.093740999942},
        {2, 0, 1, 30.0, 80.976959213404, -9.234444999969},
        {2, 0, 1, 50.0, 84.111228009224, -8.538525000007},
        {2, 0, 1, 70.0, 87.975533119244, -7.842605000031},
        {2, 1, 0, 30.0, 76.863483876873, -9.618950000013},
        {2, 1, 0, 50.0, 82.104204575282, -8.450470000071},
        {2, 1, 0, 70.0, 86.810934764075, -7.281989999967},
        {2, 1, 1, 30.0, 80.851621011967, -9.197994999970},
        {2, 1, 1, 50.0, 83.718697482747, -8.477774999988},
        {2, 1, 1, 70.0, 87.426724505575, -7.757555000037},
        {2, 2, 0, 30.0, 76.349250837045, -9.413308999972},
        {2, 2, 0, 50.0, 81.086789935608, -8.635628999975},
        {2, 2, 0, 70.0, 85.640150101824, -7.857948999990},
        {2, 2, 1, 30.0, 80.653581133668, -9.197994999970},
        {2, 2, 1, 50.0, 83.043395058040, -8.477774999988},
        {2, 2, 1, 70.0, 86.430047744092, -7.757555000037},
        {2, 3, 0, 30.0, 77.578106238017, -9.234703000015},
        {2, 3, 0, 50.0, 83.357478209897, -8.146622999942},
        {2, 3, 0, 70.0, 88.204995515885, -7.058542999941},
        {2, 3, 1, 30.0, 81.151138318096, -9.197994999970},
        {2, 3, 1, 50.0, 84.620096311086, -8.477774999988},
        {2, 3, 1, 70.0, 88.660213999217, -7.757555000037},
        {3, 0, 0, 30.0, 73.959357697567, -10.711340000003},
        {3, 0, 0, 50.0, 78.320900261193, -9.607365999993},
        {3, 0, 0, 70.0, 81.525672916828, -8.503391999975},
        {3, 0, 1, 30.0, 76.403806497824, -10.711340000003},
        {3, 0, 1, 50.0, 79.382165196461, -9.607365999993},
        {3, 0, 1, 70.0, 82.065458681446, -8.503391999975},
        {3, 1, 0, 30.0, 73.457025032702, -10.711340000003},
        {3, 1, 0, 50.0, 77.702291001583, -9.607365999993},
        {3, 1, 0, 70.0, 80.871364858533, -8.503391999975},
        {3, 1, 1, 30.0, 76.124843799997, -10.711340000003},
        {3, 1, 1, 50.0, 78.905350238241, -9.607365999993},
        {3, 1, 1, 70.0, 81.492909730037, -8.503391999975},
        {3, 2, 0, 30.0, 73.065011960270, -10.711340000003},
        {3, 2, 0, 50.0, 77.207145007296, -9.607365999993},
        {3, 2, 0, 70.0, 80.343488716157, -8.503391999975},
        {3, 2, 1, 30.0, 75.917157240564, -10.711340000003},
        {3, 2, 1, 50.0, 78.535286042744, -9.607365999993},
        {3, 2, 1, 70.0, 81.039242985013, -8.503391999975},
        {3, 3, 0, 30.0, 75.165794075718, -10.711340000003},
        {3, 3, 0, 50.0, 79.748550235559, -9.607365999993},
        {3, 3, 0, 70.0, 83.017905521664, -8.503391999975},
        {3, 3, 1, 30.0, 77.131400572940, -10.711340000003},
        {3, 3, 1, 50.0, 80.537679284790, -9.607365999993},
        {3, 3, 1, 70.0, 83.407524118366, -8.503391999975},
        {4, 0, 0, 30.0, 70.759782720633, -12.360532000028},
        {4, 0, 0, 50.0, 79.728760378213, -12.562772000083},
        {4, 0, 0, 70.0, 85.709230074509, -12.765012000040},
        {4, 0, 1, 30.0, 72.179474190408, -12.360532000028},
        {4, 0, 1, 50.0, 79.936623837497, -12.562772000083},
        {4, 0, 1, 70.0, 85.762624186220, -12.765012000040},
        {4, 1, 0, 30.0, 70.759782720633, -12.360532000028},
        {4, 1, 0, 50.0, 79.728760378213, -12.562772000083},
        {4, 1, 0, 70.0, 85.709230074509, -12.765012000040},
        {4, 1, 1, 30.0, 72.179474190408, -12.360532000028},
        {4, 1, 1, 50.0, 79.936623837497, -12.562772000083},
        {4, 1, 1, 70.0, 85.762624186220, -12.765012000040},
        {4, 2, 0, 30.0, 70.759782720633, -12.360532000028},
        {4, 2, 0, 50.0, 79.728760378213, -12.562772000083},
        {4, 2, 0, 70.0, 85.709230074509, -12.765012000040},
        {4, 2, 1, 30.0, 72.179474190408, -12.360532000028},
        {4, 2, 1, 50.0, 79.936623837497, -12.562772000083},
        {4, 2, 1, 70.0, 85.762624186220, -12.765012000040},
        {4, 3, 0, 30.0, 70.759782720633, -12.360532000028},
        {4, 3, 0, 50.0, 79.728760378213, -12.562772000083},
        {4, 3, 0, 70.0, 85.709230074509, -12.765012000040},
        {4, 3, 1, 30.0, 72.179474190408, -12.360532000028},
        {4, 3, 1, 50.0, 79.936623837497, -12.562772000083},
        {4, 3, 1, 70.0, 85.762624186220, -12.765012000040},
    };
    for (const Case& c : cases) {
        // Names the failing row in the message, as the loop itself would report only the line of
        // the check.
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " pavement " << c.pavement << " mode "
                                          << c.mode << " speed " << c.speed);
        FVehicleEmissionRows rows;
        ASSERT_TRUE(VehicleEmissionRows(c.type, c.pavement, c.mode, rows));
        // Level and spectrum are checked apart before their sum, so a failure shows which of the
        // two is off.
        EXPECT_NEAR(c.level, EmissionLevel(rows.level, c.speed), 1e-9);
        EXPECT_NEAR(c.spectrum1k, SpectralPolynomial(*rows.spectrum, c.speed, 1000.0), 1e-7);
        // A band's level is the overall level plus the spectrum's value at that band. For the
        // first row that is 63.033253 - 8.897792 = 54.135461 dB.
        EXPECT_NEAR(c.level + c.spectrum1k, BandEmissionLevel(rows, c.speed, kReferenceBand), 1e-7);
    }
}

TEST(EmissionFormulas, SpectrumAndSubSourceSplitOfHeavyTrucks) {
    // Heavy trucks, Average, cruise, 50 mph, scale 1: band level, lower, upper (stack weights).
    const double expected[kBandCount][3] = {
        {44.448260252211, 5.238753715170e+03, 3.324012981292e+03},
        {52.353259702808, 3.341706981577e+04, 2.244299032587e+04},
        {56.390062642512, 8.738501084325e+04, 6.660039862917e+04},
        {58.281898196676, 1.435322320637e+05, 1.280697917680e+05},
        {59.544981420737, 1.976272777004e+05, 2.552692144942e+05},
        {61.004200888726, 3.002509480546e+05, 7.802160580902e+05},
        {62.694872078736, 4.781363550441e+05, 4.481324917642e+06},
        {64.766852516338, 8.268345772318e+05, 5.354358829819e+06},
        {67.162774338364, 1.533401888060e+06, 1.843689348922e+06},
        {69.637413488407, 2.883978743470e+06, 1.406733769828e+06},
        {71.674550232430, 4.978855074804e+06, 2.248669283797e+06},
        {73.257403755151, 7.433769734104e+06, 7.896362604986e+06},
        {74.141240037787, 9.125302212100e+06, 9.654019298095e+06},
        {74.195542196692, 1.023025824042e+07, 7.330772792257e+06},
        {73.524685621797, 8.126218683468e+06, 5.930704537400e+06},
        {72.069025761765, 4.985063111916e+06, 4.233645764199e+06},
        {70.300308768871, 2.764544366851e+06, 2.817256702892e+06},
        {68.317647080880, 1.501103977768e+06, 1.784677609857e+06},
        {66.243622020691, 7.759380135871e+05, 1.107024557747e+06},
        {64.207989077866, 4.273132964296e+05, 6.927777971882e+05},
        {62.356418251675, 2.663090577451e+05, 4.523107169199e+05},
        {60.164412508279, 1.607627266932e+05, 2.730463048469e+05},
        {56.833577847687, 9.243915158264e+04, 1.268098058171e+05},
        {51.523138196757, 3.768262413826e+04, 3.733437388684e+04},
    };
    FVehicleEmissionRows rows;
    ASSERT_TRUE(VehicleEmissionRows(vtHeavyTrucks, pavAverage, emCruise, rows));
    double lower[kBandCount], upper[kBandCount];
    // The flag selects stack weights when true and engine weights when false. The status is
    // asserted first because both arrays are uninitialised until the call has succeeded.
    ASSERT_EQ(emitOK, SubSourceBandEnergies(rows, 50.0, 1.0, true, lower, upper));
    for (int i = 0; i < kBandCount; ++i) {
        SCOPED_TRACE(i);
        // The two parts don't simply add up to the band's energy, since each carries its own
        // weight. At 1000 Hz the level of 74.1955 dB is an energy of 2.628e+07. The lower part,
        // 1.023e+07, divided by its weight of 0.54 is 1.894e+07, and with the upper part of
        // 7.33e+06 this gives the 2.628e+07 again.
        EXPECT_NEAR(expected[i][0], BandEmissionLevel(rows, 50.0, i), 1e-7);
        ExpectRelativeNear(expected[i][1], lower[i], 1e-8);
        ExpectRelativeNear(expected[i][2], upper[i], 1e-8);
    }
}

TEST(EmissionFormulas, SpectrumAndSubSourceSplitOfAutosAtFullThrottle) {
    // Autos, DGAC, full throttle, 45 mph, scale 2: lower, upper (engine weights).
    const double expected[kBandCount][2] = {
        {9.774552854356e+02, 3.648244332807e+02}, {7.873735605937e+03, 2.843985681120e+03},
        {2.392964875988e+04, 8.931478173489e+03}, {4.065354477776e+04, 1.517348839931e+04},
        {5.253128728289e+04, 2.072710942756e+04}, {6.834142650878e+04, 2.953521500792e+04},
        {9.078960661087e+04, 4.545712704635e+04}, {1.306238667774e+05, 8.975153701360e+04},
        {2.065274523530e+05, 2.542135092140e+05}, {3.501769067727e+05, 1.403712415488e+06},
        {5.889956269012e+05, 1.819682345365e+06}, {9.217043307924e+05, 6.259381486695e+05},
        {1.273851700755e+06, 8.302556670846e+05}, {1.499651780487e+06, 8.537774706482e+05},
        {1.501773048557e+06, 5.455625662846e+05}, {1.148301213144e+06, 2.011201963764e+05},
        {6.889504515927e+05, 7.601565238834e+04}, {3.600303412907e+05, 3.346897184104e+04},
        {1.587825938578e+05, 1.572822076247e+04}, {6.677487728838e+04, 7.258096022788e+03},
        {3.099571303660e+04, 3.498532441895e+03}, {1.468417972235e+04, 1.653267188850e+03},
        {8.465095248740e+03, 7.692649115117e+02}, {5.615004049103e+03, 3.684616469887e+02},
    };
    FVehicleEmissionRows rows;
    ASSERT_TRUE(VehicleEmissionRows(vtAutos, pavDGAC, emFullThrottle, rows));
    double lower[kBandCount], upper[kBandCount];
    // A scale other than 1 and the other set of upper weights are used here, so a dropped scale or
    // a swapped flag cannot pass as it might with the heavy trucks' case alone.
    ASSERT_EQ(emitOK, SubSourceBandEnergies(rows, 45.0, 2.0, false, lower, upper));
    for (int i = 0; i < kBandCount; ++i) {
        SCOPED_TRACE(i);
        ExpectRelativeNear(expected[i][0], lower[i], 1e-8);
        ExpectRelativeNear(expected[i][1], upper[i], 1e-8);
    }
}

TEST(EmissionFormulas, ScaleOfTheBandEnergies) {
    // The second argument is a percentage, so 40 enters as 0.4: 1000 x 0.4 / 60 x 0.0296 is about
    // 0.1973. A higher speed lowers the scale, as it stands in the denominator.
    EXPECT_DOUBLE_EQ(1000.0 * 0.4 / 60.0 * 0.0296, EmissionScale(1000.0, 40.0, 60.0));
    // With no share of the traffic the scale is exactly 0, so such a part adds nothing to a sum.
    EXPECT_EQ(0.0, EmissionScale(1000.0, 0.0, 60.0));
}

TEST(EmissionFormulas, LevelsOutsideTheRangeAreReportedNotFatal) {
    EXPECT_EQ(emitOK, CheckEmissionLevel(0.0));
    EXPECT_EQ(emitOK, CheckEmissionLevel(299.9));
    // Both limits are excluded: 300 is already too high and -300 already too low.
    EXPECT_EQ(emitLevelTooHigh, CheckEmissionLevel(300.0));
    EXPECT_EQ(emitLevelTooLow, CheckEmissionLevel(-300.0));
    // Not-a-number fails every comparison, so it cannot satisfy "above -300" and is reported as
    // too low instead of slipping through as valid.
    EXPECT_EQ(emitLevelTooLow, CheckEmissionLevel(std::nan("")));
    // The text states the condition that was broken, not the state that was found: a level that is
    // too low reads "Lemis > -300.0".
    EXPECT_STREQ("Lemis > -300.0", EmissionStatusText(emitLevelTooLow));
    EXPECT_STREQ("Lemis < 300.0", EmissionStatusText(emitLevelTooHigh));
    EXPECT_STREQ("", EmissionStatusText(emitOK));

    FVehicleEmissionRows rows;
    ASSERT_TRUE(VehicleEmissionRows(vtAutos, pavAverage, emCruise, rows));
    // With A and B at 0 the speed term is just 1, so C alone sets the level at 400 dB at any
    // speed. The status comes back from the band function and the arrays are not looked at.
    rows.level = {0.0, 0.0, 400.0};
    double lower[kBandCount], upper[kBandCount];
    EXPECT_EQ(emitLevelTooHigh, SubSourceBandEnergies(rows, 50.0, 1.0, false, lower, upper));
}

// Every column holds a different number, so a rule that reads the wrong descriptor's volume, share
// or speed gives a visibly wrong result.
TEST(Volumes, EachDescriptorsRuleAndSpeed) {
    FTrafficChoiceValues choice;
    choice.hourlyVolume = 1000;
    choice.dailyVolumeLdn = 24000;
    choice.dailyVolumeLden = 24000;
    FVehicleFlowValues flow;
    flow.volume = 1234;
    flow.volumeSpeed = 55.0f;
    flow.percent = 90;
    flow.percentSpeed = 45.0f;
    flow.ldnDayPercent = 80;
    flow.ldnNightPercent = 20;
    flow.ldnSpeed = 35.0f;
    flow.ldenDayPercent = 70;
    flow.ldenEveningPercent = 20;
    flow.ldenNightPercent = 10;
    flow.ldenSpeed = 25.0f;

    // VolumeOf returns a function to be called with the choice and the flow. The hourly rule takes
    // the flow's own 1234 and ignores the choice; the percentage rule takes 90 % of the choice's
    // 1000, or 900.
    EXPECT_EQ(1234.0f, VolumeOf(ndLAeq1hVolumes)(choice, flow));
    EXPECT_EQ(900.0f, VolumeOf(ndLAeq1hPercentages)(choice, flow));
    EXPECT_EQ(2800.0f, VolumeOf(ndLdn)(choice, flow));  // (80 + 200) x 24000 / 2400
    EXPECT_EQ(2300.0f, VolumeOf(ndLden)(choice, flow)); // (70 + 60 + 100) x 24000 / 2400
    // Equal shares make the weights stand out: (10 + 3 x 10 + 10 x 10) x 24000 / 2400 = 1400. An
    // evening weight of 3.162 would give about 1416.
    flow.ldenDayPercent = flow.ldenEveningPercent = flow.ldenNightPercent = 10;
    EXPECT_EQ(1400.0f, VolumeOf(ndLden)(choice, flow)); // evening weight 3, not 3.162

    // SpeedOf returns a pointer to a member, so it must be applied to a flow with .* and cannot be
    // called.
    EXPECT_EQ(55.0f, flow.*SpeedOf(ndLAeq1hVolumes));
    EXPECT_EQ(45.0f, flow.*SpeedOf(ndLAeq1hPercentages));
    EXPECT_EQ(35.0f, flow.*SpeedOf(ndLdn));
    EXPECT_EQ(25.0f, flow.*SpeedOf(ndLden));
    // An unknown descriptor gives null from both lookups, which a caller has to test before using
    // the result.
    EXPECT_EQ(nullptr, VolumeOf(4));
    EXPECT_EQ(nullptr, SpeedOf(-1));

    // A percentage product beyond 32 bits does not wrap.
    choice.hourlyVolume = 2000000000;
    // The product is 2e11, far above the largest 32-bit integer of about 2.1e9, while the result
    // of 2e9 fits and is exact as a float.
    flow.percent = 100;
    EXPECT_EQ(2.0e9f, PercentVolume(choice, flow));
}

TEST_F(UserVehicles, SlotsFollowTheirElements) {
    // Straight after the reset a slot exists but is undefined, with no base type. Null is kept for
    // types that have no slot at all, that is, outside 5 to 8.
    const FUserDefinedVehicleSlot* slot = UserDefinedVehicleSlot(5);
    ASSERT_NE(nullptr, slot);
    EXPECT_EQ(0, slot->defined);
    EXPECT_EQ(vtNone, slot->baseType);
    EXPECT_EQ(nullptr, UserDefinedVehicleSlot(4));
    EXPECT_EQ(nullptr, UserDefinedVehicleSlot(9));

    // Each element gives the vehicle type, its base type and the coefficients A, B and C.
    const std::vector<FEmissionElementValues> elements = {
        {5, vtMediumTrucks, 30.0f, 25.0f, 65.0f},
        {6, vtNone, 1.0f, 2.0f, 3.0f},  // no standard base type: stays undefined
        {2, vtAutos, 9.0f, 9.0f, 9.0f}, // not a user type: changes nothing
        {8, vtHeavyTrucks, 35.5f, 20.25f, 70.0f},
    };
    LoadUserDefinedVehicleSlots(elements);
    EXPECT_EQ(1, UserDefinedVehicleSlot(5)->defined);
    EXPECT_EQ(vtMediumTrucks, UserDefinedVehicleSlot(5)->baseType);
    EXPECT_EQ(30.0, UserDefinedVehicleSlot(5)->A);
    EXPECT_EQ(0, UserDefinedVehicleSlot(6)->defined);
    EXPECT_EQ(vtNone, UserDefinedVehicleSlot(6)->baseType);
    EXPECT_EQ(0, UserDefinedVehicleSlot(7)->defined);
    EXPECT_EQ(1, UserDefinedVehicleSlot(8)->defined);
    // 20.25 is exact in binary, so widening the element's float to the slot's double leaves
    // nothing to round and an exact comparison is right.
    EXPECT_EQ(20.25, UserDefinedVehicleSlot(8)->B);

    FVehicleEmissionRows rows;
    // A user vehicle is put together from two sources: its level coefficients come from the slot,
    // while the spectrum and the sub-source split are the base type's own rows, shared by pointer.
    ASSERT_TRUE(VehicleEmissionRows(5, pavOGAC, emFullThrottle, rows));
    EXPECT_EQ(65.0, rows.level.C); // its own coefficients in both modes
    EXPECT_EQ(StandardSpectralRow(vtMediumTrucks, pavOGAC, emFullThrottle), rows.spectrum);
    EXPECT_EQ(StandardSubSourceSplit(vtMediumTrucks, emFullThrottle), rows.split);
    // A slot without a standard base has no spectrum or split to borrow, so the lookup fails just
    // as for type 7, which was never loaded.
    EXPECT_FALSE(VehicleEmissionRows(6, pavAverage, emCruise, rows));
    EXPECT_FALSE(VehicleEmissionRows(7, pavAverage, emCruise, rows));

    // A later element of the same type without a standard base type leaves the slot undefined.
    const std::vector<FEmissionElementValues> twice = {{5, vtAutos, 1.0f, 2.0f, 3.0f},
                                                       {5, 12, 1.0f, 2.0f, 3.0f}};
    LoadUserDefinedVehicleSlots(twice);
    EXPECT_EQ(0, UserDefinedVehicleSlot(5)->defined);
    EXPECT_FALSE(VehicleEmissionRows(5, pavAverage, emCruise, rows));

    // A second load starts from undefined slots.
    LoadUserDefinedVehicleSlots({});
    EXPECT_EQ(0, UserDefinedVehicleSlot(5)->defined);
}

TEST_F(UserVehicles, FreeEnergyAtReferenceWithoutOverrides) {
    FSegmentEmissionValues segment;
    // Only two flows add energy: the first autos and the heavy trucks. The others are dropped for
    // a repeated type, no volume, no type and no defined slot, and none of these is an error.
    const std::vector<FVehicleFlowValues> flows = {
        Flow(vtAutos, 1000, 60.0f),
        Flow(vtAutos, 5000, 30.0f), // a later flow of a type already met is skipped
        Flow(vtMediumTrucks, 0, 50.0f),
        Flow(vtNone, 100, 50.0f),
        Flow(5, 300, 50.0f), // user type without a defined slot: no emission
        Flow(vtHeavyTrucks, 100, 55.0f),
    };
    // Starting from -1 shows that the function writes its result even where that result is 0.
    float energy = -1.0f;
    ASSERT_EQ(emitOK, FreeEnergyAtReference(flows, {}, ndLAeq1hVolumes, segment, energy));
    ExpectRelativeNear(4.786925329e+06, energy, 1e-6);

    // An unknown descriptor has no volume rule.
    ASSERT_EQ(emitOK, FreeEnergyAtReference(flows, {}, 7, segment, energy));
    EXPECT_EQ(0.0f, energy);
}

TEST_F(UserVehicles, FreeEnergyAtReferenceOfAUserVehicleUnderLdn) {
    const std::vector<FEmissionElementValues> elements = {{5, vtMediumTrucks, 30.0f, 25.0f, 65.0f}};
    LoadUserDefinedVehicleSlots(elements);
    // The weighted volume is (60 + 10 x 10) x 12000 / 2400 = 800 vehicles at 50 mph. The hourly
    // columns are left at their defaults, so the energy can only come from the Ldn ones.
    FVehicleFlowValues flow;
    flow.vehicleType = 5;
    flow.ldnDayPercent = 60;
    flow.ldnNightPercent = 10;
    flow.ldnSpeed = 50.0f;
    FTrafficChoiceValues choice;
    choice.dailyVolumeLdn = 12000;
    FSegmentEmissionValues segment;
    segment.pavementType = pavOGAC;
    float energy = 0.0f;
    ASSERT_EQ(emitOK, FreeEnergyAtReference({&flow, 1}, choice, ndLdn, segment, energy));
    ExpectRelativeNear(2.282743749e+06, energy, 1e-6);
}

TEST_F(UserVehicles, FreeEnergyAtReferenceWithControlAndUpgradeOverrides) {
    // Segment 0,0,0 - 400,300,20: 4 % grade, 3-D length 500.4 ft.
    FTrafficOverrideValues override;
    // The masks hold one bit per vehicle type, at the position of the type's code. An entry in
    // overrides gives the type, a speed and a kind, where 0 goes with the control mask and 1 with
    // the upgrade mask.
    override.controlMask = 1 << vtAutos;
    override.upgradeMask = 1 << vtHeavyTrucks;
    override.overrides = {{vtAutos, 0.0f, 0}, {vtHeavyTrucks, 55.0f, 1}, {vtBuses, 40.0f, 1}};
    FSegmentEmissionValues segment;
    // A share of 60 % of the vehicles is affected by the override.
    segment.vehiclesAffected = 60;
    segment.grade = 4.0f;
    // The length follows the slope: the run is 500 ft from 400 and 300, and with the 20 ft rise
    // the root of 250,400 is 500.4 ft. The grade is 20 / 500, or 4 %.
    segment.length3D = std::sqrt(500.0f * 500.0f + 20.0f * 20.0f);
    segment.trafficOverride = &override;
    const std::vector<FVehicleFlowValues> flows = {Flow(vtAutos, 1000, 60.0f),
                                                   Flow(vtHeavyTrucks, 100, 55.0f)};
    float energy = 0.0f;
    ASSERT_EQ(emitOK, FreeEnergyAtReference(flows, {}, ndLAeq1hVolumes, segment, energy));
    // Buses were not recorded (no flow), so their override adds nothing.
    ExpectRelativeNear(4.024192483e+06, energy, 1e-6);

    // The last argument is the flow's own speed. Autos that start from 0 average only about 17.2
    // mph over these 500 ft against 60 in free flow, while trucks that enter the grade at their
    // full 55 lose less than 3 mph.
    FVehicleOverrideValues autos{vtAutos, 0.0f, 0};
    EXPECT_NEAR(17.158908318, AverageSegmentSpeed(autos, segment.grade, segment.length3D, 60.0f), 1e-4);
    FVehicleOverrideValues trucks{vtHeavyTrucks, 55.0f, 1};
    EXPECT_NEAR(52.294799752, AverageSegmentSpeed(trucks, segment.grade, segment.length3D, 55.0f), 1e-4);
}

TEST_F(UserVehicles, FlowWithoutVolumeRecordsNothingForTheOverrides) {
    FTrafficOverrideValues override;
    override.controlMask = 1 << vtAutos;
    override.overrides = {{vtAutos, 0.0f, 0}, {vtAutos, 10.0f, 1}, {vtAutos, 10.0f, 2}};
    FSegmentEmissionValues segment;
    segment.vehiclesAffected = 50;
    segment.length3D = 300.0f;
    segment.trafficOverride = &override;
    // The first autos flow has no volume but still counts as the one for its type. The second is
    // skipped as a repeat, so nothing is recorded for the overrides to work on and the energy is
    // 0.
    const std::vector<FVehicleFlowValues> flows = {Flow(vtAutos, 0, 60.0f), Flow(vtAutos, 1000, 60.0f)};
    float energy = -1.0f;
    ASSERT_EQ(emitOK, FreeEnergyAtReference(flows, {}, ndLAeq1hVolumes, segment, energy));
    EXPECT_EQ(0.0f, energy);

    // With volume, an override of any kind but 0 and 1 adds nothing.
    const FVehicleFlowValues autos = Flow(vtAutos, 1000, 60.0f);
    float withKinds = 0.0f;
    ASSERT_EQ(emitOK, FreeEnergyAtReference({&autos, 1}, {}, ndLAeq1hVolumes, segment, withKinds));
    // The segment points at this same object, so removing the last entry, the one of kind 2, takes
    // effect in the next call without setting the segment up again.
    override.overrides.pop_back();
    float withoutKind2 = 0.0f;
    ASSERT_EQ(emitOK, FreeEnergyAtReference({&autos, 1}, {}, ndLAeq1hVolumes, segment, withoutKind2));
    EXPECT_GT(withKinds, 0.0f);
    // Exact equality is right here: an ignored entry leaves the same additions in the same order.
    // The check above it rules out that both are merely 0.
    EXPECT_EQ(withoutKind2, withKinds);
}

TEST_F(UserVehicles, EmissionLevelOutOfRangeGivesAStatus) {
    // Type 6 has a level of 400 dB. Type 7 has two terms of 10^-100 each, together about -997 dB.
    // Both lie beyond the limits of 300 and -300 at any speed.
    const std::vector<FEmissionElementValues> elements = {{6, vtAutos, 0.0f, 0.0f, 400.0f},
                                                          {7, vtAutos, 0.0f, -1000.0f, -1000.0f}};
    LoadUserDefinedVehicleSlots(elements);
    FSegmentEmissionValues segment;
    float energy = -1.0f;
    // The valid autos come first, so their energy is worked out before the bad flow is met. The
    // result must still be 0: a failure discards the partial sum.
    std::vector<FVehicleFlowValues> flows = {Flow(vtAutos, 1000, 60.0f), Flow(6, 10, 50.0f)};
    EXPECT_EQ(emitLevelTooHigh, FreeEnergyAtReference(flows, {}, ndLAeq1hVolumes, segment, energy));
    EXPECT_EQ(0.0f, energy);
    flows[1] = Flow(7, 10, 50.0f);
    EXPECT_EQ(emitLevelTooLow, FreeEnergyAtReference(flows, {}, ndLAeq1hVolumes, segment, energy));
    EXPECT_EQ(0.0f, energy);
}

TEST(FreeEnergy, GeometryAndReceiverAdjustment) {
    // The two factors are multiplied, and the third argument is an adjustment in dB: 3 x 2 = 6 at
    // 0 dB, 60 at 10 dB and 0.6 at -10 dB.
    EXPECT_EQ(6.0f, FreeEnergy(3.0f, 2.0f, 0.0));
    EXPECT_NEAR(60.0f, FreeEnergy(3.0f, 2.0f, 10.0), 1e-4);
    EXPECT_NEAR(0.6f, FreeEnergy(3.0f, 2.0f, -10.0), 1e-6);
}

TEST(GeometryFactor, Branches) {
    const FPointValues p1{0.0f, 0.0f, 0.0f};
    const FPointValues p2{100.0f, 0.0f, 0.0f};

    // Beside the line, 0.5 ft off it and beyond its end, under less than one degree: the near-line formula
    // with the distance difference truncated to -99.
    const FPointValues beyond{150.0f, 0.5f, 0.0f};
    EXPECT_NEAR(0.5f, DistanceFromLine(p1, p2, beyond), 1e-6);
    // The angle decides which formula is used, and here it is about 0.0067 radians against a limit
    // of 0.0175.
    EXPECT_LT(SubtendedAngle(p1, p2, beyond), 3.1415926 / 180);
    // The distances to the two ends are 150.0008 and 50.0025 ft. Their difference of 99.998 loses
    // its fraction and counts as 99; with the fraction kept the factor would come out about 1 %
    // larger.
    EXPECT_NEAR(0.209868341, SegmentGeometryFactor(p1, p2, beyond), 1e-7);
    EXPECT_NEAR(99.0 / (std::hypot(150.0, 0.5) * std::hypot(50.0, 0.5)) * 15.9,
                SegmentGeometryFactor(p1, p2, beyond), 1e-7);

    // Broadside at 50 ft from the middle: psi = pi / 2.
    const FPointValues broadside{50.0f, 50.0f, 0.0f};
    EXPECT_NEAR(1.5707963, SubtendedAngle(p1, p2, broadside), 1e-6);
    // The ordinary formula is psi / pi x 50 / distance, so half of pi at 50 ft gives one half. The
    // 9 in the last digit comes from using 3.1415926 for pi, which is slightly too small.
    EXPECT_NEAR(0.500000009, SegmentGeometryFactor(p1, p2, broadside), 1e-7);

    // Part of the segment, seen obliquely: fractions 0 to 0.8 from (100, 30).
    const FPointValues oblique{100.0f, 30.0f, 0.0f};
    // Fractions 0 to 0.8 cut the segment down to x from 0 to 80. From (100, 30) that part spans
    // atan(100 / 30) - atan(20 / 30) = 0.6913 radians, and 0.6913 / pi x 50 / 30 = 0.3668.
    EXPECT_NEAR(0.366765638, GeometryFactor(p1, p2, oblique, 0.0f, 0.8f), 1e-7);
    // The whole segment from fractions 0 and 1 gives the segment factor.
    EXPECT_EQ(SegmentGeometryFactor(p1, p2, broadside), GeometryFactor(p1, p2, broadside, 0.0f, 1.0f));

    // On the segment between its ends: the receiver sees it under pi, distance 0, factor 0.
    const FPointValues on{40.0f, 0.0f, 0.0f};
    EXPECT_EQ(3.141593f, SubtendedAngle(p1, p2, on));
    // The ordinary formula divides by the distance, which is 0 here, so a receiver on the segment
    // gets a fixed factor of 0 instead of an infinite one.
    EXPECT_EQ(0.0f, SegmentGeometryFactor(p1, p2, on));

    // Close to the line but seen under more than a degree: the ordinary formula.
    const FPointValues close{50.0f, 0.5f, 0.0f};
    // The distance is 0.5 ft, just as for the point beyond the end, but the angle is nearly pi.
    // Closeness to the line is thus not enough to bring in the near-line formula. The factor is
    // about 99.4.
    const double psi = std::atan(50.0 / 0.5) * 2.0;
    EXPECT_NEAR(psi / 3.1415926 * 50.0 / 0.5, SegmentGeometryFactor(p1, p2, close), 1e-4);

    // Nearly in line with a segment longer than the 16-bit range: the difference saturates.
    const FPointValues q2{40000.0f, 0.0f, 0.0f};
    const FPointValues far{40100.0f, 0.0f, 0.0f};
    // The end distances are 40100 and 100 ft. Their difference of 40000 does not fit in 16 bits
    // and is held at 32768.
    EXPECT_NEAR(32768.0 / (40100.0 * 100.0) * 15.9, SegmentGeometryFactor(p1, q2, far), 1e-7);
}

TEST(GeometryFactor, DistanceFromADegenerateLine) {
    const FPointValues p{3.0f, 4.0f, 0.0f};
    // When both ends coincide there is no direction to measure from, so the result is the distance
    // to that one point: 5 for the 3-4-5 triangle.
    EXPECT_NEAR(5.0f, DistanceFromLine({0, 0, 0}, {0, 0, 0}, p), 1e-6);
    EXPECT_NEAR(4.0f, DistanceFromLine({0, 0, 0}, {10, 0, 0}, p), 1e-6);
    // The nearest point of the line is at x = 3, outside the segment from 0 to -10. The distance
    // is still 4, not the 5 to the nearer end.
    EXPECT_NEAR(4.0f, DistanceFromLine({0, 0, 0}, {-10, 0, 0}, p), 1e-6); // the line, not the segment
}

TEST_F(UserVehicles, ParallelSourceEmission) {
    // Heavy trucks feed lower and stack, autos lower and engine.
    const std::vector<FVehicleFlowValues> flows = {Flow(vtHeavyTrucks, 200, 50.0f),
                                                   Flow(vtAutos, 1000, 60.0f), Flow(vtAutos, 50, 20.0f)};
    // The outputs start at -1, a value no check accepts, so one that is left unwritten is caught.
    double lower = -1, engine = -1, stack = -1;
    CalcParallelSourceEmission(flows, {}, ndLAeq1hVolumes, pavPCC, lower, engine, stack);
    // The three results are levels in dB, not energies. An exact 0 marks a part that received no
    // energy.
    EXPECT_NEAR(91.024885846, lower, 1e-5);
    EXPECT_NEAR(84.309872446, engine, 1e-5);
    EXPECT_NEAR(85.094945199, stack, 1e-5);

    // Autos alone give no stack energy; a user vehicle based on heavy trucks feeds the stack.
    CalcParallelSourceEmission({&flows[1], 1}, {}, ndLAeq1hVolumes, pavPCC, lower, engine, stack);
    EXPECT_GT(engine, 0.0);
    EXPECT_EQ(0.0, stack);
    const std::vector<FEmissionElementValues> elements = {{8, vtHeavyTrucks, 35.0f, 21.0f, 74.0f}};
    LoadUserDefinedVehicleSlots(elements);
    // The base type decides which upper part is fed: type 8 borrows from heavy trucks, so it goes
    // to the stack and leaves the engine at 0.
    const FVehicleFlowValues user = Flow(8, 100, 50.0f);
    CalcParallelSourceEmission({&user, 1}, {}, ndLAeq1hVolumes, pavAverage, lower, engine, stack);
    EXPECT_GT(stack, 0.0);
    EXPECT_EQ(0.0, engine);

    CalcParallelSourceEmission({}, {}, ndLAeq1hVolumes, pavAverage, lower, engine, stack);
    EXPECT_EQ(0.0, lower);
}

// A source's traffic is read for the run's descriptor, by the roadways' volume rules: each gives the same
// levels as the hourly volume it stands for, and the other descriptors' columns are not read.
TEST_F(UserVehicles, ParallelSourceEmissionOfEachDescriptor) {
    // The hourly columns hold a conspicuous 7 vehicles at 10 mph, and each descriptor has its own
    // speed, so reading a neighbouring column cannot give the expected level by chance.
    FVehicleFlowValues flow = Flow(vtHeavyTrucks, 7, 10.0f);
    flow.percent = 40;
    flow.percentSpeed = 45.0f;
    flow.ldnDayPercent = 62;
    flow.ldnNightPercent = 38;
    flow.ldnSpeed = 50.0f;
    flow.ldenDayPercent = 10;
    flow.ldenEveningPercent = 10;
    flow.ldenNightPercent = 10;
    flow.ldenSpeed = 55.0f;
    // The order is the hourly volume, the Ldn daily volume and the Lden daily volume. The two
    // daily volumes differ so that a mix-up of them would show.
    const FTrafficChoiceValues choice{2000, 48000, 24000};
    struct Case {
        int16 descriptor;
        int32 hourlyVolume;
        float speed;
    };
    // 40 % of 2000; (62 + 10 x 38) x 48000 / 2400; (10 + 3 x 10 + 10 x 10) x 24000 / 2400.
    for (const Case c : {Case{ndLAeq1hVolumes, 7, 10.0f}, Case{ndLAeq1hPercentages, 800, 45.0f},
                         Case{ndLdn, 8840, 50.0f}, Case{ndLden, 1400, 55.0f}}) {
        double lower, engine, stack, hourlyLower, hourlyEngine, hourlyStack;
        CalcParallelSourceEmission({&flow, 1}, choice, c.descriptor, pavAverage, lower, engine, stack);
        const FVehicleFlowValues hourly = Flow(vtHeavyTrucks, c.hourlyVolume, c.speed);
        // The reference run passes an empty choice, since hourly volumes don't read it.
        CalcParallelSourceEmission({&hourly, 1}, {}, ndLAeq1hVolumes, pavAverage, hourlyLower, hourlyEngine,
                                   hourlyStack);
        EXPECT_GT(lower, 0.0) << c.descriptor;
        // Exact equality holds because both runs reach the same volume and speed and then go
        // through the same arithmetic. The check above it keeps two zeros from passing as
        // agreement.
        EXPECT_EQ(lower, hourlyLower) << c.descriptor;
        EXPECT_EQ(stack, hourlyStack) << c.descriptor;
        EXPECT_EQ(engine, 0.0) << c.descriptor;
    }
    double lower = -1, engine = -1, stack = -1;
    // Descriptor 4 has no volume rule, so the flow is left out and the outputs are set to 0 in
    // place of the starting -1.
    CalcParallelSourceEmission({&flow, 1}, choice, 4, pavAverage, lower, engine, stack);
    EXPECT_EQ(0.0, lower);
    EXPECT_EQ(0.0, stack);
}
