#include "tools/contour/ContourTracer.h"
#include "tools/contour/ContourConfig.h"
#include "tools/contour/ContourDrawing.h"
#include "tools/contour/ContourLabels.h"

#include "CALCSND/contourfiles/ContourSetFile.h"
#include "CALCSND/contourfiles/FNMPlotInterface.h"
#include "CALCSND/contourfiles/GridReader.h"
#include "platform/base/PrivateProfile.h"

#include "ContourTestFiles.h"
#include "TempDir.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

using namespace contourtest;

namespace {

std::vector<ContourLine> TraceField(const TempDir& dir, Field f, double x0, double y0, double s, int n,
                                    double level, const Refinement& r = {}) {
    std::string path = dir / "field.grd";
    GridFileBuilder(path, std::move(f), x0, y0, s, n, n).Write(r);
    GridFileData data;
    std::string error;
    EXPECT_TRUE(ReadGridFile(path, data, error)) << error;
    ContourTracer tracer;
    EXPECT_TRUE(tracer.Build(data, error)) << error;
    return tracer.Trace(level);
}

float Cone(double x, double y) {
    return static_cast<float>(std::hypot(x, y));
}

// Signed area of a ring (shoelace).
double Area(const ContourLine& l) {
    double a = 0;
    for (std::size_t k = 0; k + 1 < l.points.size(); ++k)
        a += l.points[k].x * l.points[k + 1].y - l.points[k + 1].x * l.points[k].y;
    return a / 2;
}

void ExpectRing(const ContourLine& l, double radius, double tolerance) {
    EXPECT_TRUE(l.closed);
    ASSERT_GE(l.points.size(), 4u);
    EXPECT_EQ(l.points.front().x, l.points.back().x);
    EXPECT_EQ(l.points.front().y, l.points.back().y);
    for (const ContourPoint& p : l.points)
        EXPECT_NEAR(std::hypot(p.x, p.y), radius, tolerance) << "at " << p.x << ", " << p.y;
    EXPECT_NEAR(std::fabs(Area(l)), M_PI * radius * radius, M_PI * radius * radius * 0.05);
}

} // namespace

