/*
 * Builds small DXF drawings as text, puts them in the temporary folder of the run database, and
 * reads back what an import left behind. A test chains DxfText calls, saves the result with Write
 * and hands the path to an import. Afterwards Objects and ObjectCount look at the database, while
 * Entities, Types and VertexXY walk the lists in memory. SetUp has to register the classes before
 * it opens the database that the other members use.
 */
#include "ImportFixture.h"

#include "NOBJECT/RunDataClasses.h"
#include "platform/objdb/PtSet.h"

#include <fstream>
#include <sstream>

DxfText& DxfText::Group(int code, const std::string& value) {
    text += std::to_string(code) + "\n" + value + "\n";
    return *this;
}

DxfText& DxfText::Group(int code, double value) {
    std::ostringstream s;
    // Seventeen significant digits let a double survive the trip through text unchanged; the
    // default six would turn 500.1234 into 500.123.
    s.precision(17);
    s << value;
    return Group(code, s.str());
}

DxfText& DxfText::Line(const std::string& layer, double x1, double y1, double x2, double y2) {
    return Group(0, "LINE")
        .Group(8, layer)
        .Group(10, x1)
        .Group(20, y1)
        .Group(30, 0.0)
        .Group(11, x2)
        .Group(21, y2)
        .Group(31, 0.0);
}

DxfText& DxfText::Text(const std::string& layer, double x, double y) {
    return Group(0, "TEXT").Group(8, layer).Group(10, x).Group(20, y).Group(30, 0.0).Group(40, 1.0).Group(
        1, layer);
}

DxfText& DxfText::Layer(const std::string& name, int flags, int color) {
    return Group(0, "LAYER").Group(2, name).Group(70, std::to_string(flags)).Group(62, std::to_string(color));
}

void ImportFixture::SetUp() {
    ASSERT_EQ(RegisterRunDataClasses(), PtOK);
    // A failed ASSERT inside a called function leaves only that function, so the wrapper is what
    // stops SetUp here.
    ASSERT_NO_FATAL_FAILURE(OpenRunDatabase());
}

void ImportFixture::TearDown() {
    CloseRunDatabase();
}

std::string ImportFixture::Data(const std::string& name) {
    return std::string(QAR_TEST_DATA_DIR) + "/uiimports/" + name;
}

std::string ImportFixture::Write(const std::string& name, const std::string& content) {
    std::string path = tmp / name;
    // Binary mode keeps line ends and control bytes as given. The unnamed stream closes at the
    // semicolon, so the file is complete when the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::vector<ImportFixture::Object> ImportFixture::Objects() {
    std::vector<Object> out;
    FDXFPolylineAllSet all(&db);
    FDXFPolyline* object = nullptr;
    for (int16 code = all.Get(object, 0, PtFromStart); code == PtOK;
         code = all.Get(object, 1, PtFromCurrent)) {
        Object o{object->closed, object->maxPoints, {}};
        FPoint* point = nullptr;
        for (int16 c = object->points.Get(point, 0, PtFromStart); c == PtOK;
             c = object->points.Get(point, 1, PtFromCurrent)) {
            o.points.push_back({point->x.value, point->y.value, point->z.value, point->pointNumber});
            object->points.PutBack(point);
        }
        out.push_back(o);
        all.PutBack(object);
    }
    return out;
}

int32 ImportFixture::ObjectCount() {
    FDXFPolylineAllSet all(&db);
    return all.Count();
}

// A null list gives an empty vector, but an item without data gives a null pointer, which Types
// would dereference.
std::vector<QZ_ENTITY*> Entities(LL_LIST_HDR* list) {
    std::vector<QZ_ENTITY*> out;
    for (LL_LIST_ITEM* it = list ? list->first : nullptr; it; it = it->next)
        out.push_back(static_cast<QZ_ENTITY*>(it->data));
    return out;
}

std::vector<int16> Types(LL_LIST_HDR* list) {
    std::vector<int16> out;
    for (QZ_ENTITY* e : Entities(list))
        out.push_back(e->type);
    return out;
}

std::vector<std::pair<double, double>> VertexXY(QZ_ENTITY* polyline) {
    std::vector<std::pair<double, double>> out;
    auto* record = static_cast<QZ_POLYLINE_ENT*>(polyline->data);
    for (QZ_ENTITY* v : Entities(record ? record->vertices : nullptr)) {
        auto* vertex = static_cast<QZ_VERTEX_ENT*>(v->data);
        out.emplace_back(vertex->location.x, vertex->location.y);
    }
    return out;
}
