#pragma once
// A data area bound to a recording device on a 640 x 480 window, with helpers to read the drawn lines.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TempDir.h"
#include "cadkit/draw/qz_draw.h"
#include "cadkit/qz_kit.h"
#include "platform/gdi/TRecordingDC.h"

#include <filesystem>

// Points QZLINK at a folder for the test's lifetime.
class ScopedKitDir {
public:
    explicit ScopedKitDir(const std::string& dir) {
        const char* old = std::getenv("QZLINK");
        had = old != nullptr;
        if (old)
            saved = old;
        setenv("QZLINK", dir.c_str(), 1);
    }
    ~ScopedKitDir() {
        if (had)
            setenv("QZLINK", saved.c_str(), 1);
        else
            unsetenv("QZLINK");
    }

private:
    bool had = false;
    std::string saved;
};

// A copy of the installed kit folder (font and message file), so that the error file the kit writes
// goes to a temporary folder and not into the source tree.
class KitCopy : public TempDir {
public:
    KitCopy() {
        std::filesystem::copy(std::string(QAR_SOURCE_DIR) + "/resources/cadkit", path(),
                              std::filesystem::copy_options::recursive);
        std::error_code ec;
        std::filesystem::remove(path() + "/MSG/QZERR.DAT", ec);
    }
};

struct Seg {
    int x1, y1, x2, y2;
};

class DrawFixture : public ::testing::Test {
protected:
    void SetUp() override {
        da = QZ_CREATE_DATA_AREA();
        ASSERT_NE(da, nullptr);
        sg = da->scrn_glb;
        sg->hdc = &device;
        sg->hwnd = &window;
        QZ_INIT_GRAPHICS(sg, 0);
        // One world unit is ten pixels; world (0, 0) is the bottom left corner of the window.
        Zoom(0, 0, 64, 48);
        dc.Clear();
    }
    void TearDown() override { QZ_PURGE_DATA_AREA(da); }

    void Zoom(double x1, double y1, double x2, double y2, int16 slot = 0) {
        QZ_RECT_2D r{x1, y1, x2, y2};
        QZ_ZOOM_VPORT(sg, slot, &r);
        QZ_RESET_VPORT(sg, slot);
    }

    // Every drawn line, from the pen position at each LineTo.
    std::vector<Seg> Lines() const {
        std::vector<Seg> out;
        int x = 0, y = 0;
        for (const std::string& c : dc.calls) {
            int a, b;
            if (std::sscanf(c.c_str(), "MoveTo(%d,%d)", &a, &b) == 2) {
                x = a;
                y = b;
            } else if (std::sscanf(c.c_str(), "LineTo(%d,%d)", &a, &b) == 2) {
                out.push_back({x, y, a, b});
                x = a;
                y = b;
            }
        }
        return out;
    }
    size_t Count(const std::string& prefix) const { return dc.CallsStartingWith(prefix).size(); }

    QZ_ENTITY* Entity(int16 type, void* data, int16 color = 7, const char* layer = "0",
                      const char* ltype = "BYLAYER") {
        QZ_ENTITY* e = QZ_CREATE_ENTITY();
        QZ_RECT_3D ext{};
        QZ_SET_ENTITY(type, "", layer, ltype, 0, 0, color, 0, 0, 0, 1, &ext, nullptr, data, e);
        owned.push_back(e);
        return e;
    }
    QZ_ENTITY* Line(double x1, double y1, double x2, double y2, const char* ltype = "BYLAYER") {
        QZ_LINE_ENT* l = QZ_CREATE_LINE_ENT();
        QZ_SET_LINE_ENT(x1, y1, 0, x2, y2, 0, l);
        return Entity(QZ_LINE, l, 7, "0", ltype);
    }
    // Entities handed to a list belong to it; the others are freed here.
    void Release(QZ_ENTITY* e) {
        for (auto& o : owned)
            if (o == e)
                o = nullptr;
    }
    void FreeOwned() {
        for (QZ_ENTITY* e : owned)
            if (e)
                QZ_PURGE_ENTITY(e);
        owned.clear();
    }

    TRecordingDC dc{640, 480};
    QzDevice device{&dc};
    QzFixedWindow window{640, 480};
    QZ_DATA_AREA* da = nullptr;
    QZ_SCRN_GLB* sg = nullptr;
    std::vector<QZ_ENTITY*> owned;

public:
    ~DrawFixture() override { FreeOwned(); }
};