TEST(ContourTracer, PlaneGivesStraightLinesWhereTheLevelIs) {
    TempDir dir;
    Field plane = [](double x, double y) { return static_cast<float>(0.5 * x + 0.0 * y + 10.0); };
    // Between nodes, on a row of nodes, at the top, and outside the field. Nodes at the level count as
    // above it, so the field's lowest value is no line.
    struct Case {
        double level;
        double x;
        std::size_t lines;
    } cases[] = {{32.5, 45.0, 1}, {30.0, 40.0, 1}, {60.0, 100.0, 1}, {61.0, 0, 0}, {9.0, 0, 0}, {10.0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        std::vector<ContourLine> lines = TraceField(dir, plane, 0, 0, 10, 11, c.level);
        ASSERT_EQ(lines.size(), c.lines);
        if (c.lines == 0)
            continue;
        EXPECT_FALSE(lines[0].closed);
        double minY = 1e9, maxY = -1e9;
        for (const ContourPoint& p : lines[0].points) {
            EXPECT_NEAR(p.x, c.x, 1e-9);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        EXPECT_EQ(minY, 0.0);
        EXPECT_EQ(maxY, 100.0);
    }
}

TEST(ContourTracer, ConeGivesOneRingPerLevelAtItsRadius) {
    TempDir dir;
    for (double level : {12.5, 20.0, 40.0, 77.0}) {
        SCOPED_TRACE(level);
        std::vector<ContourLine> lines = TraceField(dir, Cone, -100, -100, 5, 41, level);
        ASSERT_EQ(lines.size(), 1u);
        // Linear interpolation across a 5 ft cell stays within a fraction of the cell.
        ExpectRing(lines[0], level, 0.5);
    }
}

TEST(ContourTracer, RefinedBlocksJoinTheirNeighbours) {
    TempDir dir;
    // Refine, twice, the blocks that the ring of radius 40 passes through (and not the others).
    Refinement r;
    r.maxLevel = 2;
    r.refine = [](double x0, double y0, double s, int) {
        double lo = 1e9, hi = -1e9;
        for (double x : {x0, x0 + 2 * s})
            for (double y : {y0, y0 + 2 * s}) {
                lo = std::min(lo, std::hypot(x, y));
                hi = std::max(hi, std::hypot(x, y));
            }
        return lo < 40 + 2 * s && hi > 40 - 2 * s && (x0 > 0 || y0 > 0);
    };
    std::vector<ContourLine> lines = TraceField(dir, Cone, -100, -100, 10, 21, 40.0, r);
    ASSERT_EQ(lines.size(), 1u);
    ExpectRing(lines[0], 40.0, 1.0);
    // Refinement put more points on the refined quarter of the ring than on the coarse one.
    std::size_t refined = 0, coarse = 0;
    for (const ContourPoint& p : lines[0].points) {
        refined += p.x > 0 && p.y > 0;
        coarse += p.x < 0 && p.y < 0;
    }
    EXPECT_GT(refined, 3 * coarse);
}

TEST(ContourTracer, SaddleCellsJoinByTheirCentre) {
    TempDir dir;
    // Corners 1, 0 / 0, 1: the centre 0.5 is high, so the high corners join and each low corner is cut off.
    Field saddle = [](double x, double y) { return static_cast<float>((x > 0) == (y > 0) ? 1.0 : 0.0); };
    std::vector<ContourLine> lines = TraceField(dir, saddle, 0, 0, 1, 2, 0.5);
    ASSERT_EQ(lines.size(), 2u);
    for (const ContourLine& l : lines) {
        ASSERT_EQ(l.points.size(), 2u);
        // Each line runs between the midpoints of the two edges at one low corner, (1, 0) or (0, 1).
        double cx = (l.points[0].x + l.points[1].x) / 2, cy = (l.points[0].y + l.points[1].y) / 2;
        EXPECT_TRUE((cx == 0.75 && cy == 0.25) || (cx == 0.25 && cy == 0.75)) << cx << ", " << cy;
    }
    // z = x * y: the saddle's own levels give the two branches of a hyperbola each side, never crossing.
    Field hyperbolic = [](double x, double y) { return static_cast<float>(x * y); };
    std::vector<ContourLine> branches = TraceField(dir, hyperbolic, -50, -50, 5, 21, 400.0);
    ASSERT_EQ(branches.size(), 2u);
    for (const ContourLine& l : branches)
        for (const ContourPoint& p : l.points)
            EXPECT_GT(p.x * p.y, 0.0);
}

TEST(ContourTracer, NodesWithoutLevelDrawNothing) {
    TempDir dir;
    // The cone with a square hole of no-value nodes across the ring of radius 40.
    Field holed = [](double x, double y) {
        return x >= 30 && x <= 50 && y >= -10 && y <= 10 ? GridNoValue : Cone(x, y);
    };
    std::vector<ContourLine> lines = TraceField(dir, holed, -100, -100, 5, 41, 40.0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(lines[0].closed);
    for (const ContourPoint& p : lines[0].points) {
        EXPECT_FALSE(p.x > 25 && p.x < 55 && p.y > -15 && p.y < 15) << p.x << ", " << p.y;
        EXPECT_NEAR(std::hypot(p.x, p.y), 40.0, 0.5);
    }
    // A field of no values at all.
    EXPECT_TRUE(TraceField(
                    dir, [](double, double) { return GridNoValue; }, 0, 0, 1, 5, 0.0)
                    .empty());
}

TEST(ContourTracer, SubgridOutsideItsParentIsRefused) {
    TempDir dir;
    std::string path = dir / "bad.grd";
    {
        FGridWriter w(path);
        WriteContourGridPrologue(w, 0, {}, 10.0f, 3, 3, 0, 0);
        for (int k = 0; k < 9; ++k)
            w.WriteValue(1.0f);
        w.WriteSubgridHeader("0000", "GRID", 2, 2, 5, 5);
        for (int k = 0; k < 16; ++k)
            w.WriteValue(1.0f);
        w.WriteEnd();
    }
    GridFileData data;
    std::string error;
    ASSERT_TRUE(ReadGridFile(path, data, error)) << error;
    ContourTracer tracer;
    EXPECT_FALSE(tracer.Build(data, error));
    EXPECT_NE(error.find("0000"), std::string::npos);
}

TEST(ContourDrawing, LayerNames) {
    EXPECT_EQ(ContourLayerName(65), "Contour_65");
    EXPECT_EQ(ContourLayerName(-30), "Contour_-30");
    EXPECT_EQ(ContourLayerName(52.5), "Contour_52.5");
    EXPECT_EQ(ContourLayerName(0), "Contour_0");
}

namespace {
// A run of the contouring program in this process, with the configuration the interface writes.
struct ProgramRun {
    ScopedIniDir ini;
    TempDir app;
    TempDir run;
    std::unique_ptr<FNMPlotInterface> files;

    ProgramRun() {
        WritePrivateProfileString("NMPLOT", "NMPlotExecutable", (app / "qarcontour").c_str(), "qar.ini");
        files = std::make_unique<FNMPlotInterface>(run.path(), "", app / "qar");
        std::filesystem::copy_file(std::filesystem::path(QARCONTOUR_PATH).parent_path() / "qartmplt.cfg",
                                   files->templatePath);
    }
    int Run(std::string& message) {
        std::vector<std::string> args = files->Arguments();
        return RunContourProgram({args.begin() + 1, args.end()}, message);
    }
};
} // namespace

TEST(ContourProgram, DrawsTheConfiguredLevelsOfAConeAsRings) {
    ProgramRun p;
    GridFileBuilder(p.files->gridPath, Cone, -100, -100, 5, 41, 41).Write();
    ASSERT_TRUE(WriteNMPlotConfig(*p.files, 20, 60, 20));
    std::string message;
    ASSERT_EQ(p.Run(message), 0) << message;
    ASSERT_TRUE(std::filesystem::exists(p.files->outputPath));
    EXPECT_FALSE(std::filesystem::exists(p.files->outputPath + ".part"));

    std::vector<ContourSetEntity> entities;
    std::string error;
    ASSERT_TRUE(ReadContourSetDXF(p.files->outputPath, entities, error)) << error;
    // Each ring, then its label: the ring lies partly in the grid's triangular zone (below the diagonal
    // from (-100, -100) to (100, 100)), which holds one stretch of it and so one label.
    ASSERT_EQ(entities.size(), 6u);
    const std::vector<ContourPoint> zone{{-100, -100}, {100, -100}, {100, 100}};
    for (std::size_t k = 0; k < 3; ++k) {
        double level = 20.0 * (k + 1);
        SCOPED_TRACE(level);
        const ContourSetEntity& e = entities[2 * k];
        EXPECT_EQ(e.type, ContourSetPolyline);
        EXPECT_EQ(e.layer, ContourLayerName(level));
        // The ring, broken where its label stands: one line from one side of the label round to the other.
        ContourLine ring;
        for (const ContourSetVertex& v : e.vertices) {
            EXPECT_EQ(v.z, level);
            ring.points.push_back({v.x, v.y});
        }
        ASSERT_GE(ring.points.size(), 4u);
        for (const ContourPoint& q : ring.points)
            EXPECT_NEAR(std::hypot(q.x, q.y), level, 0.5) << "at " << q.x << ", " << q.y;
        const ContourSetEntity& label = entities[2 * k + 1];
        const ContourLabelBox box{label.position.x, label.position.y,
                                  label.position.x + label.height * double(label.text.size()),
                                  label.position.y + label.height};
        for (std::size_t i = 0; i + 1 < ring.points.size(); ++i)
            for (int step = 0; step <= 10; ++step) {
                const ContourPoint& a = ring.points[i];
                const ContourPoint& b = ring.points[i + 1];
                const double x = a.x + (b.x - a.x) * step / 10.0, y = a.y + (b.y - a.y) * step / 10.0;
                EXPECT_FALSE(x > box.x0 && x < box.x1 && y > box.y0 && y < box.y1)
                    << "the line runs through its label at " << x << ", " << y;
            }
        // Both ends stand at the label, a fifth of its height clear of it.
        for (const ContourPoint& end : {ring.points.front(), ring.points.back()}) {
            const double dx = std::max({box.x0 - end.x, 0.0, end.x - box.x1});
            const double dy = std::max({box.y0 - end.y, 0.0, end.y - box.y1});
            EXPECT_NEAR(std::max(dx, dy), 0.2 * label.height, 1e-9) << end.x << ", " << end.y;
        }
        EXPECT_EQ(label.type, ContourSetText);
        EXPECT_EQ(label.layer, e.layer);
        EXPECT_EQ(label.text, FormatContourSetReal(level) + " dBA");
        EXPECT_DOUBLE_EQ(label.height, 2.5) << "half the grid's spacing";
        // Centred on a point of the ring inside the zone, the whole label inside the zone.
        EXPECT_EQ(label.justification, 1);
        EXPECT_NEAR(std::hypot(label.alignX, label.alignY), level, 0.5);
        EXPECT_TRUE(InsideZone(zone, {label.alignX, label.alignY}, 0.05));
        const double width = label.height * static_cast<double>(label.text.size());
        EXPECT_NEAR(label.position.x, label.alignX - width / 2, 1e-9);
        EXPECT_NEAR(label.position.y, label.alignY - label.height / 2, 1e-9);
        for (ContourPoint corner : {ContourPoint{label.position.x, label.position.y},
                                    ContourPoint{label.position.x + width, label.position.y + label.height}})
            EXPECT_TRUE(InsideZone(zone, corner, 0.05)) << corner.x << ", " << corner.y;
    }

    // Header extents, a layer table with every layer used, and only entities the drawing import reads.
    std::vector<std::string> lines = FileLines(p.files->outputPath);
    auto at = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s) - lines.begin(); };
    ASSERT_LT(at("$EXTMIN"), at("$EXTMAX"));
    EXPECT_EQ(lines[static_cast<std::size_t>(at("$EXTMIN")) + 2], "-100");
    EXPECT_EQ(lines[static_cast<std::size_t>(at("$EXTMAX")) + 2], "100");
    EXPECT_LT(at("HEADER"), at("TABLES"));
    EXPECT_LT(at("TABLES"), at("ENTITIES"));
    for (const char* layer : {"Contour_20", "Contour_40", "Contour_60"})
        EXPECT_LT(at(layer), at("ENTITIES")) << layer;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "LWPOLYLINE"), 0);
    EXPECT_EQ(lines.back(), "EOF");
}

