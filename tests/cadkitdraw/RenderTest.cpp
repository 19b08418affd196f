/*
 * Runs the render tool as a separate process on DXF inputs and judges it by its exit code, the PNG
 * it writes and its error output. Image checks compare with stored references, count coloured
 * pixels or compare two outputs with each other. The exit code is checked before an image is
 * loaded, so a failed run is not mistaken for a wrong picture.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include "DrawFixture.h"
#include "ImageCompare.h"

namespace {

// Runs the render tool with a copy of the kit's folder; returns its exit code.
int RunTool(const std::string& args) {
    static KitCopy kit;
    std::string cmd = "QT_QPA_PLATFORM=offscreen QZLINK='" + kit.path() + "' '" + QZDXFRENDER + "' " + args +
                      " 2>/dev/null";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

struct Fixture {
    const char* input;     // under tests/data
    const char* reference; // under tests/data/cadkitdraw
};

class Render : public ::testing::TestWithParam<Fixture> {};

} // namespace

TEST_P(Render, MatchesTheReferenceImage) {
    TempDir dir;
    const std::string data = QAR_TEST_DATA_DIR;
    const std::string out = dir / "out.png";
    ASSERT_EQ(RunTool("'" + data + "/" + GetParam().input + "' '" + out + "'"), 0);
    QImage got(QString::fromStdString(out));
    ASSERT_FALSE(got.isNull());
    const std::string reference = GetParam().reference;
    // Allow for a line's end pixel or an antialiased edge: at most 0.2 % of the image may differ.
    EXPECT_TRUE(MatchesReference(got, data + "/cadkitdraw/" + reference, 0.002,
                                 "render-" + reference.substr(0, reference.rfind('.'))));
    // Something was drawn.
    QImage black(got.size(), QImage::Format_RGB32);
    // A blank output would match a blank reference, so at least some of the picture must differ
    // from plain black.
    black.fill(Qt::black);
    EXPECT_GT(DifferingPixels(got, black), 100);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Render,
                         ::testing::Values(Fixture{"cadkit/simple.dxf", "simple.png"},
                                           Fixture{"cadkit/entities_only.dxf", "entities_only.png"},
                                           Fixture{"cadkit/truncated.dxf", "truncated.png"},
                                           Fixture{"cadkitdraw/gallery.dxf", "gallery.png"}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // extension is cut off: entities_only.png becomes entities_only.
                             std::string name = info.param.reference;
                             return name.substr(0, name.find('.'));
                         });

// Code 2 stands for bad arguments, here none at all or a width of 0, and code 1 for an input that
// cannot be opened. In the path expressions / binds tighter than +, so the file name joins the
// folder before the quotes are added.
TEST(RenderTool, ExitCodes) {
    TempDir dir;
    EXPECT_EQ(RunTool(""), 2);
    EXPECT_EQ(RunTool("'" + dir / "none.dxf" + "' '" + dir / "out.png" + "'"), 1);
    EXPECT_EQ(
        RunTool("'" + std::string(QAR_TEST_DATA_DIR) + "/cadkit/simple.dxf' '" + dir / "out.png" + "' 0 10"),
        2);
    EXPECT_EQ(RunTool("'" + std::string(QAR_TEST_DATA_DIR) + "/cadkit/simple.dxf' '" + dir / "out.png" +
                      "' 320 200"),
              0);
    EXPECT_EQ(QImage(QString::fromStdString(dir / "out.png")).size(), QSize(320, 200));
}

TEST(RenderTool, FollowsTheProgramsLayerRulesAndTellsWhatItDoesNotDraw) {
    // A line on a layer marked referenced (drawn by the program) at the left, an insert on a frozen
    // layer at the right, and an LWPOLYLINE that the kit does not read.
    TempDir dir;
    const std::string out = dir / "out.png", err = dir / "err.txt";
    const std::string input = std::string(QAR_TEST_DATA_DIR) + "/cadkitdraw/layer_rules.dxf";
    static KitCopy kit;
    // The command is built here and not by RunTool, which throws the error output away; this test
    // has to read it.
    std::string cmd = "QT_QPA_PLATFORM=offscreen QZLINK='" + kit.path() + "' '" + QZDXFRENDER + "' '" +
                      input + "' '" + out + "' 300 100 2>'" + err + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // A fixed 32-bit format makes every pixel opaque, so that comparing with qRgb(0, 0, 0) finds
    // just the black ones.
    QImage got = QImage(QString::fromStdString(out)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(got.size(), QSize(300, 100));
    // The image is 300 wide, so x = 150 divides the referenced layer's line from the frozen
    // insert. The right half must be entirely black, as even one pixel there means the frozen
    // layer was drawn.
    int left = 0, right = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != qRgb(0, 0, 0))
                ++(x < 150 ? left : right);
    EXPECT_GT(left, 50);
    EXPECT_EQ(right, 0);
    std::ifstream in(err);
    std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find("not read: 1 LWPOLYLINE"), std::string::npos) << said;
}

TEST(RenderTool, HeightsDoNotShiftEntitiesAndColourZeroIsSeenInModelSpace) {
    // A red line at z 12 (or at z 0) far from the origin, crossed by a line of colour 0 at z 0.
    TempDir dir;
    const std::string data = std::string(QAR_TEST_DATA_DIR) + "/cadkitdraw/";
    QImage images[2];
    const char* inputs[] = {"height12.dxf", "height0.dxf"};
    for (int i = 0; i < 2; ++i) {
        const std::string out = dir / (std::to_string(i) + ".png");
        ASSERT_EQ(RunTool("'" + data + inputs[i] + "' '" + out + "' 400 300"), 0);
        images[i] = QImage(QString::fromStdString(out)).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(images[i].size(), QSize(400, 300));
    }
    // No pixel may differ, as the two inputs are meant to vary only in height and a plan view does
    // not show height. A shift would be easy to miss with a tolerance.
    EXPECT_EQ(DifferingPixels(images[0], images[1], 0), 0) << "the raised line lands on the flat one";
    // Counting in the first image is enough once both are known to be equal. The colour limits
    // leave room for softened edges, and each comparison adds 1 or 0.
    int red = 0, white = 0;
    for (int y = 0; y < images[0].height(); ++y)
        for (int x = 0; x < images[0].width(); ++x) {
            const QRgb p = images[0].pixel(x, y);
            red += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
            white += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
        }
    EXPECT_GT(red, 200);
    EXPECT_GT(white, 200) << "colour 0 in model space is drawn in the foreground colour";
}
