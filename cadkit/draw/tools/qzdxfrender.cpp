// Renders a DXF file to a PNG image as the drawing kit draws it.

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cadkit/draw/qz_render.h"

// Exit code 2 means a bad command line, 1 a drawing that cannot be read or an image that cannot be
// written, and 0 a saved PNG, even when the report lists things left out. The report goes to
// stderr before the save, so it is printed whether or not the save succeeds.
int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: qzdxfrender FILE.dxf OUT.png [WIDTH HEIGHT]\n");
        return 2;
    }
    int width = 640, height = 480;
    if (argc == 5) {
        width = std::atoi(argv[3]);
        height = std::atoi(argv[4]);
        // atoi gives 0 for text that is not a number, so the lower bound turns away such arguments
        // too.
        if (width < 1 || width > 8000 || height < 1 || height > 8000) {
            std::fprintf(stderr, "qzdxfrender: the size must be 1 to 8000 pixels each way\n");
            return 2;
        }
    }
    // The platform has to be chosen before QGuiApplication is constructed, because Qt picks its
    // platform plugin there. A value the user has already set is kept; otherwise no display is
    // needed.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    QImage image;
    QZ_DXF_REPORT report;
    int rc = qz_render_dxf(argv[1], width, height, image, &report);
    if (rc == 2) {
        std::fprintf(stderr, "qzdxfrender: %s is a binary DXF file; save the drawing as ASCII DXF\n",
                     argv[1]);
        return 1;
    }
    if (rc != 0) {
        std::fprintf(stderr, "qzdxfrender: cannot read %s\n", argv[1]);
        return 1;
    }
    // What the drawing holds and the kit does not draw is said, never dropped without a word.
    for (const QZ_DXF_REPORT::Kind& k : report.unread)
        std::fprintf(stderr, "qzdxfrender: not read: %ld %s\n", long(k.count), k.name.c_str());
    if (report.paper_space)
        std::fprintf(stderr, "qzdxfrender: left out: %ld paper space entities\n", long(report.paper_space));
    if (report.list_full)
        std::fprintf(stderr, "qzdxfrender: left out: %ld entities beyond what a list holds\n",
                     long(report.list_full));
    for (const QZ_DXF_REPORT::CutPolyline& c : report.cut)
        std::fprintf(stderr, "qzdxfrender: POLYLINE %s on layer %s cut from %ld to %ld vertices\n",
                     c.handle.c_str(), c.layer.c_str(), long(c.vertices), long(c.kept));
    for (const std::string& b : report.self_inserts)
        std::fprintf(stderr, "qzdxfrender: block %s inserts itself; it is drawn once\n", b.c_str());
    // The format is named outright, so the output is a PNG whatever extension the path has.
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "qzdxfrender: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
