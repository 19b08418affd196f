#pragma once
// A run database in a temporary folder for the imports, the scripted boxes and gauges, and helpers that
// write DXF text and look at the import's kit lists.

#include "TempRunDatabase.h"

#include "NOBJECT/FDXFPolyline.h"
#include "UI/imports/FDXFInput.h"
#include "cadkit/qz_list.h"
#include "platform/base/ScriptedServices.h"
#include "platform/objdb/PtBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// DXF text, one group at a time.
class DxfText {
public:
    DxfText& Group(int code, const std::string& value);
    DxfText& Group(int code, double value);
    DxfText& Section(const std::string& name) { return Group(0, "SECTION").Group(2, name); }
    DxfText& EndSection() { return Group(0, "ENDSEC"); }
    DxfText& Eof() { return Group(0, "EOF"); }
    DxfText& Line(const std::string& layer, double x1, double y1, double x2, double y2);
    DxfText& Text(const std::string& layer, double x, double y);
    DxfText& Layer(const std::string& name, int flags, int color);
    const std::string& str() const { return text; }

private:
    std::string text;
};

class ImportFixture : public ::testing::Test, protected TempRunDatabase {
public:
    void SetUp() override;
    void TearDown() override;

    static std::string Data(const std::string& name);
    std::string Write(const std::string& name, const std::string& content);

    // The DXF objects of the run, in the order they were stored, with their points.
    struct Point {
        float x, y, z;
        int16 number;
    };
    struct Object {
        int16 closed;
        int16 count;
        std::vector<Point> points;
    };
    std::vector<Object> Objects();
    int32 ObjectCount();

    ScriptedMessageBox boxes;
    ScriptedGauges gauges;
};

// The entities of a kit list.
std::vector<QZ_ENTITY*> Entities(LL_LIST_HDR* list);
std::vector<int16> Types(LL_LIST_HDR* list);
// The plan coordinates of a polyline's vertices.
std::vector<std::pair<double, double>> VertexXY(QZ_ENTITY* polyline);