// A line is broken where its labels stand, a margin clear of each: a straight line into two, a ring into
// one line from one side of its label round to the other; a line no label touches stays whole.
TEST(ContourDrawing, LinesAreBrokenWhereTheirLabelsStand) {
    const ContourLine straight{60.0, false, {{0, 0}, {50, 0}, {100, 0}}};
    const ContourLabelBox box{44, -1, 56, 1};
    std::vector<ContourLine> pieces = ContourLineOutside(straight, {box}, 0.5);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].points.size(), 2u);
    EXPECT_DOUBLE_EQ(pieces[0].points.back().x, 43.5);
    EXPECT_DOUBLE_EQ(pieces[1].points.front().x, 56.5);
    EXPECT_DOUBLE_EQ(pieces[1].points.back().x, 100.0);
    EXPECT_FALSE(pieces[0].closed || pieces[1].closed);

    const ContourLine square{60.0, true, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}};
    pieces = ContourLineOutside(square, {{4, -1, 6, 1}}, 0.0);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_FALSE(pieces[0].closed);
    ASSERT_EQ(pieces[0].points.size(), 6u);
    EXPECT_DOUBLE_EQ(pieces[0].points.front().x, 6.0);
    EXPECT_DOUBLE_EQ(pieces[0].points.back().x, 4.0);

    pieces = ContourLineOutside(square, {{20, 20, 30, 22}}, 0.5);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_TRUE(pieces[0].closed);
    EXPECT_EQ(pieces[0].points.size(), square.points.size());
}

