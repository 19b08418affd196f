// Renders a DXF file to a PNG image as the drawing kit draws it.

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cadkit/draw/qz_render.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: qzdxfrender FILE.dxf OUT.png [WIDTH HEIGHT]\n");
        return 2;
    }
    int width = 640, height = 480;
    if (argc == 5) {
        width = std::atoi(argv[3]);
        height = std::atoi(argv[4]);
        if (width < 1 || width > 8000 || height < 1 || height > 8000) {
            std::fprintf(stderr, "qzdxfrender: the size must be 1 to 8000 pixels each way\n");
            return 2;
        }
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    QImage image;
    if (qz_render_dxf(argv[1], width, height, image) != 0) {
        std::fprintf(stderr, "qzdxfrender: cannot read %s\n", argv[1]);
        return 1;
    }
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "qzdxfrender: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
