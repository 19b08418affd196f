// Prints what a DXF file holds as the drawing kit reads it: the header extents, the table records, the
// entities by type, the drawing box and the block definitions.

#include <cstdio>
#include <map>
#include <string>

#include "cadkit/qz_dxf.h"
#include "cadkit/qz_file.h"

namespace {

// Accepts a null list and then prints nothing. Items are counted by name rather than by type code,
// so codes that share a name share a line, and the map prints the names in sorted order whatever
// order the list has.
void printCounts(LL_LIST_HDR* list, const char* indent) {
    std::map<std::string, int> counts;
    for (LL_LIST_ITEM* it = list ? list->first : nullptr; it; it = it->next)
        ++counts[qz_dxf_entity_name(it->data_type)];
    for (const auto& [name, n] : counts)
        std::printf("%s%s %d\n", indent, name.c_str(), n);
}

} // namespace

// Exits with 2 for wrong usage and 1 when the file cannot be opened or the data area not made.
// After that the exit code is 0 even if sections are missing, as the readers' results only change
// the printed text.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qzdxfdump FILE.dxf\n");
        return 2;
    }
    FILE* f = QZ_DXF_OPEN(argv[1], 0);
    if (!f) {
        std::fprintf(stderr, "qzdxfdump: cannot open %s\n", argv[1]);
        return 1;
    }
    QZ_DATA_AREA* da = QZ_CREATE_DATA_AREA();
    if (!da) {
        QZ_CLOSE_FILE(f);
        std::fprintf(stderr, "qzdxfdump: out of memory\n");
        return 1;
    }
    // tables, tableNames and before share one index, so a new table needs the same position in
    // both lists and a larger 8 in the array and the two loops.
    LL_LIST_HDR* tables[] = {da->vport_list, da->ltype_list, da->layer_list, da->style_list,
                             da->view_list,  da->ucs_list,   da->appid_list, da->dimstyle_list};
    const char* tableNames[] = {"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE"};
    int before[8];
    // Counts what the lists hold before any reading, so that only the file's own records are
    // printed: 1 before and 4 after gives 3.
    for (int i = 0; i < 8; ++i)
        before[i] = tables[i]->count;

    // The four readers share f and da. Their order is not the usual order of a DXF file, where
    // BLOCKS comes before ENTITIES.
    int header = QZ_DXFI_READ_HEADER_SECTION(f, da->header);
    int tablesResult = QZ_DXFI_READ_TABLES_SECTION(f, da);
    QZ_DXFI_READ_ENTITIES_SECTION(f, da);
    int blocks = QZ_DXFI_READ_BLOCKS_SECTION(f, da);
    QZ_CLOSE_FILE(f);

    // The extents are printed even after "none"; they are then just what the data area holds.
    const QZ_HEADER* h = da->header;
    std::printf("header: %s\n", header == 0 ? "read" : "none");
    std::printf("  EXTMIN %g %g %g\n", h->EXTMIN.x, h->EXTMIN.y, h->EXTMIN.z);
    std::printf("  EXTMAX %g %g %g\n", h->EXTMAX.x, h->EXTMAX.y, h->EXTMAX.z);
    std::printf("tables: %s\n", tablesResult == 0 ? "read" : "incomplete");
    for (int i = 0; i < 8; ++i)
        std::printf("  %s %d\n", tableNames[i], tables[i]->count - before[i]);
    std::printf("entities: %d\n", da->entity_list->count);
    printCounts(da->entity_list, "  ");
    const QZ_RECT_3D& box = da->scrn_glb->dwg_box;
    // A box with min.x above max.x encloses nothing. The entity count is tested first, so the box
    // is not printed for a drawing without entities.
    if (da->entity_list->count > 0 && box.min.x <= box.max.x)
        std::printf("drawing box: %g %g - %g %g\n", box.min.x, box.min.y, box.max.x, box.max.y);
    else
        std::printf("drawing box: empty\n");
    std::printf("blocks: %d%s\n", da->block_list->count, blocks == 2 ? " (no section)" : "");
    for (LL_LIST_ITEM* it = da->block_list->first; it; it = it->next) {
        auto* b = static_cast<QZ_BLOCK_ENT*>(it->data);
        std::printf("  %s base %g %g %g entities %d\n", b->name ? b->name : "(unnamed)", b->base.x, b->base.y,
                    b->base.z, b->entities ? b->entities->count : 0);
        printCounts(b->entities, "    ");
    }
    // What the reader left out or made up, so that nothing goes without a word.
    if (const QZ_DXF_REPORT* r = da->dxf_report) {
        // Printed whenever a report exists, so the heading can stand alone: each line below
        // appears only for a count, flag or list that has something in it.
        std::printf("left out:\n");
        if (r->binary)
            std::printf("  binary DXF file\n");
        if (r->no_entities)
            std::printf("  no ENTITIES section\n");
        // The casts to long match %ld whatever integer type the count has.
        for (const QZ_DXF_REPORT::Kind& k : r->unread)
            std::printf("  not read %s %ld\n", k.name.c_str(), long(k.count));
        if (r->paper_space)
            std::printf("  paper space %ld\n", long(r->paper_space));
        if (r->list_full)
            std::printf("  beyond a full list %ld\n", long(r->list_full));
        for (const QZ_DXF_REPORT::CutPolyline& c : r->cut)
            std::printf("  POLYLINE %s on %s cut from %ld to %ld vertices\n", c.handle.c_str(),
                        c.layer.c_str(), long(c.vertices), long(c.kept));
        for (const std::string& l : r->layers_made)
            std::printf("  layer made %s\n", l.c_str());
        for (const std::string& b : r->self_inserts)
            std::printf("  block inserts itself %s\n", b.c_str());
        for (const QZ_DXF_REPORT::Kind& k : r->not_finite)
            std::printf("  not finite %s %ld\n", k.name.c_str(), long(k.count));
        for (const QZ_DXF_REPORT::Kind& k : r->beyond_single)
            std::printf("  beyond single precision %s %ld\n", k.name.c_str(), long(k.count));
        for (const QZ_DXF_REPORT::Kind& k : r->not_numbers)
            std::printf("  not a number %s %ld\n", k.name.c_str(), long(k.count));
        if (r->tilted_chords)
            std::printf("  tilted bulges as chords %ld\n", long(r->tilted_chords));
    }
    // Comes last because h, box and r all refer to data reached through da.
    QZ_PURGE_DATA_AREA(da);
    return 0;
}