TEST(ContourProgram, BadInputGivesAClearErrorAndNoDrawing) {
    struct Case {
        const char* name;
        std::function<void(ProgramRun&)> spoil;
        int code;
        const char* words;
    } cases[] = {
        {"missing grid", [](ProgramRun& p) { std::filesystem::remove(p.files->gridPath); }, 3, "grid"},
        {"grid without end record",
         [](ProgramRun& p) {
             auto b = FileBytes(p.files->gridPath);
             WriteFile(p.files->gridPath, std::string(b.begin(), b.end() - 8));
         },
         3, "end record"},
        {"grid of text", [](ProgramRun& p) { WriteFile(p.files->gridPath, "not a grid at all\n"); }, 3,
         "title"},
        {"missing configuration", [](ProgramRun& p) { std::filesystem::remove(p.files->configPath); }, 2,
         "configuration"},
        {"configuration without drawing",
         [](ProgramRun& p) { WriteFile(p.files->configPath, ">13\n1\n1\n-9999\n"); }, 2, "entry 8"},
        {"levels without end",
         [](ProgramRun& p) { WriteFile(p.files->configPath, ">8\na.dxf\n>13\n1\n1\n1\n"); }, 2, "-9999"},
        {"level that is no number",
         [](ProgramRun& p) { WriteFile(p.files->configPath, ">8\na.dxf\n>13\n1\n1\n1\nfifty\n1\n-9999\n"); },
         2, "fifty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun p;
        GridFileBuilder(p.files->gridPath, Cone, -10, -10, 5, 5, 5).Write();
        ASSERT_TRUE(WriteNMPlotConfig(*p.files, 0, 10, 5));
        c.spoil(p);
        std::string message;
        EXPECT_EQ(p.Run(message), c.code);
        EXPECT_NE(message.find(c.words), std::string::npos) << message;
        EXPECT_FALSE(std::filesystem::exists(p.files->outputPath));
    }
    std::string message;
    EXPECT_EQ(RunContourProgram({"/bat"}, message), 1);
    EXPECT_NE(message.find("usage"), std::string::npos);
}

TEST(ContourProgram, RandomlyDamagedGridsNeverCrash) {
    TempDir dir;
    std::string good = dir / "good.grd";
    Refinement r;
    r.maxLevel = 2;
    r.refine = [](double x0, double y0, double, int) { return x0 >= 0 && y0 >= 0; };
    GridFileBuilder(good, Cone, -20, -20, 5, 9, 9).Write(r);
    const std::vector<unsigned char> bytes = FileBytes(good);
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    int accepted = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<unsigned char> b = bytes;
        int flips = 1 + static_cast<int>(next() % 4);
        for (int k = 0; k < flips; ++k)
            b[next() % b.size()] = static_cast<unsigned char>(next() >> 8);
        if (round % 5 == 0)
            b.resize(next() % b.size());
        std::string path = dir / "damaged.grd";
        WriteFile(path, std::string(b.begin(), b.end()));
        GridFileData data;
        std::string error;
        if (ReadGridFile(path, data, error)) {
            ContourTracer tracer;
            if (tracer.Build(data, error)) {
                ++accepted;
                tracer.Trace(10.0);
            }
        } else {
            EXPECT_FALSE(error.empty());
        }
        QARGridReader header(path);
        header.ReadHeader();
    }
    // Many damages hit only values, which stay readable.
    EXPECT_GT(accepted, 0);
}

// A line gets a label on every stretch of it inside the zone, centred on the line where the label fits
// inside, else starting at the line; stretches outside get none.
TEST(ContourLabels, OneOnEveryStretchInsideTheZone) {
    // A U-shaped zone: its two arms run up from y = 0 to 100, joined below y = 20.
    const std::vector<ContourPoint> zone{{0, 0},   {100, 0}, {100, 100}, {70, 100},
                                         {70, 20}, {30, 20}, {30, 100},  {0, 100}};
    const auto line = [](std::initializer_list<ContourPoint> points) {
        ContourLine l;
        l.level = 55;
        l.points = points;
        return l;
    };
    struct Case {
        const char* name;
        ContourLine line;
        std::vector<ContourPoint> zone;
        std::size_t labels;
        bool centred;
    } cases[] = {
        {"across both arms", line({{-10, 60}, {110, 60}}), zone, 2, true},
        {"along the joined foot", line({{-10, 10}, {110, 10}}), zone, 1, true},
        {"outside", line({{-10, 150}, {110, 150}}), zone, 0, false},
        {"without a zone", line({{-10, 150}, {110, 150}}), {}, 1, true},
        {"too short to hold the label inside", line({{1, 50}, {1.5, 50}}), zone, 1, false},
        {"along the edge", line({{0, 0}, {100, 0}}), zone, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ContourLabel> labels = PlaceContourLabels(c.line, c.zone, "55 dBA", 4.0);
        ASSERT_EQ(labels.size(), c.labels);
        for (const ContourLabel& label : labels) {
            EXPECT_EQ(label.text, "55 dBA");
            EXPECT_EQ(label.centred, c.centred);
            EXPECT_TRUE(InsideZone(c.zone, {label.x, label.y}, 0.05));
            // The label names a point of the line.
            const ContourPoint& a = c.line.points.front();
            const ContourPoint& b = c.line.points.back();
            EXPECT_NEAR((label.alignX - a.x) * (b.y - a.y) - (label.alignY - a.y) * (b.x - a.x), 0.0, 1e-6);
        }
    }
    EXPECT_EQ(ContourLabelText(62.5, 0), "62.5 dBA");
    EXPECT_EQ(ContourLabelText(-3, 1), "-3 dB");
    EXPECT_EQ(ContourLabelText(0, 2), "0 dB");
}

// Lines closer together than a label is wide: each label is placed clear of those placed before it, so
// that no two cover each other, and every line keeps its label.
TEST(ContourLabels, LabelsOfNearbyLinesNeverOverlap) {
    TempDir dir;
    const std::string path = dir / "slope.grd";
    // Level 0.5 x + 10: the lines of levels 3 dB apart run up the grid 6 ft apart, under labels 30 ft wide.
    GridFileBuilder(
        path, [](double x, double) { return static_cast<float>(0.5 * x + 10.0); }, 0, 0, 10, 21, 21)
        .Write();
    GridFileData data;
    std::string error;
    ASSERT_TRUE(ReadGridFile(path, data, error)) << error;
    ContourTracer tracer;
    ASSERT_TRUE(tracer.Build(data, error)) << error;
    std::vector<double> levels;
    for (double level = 13; level < 100; level += 3)
        levels.push_back(level);
    const std::vector<LabelledContourLine> lines = LabelledContourLines(tracer, levels, {}, 0, 10.0);
    ASSERT_EQ(lines.size(), levels.size());
    std::vector<ContourLabelBox> boxes;
    for (const LabelledContourLine& line : lines) {
        ASSERT_EQ(line.labels.size(), 1u) << line.line.level;
        const ContourLabel& label = line.labels[0];
        // A character is as wide as the label is high.
        boxes.push_back(
            {label.x, label.y, label.x + label.height * double(label.text.size()), label.y + label.height});
    }
    for (std::size_t a = 0; a < boxes.size(); ++a)
        for (std::size_t b = a + 1; b < boxes.size(); ++b)
            EXPECT_FALSE(boxes[a].x0 < boxes[b].x1 && boxes[b].x0 < boxes[a].x1 &&
                         boxes[a].y0 < boxes[b].y1 && boxes[b].y0 < boxes[a].y1)
                << lines[a].labels[0].text << " and " << lines[b].labels[0].text;
}
