/*
 * Describes the drawing header's variables in a table, and builds and frees the header itself. A
 * row of qz_header_vars ties a variable name to a value kind and a byte offset in QZ_HEADER, so a
 * field can be reached by name without a branch of its own. QZ_CREATE_HEADER allocates a zeroed
 * header and fills in the defaults that are not zero; QZ_PURGE_HEADER walks the table to find the
 * strings to free. The strings are therefore heap copies owned by the header, and the table
 * decides which of them are released.
 */
#include "cadkit/qz_header.h"

#include <cstddef>
#include <cstdlib>

#include "cadkit/qz_list.h"

// The kind must agree with the type of the field at the offset, and the compiler does not check
// it: with QZ_HV_STRING on a number, QZ_PURGE_HEADER would pass that number to free as a pointer,
// while a string field without a row would leak. The field's address is the header's address plus
// the offset; for $CLAYER that is the address of the char pointer CLAYER. Rows stand in
// alphabetical order of name, though the loop in QZ_PURGE_HEADER works in any order. offsetof
// keeps the offsets right when fields of QZ_HEADER are moved or added.
const QZ_HEADER_VAR qz_header_vars[] = {
    {"$ACADVER", QZ_HV_STRING, offsetof(QZ_HEADER, ACADVER)},
    {"$ANGBASE", QZ_HV_REAL, offsetof(QZ_HEADER, ANGBASE)},
    {"$ANGDIR", QZ_HV_INT, offsetof(QZ_HEADER, ANGDIR)},
    {"$ATTDIA", QZ_HV_INT, offsetof(QZ_HEADER, ATTDIA)},
    {"$ATTMODE", QZ_HV_INT, offsetof(QZ_HEADER, ATTMODE)},
    {"$ATTREQ", QZ_HV_INT, offsetof(QZ_HEADER, ATTREQ)},
    {"$AUNITS", QZ_HV_INT, offsetof(QZ_HEADER, AUNITS)},
    {"$AUPREC", QZ_HV_INT, offsetof(QZ_HEADER, AUPREC)},
    {"$AXISMODE", QZ_HV_INT, offsetof(QZ_HEADER, AXISMODE)},
    {"$AXISUNIT", QZ_HV_PNT2, offsetof(QZ_HEADER, AXISUNIT)},
    {"$BLIPMODE", QZ_HV_INT, offsetof(QZ_HEADER, BLIPMODE)},
    {"$CECOLOR", QZ_HV_INT, offsetof(QZ_HEADER, CECOLOR)},
    {"$CELTYPE", QZ_HV_STRING, offsetof(QZ_HEADER, CELTYPE)},
    {"$CHAMFERA", QZ_HV_REAL, offsetof(QZ_HEADER, CHAMFERA)},
    {"$CHAMFERB", QZ_HV_REAL, offsetof(QZ_HEADER, CHAMFERB)},
    {"$CLAYER", QZ_HV_STRING, offsetof(QZ_HEADER, CLAYER)},
    {"$COORDS", QZ_HV_INT, offsetof(QZ_HEADER, COORDS)},
    {"$DIMALT", QZ_HV_INT, offsetof(QZ_HEADER, DIMALT)},
    {"$DIMALTD", QZ_HV_INT, offsetof(QZ_HEADER, DIMALTD)},
    {"$DIMALTF", QZ_HV_REAL, offsetof(QZ_HEADER, DIMALTF)},
    {"$DIMAPOST", QZ_HV_STRING, offsetof(QZ_HEADER, DIMAPOST)},
    {"$DIMASO", QZ_HV_INT, offsetof(QZ_HEADER, DIMASO)},
    {"$DIMASZ", QZ_HV_REAL, offsetof(QZ_HEADER, DIMASZ)},
    {"$DIMBLK", QZ_HV_STRING, offsetof(QZ_HEADER, DIMBLK)},
    {"$DIMBLK1", QZ_HV_STRING, offsetof(QZ_HEADER, DIMBLK1)},
    {"$DIMBLK2", QZ_HV_STRING, offsetof(QZ_HEADER, DIMBLK2)},
    {"$DIMCEN", QZ_HV_REAL, offsetof(QZ_HEADER, DIMCEN)},
    {"$DIMCLRD", QZ_HV_INT, offsetof(QZ_HEADER, DIMCLRD)},
    {"$DIMCLRE", QZ_HV_INT, offsetof(QZ_HEADER, DIMCLRE)},
    {"$DIMCLRT", QZ_HV_INT, offsetof(QZ_HEADER, DIMCLRT)},
    {"$DIMDLE", QZ_HV_REAL, offsetof(QZ_HEADER, DIMDLE)},
    {"$DIMDLI", QZ_HV_REAL, offsetof(QZ_HEADER, DIMDLI)},
    {"$DIMEXE", QZ_HV_REAL, offsetof(QZ_HEADER, DIMEXE)},
    {"$DIMEXO", QZ_HV_REAL, offsetof(QZ_HEADER, DIMEXO)},
    {"$DIMGAP", QZ_HV_REAL, offsetof(QZ_HEADER, DIMGAP)},
    {"$DIMLFAC", QZ_HV_REAL, offsetof(QZ_HEADER, DIMLFAC)},
    {"$DIMLIM", QZ_HV_INT, offsetof(QZ_HEADER, DIMLIM)},
    {"$DIMPOST", QZ_HV_STRING, offsetof(QZ_HEADER, DIMPOST)},
    {"$DIMRND", QZ_HV_REAL, offsetof(QZ_HEADER, DIMRND)},
    {"$DIMSAH", QZ_HV_INT, offsetof(QZ_HEADER, DIMSAH)},
    {"$DIMSCALE", QZ_HV_REAL, offsetof(QZ_HEADER, DIMSCALE)},
    {"$DIMSE1", QZ_HV_INT, offsetof(QZ_HEADER, DIMSE1)},
    {"$DIMSE2", QZ_HV_INT, offsetof(QZ_HEADER, DIMSE2)},
    {"$DIMSHO", QZ_HV_INT, offsetof(QZ_HEADER, DIMSHO)},
    {"$DIMSOXD", QZ_HV_INT, offsetof(QZ_HEADER, DIMSOXD)},
    {"$DIMSTYLE", QZ_HV_STRING, offsetof(QZ_HEADER, DIMSTYLE)},
    {"$DIMTAD", QZ_HV_INT, offsetof(QZ_HEADER, DIMTAD)},
    {"$DIMTFAC", QZ_HV_REAL, offsetof(QZ_HEADER, DIMTFAC)},
    {"$DIMTIH", QZ_HV_INT, offsetof(QZ_HEADER, DIMTIH)},
    {"$DIMTIX", QZ_HV_INT, offsetof(QZ_HEADER, DIMTIX)},
    {"$DIMTM", QZ_HV_REAL, offsetof(QZ_HEADER, DIMTM)},
    {"$DIMTOFL", QZ_HV_INT, offsetof(QZ_HEADER, DIMTOFL)},
    {"$DIMTOH", QZ_HV_INT, offsetof(QZ_HEADER, DIMTOH)},
    {"$DIMTOL", QZ_HV_INT, offsetof(QZ_HEADER, DIMTOL)},
    {"$DIMTP", QZ_HV_REAL, offsetof(QZ_HEADER, DIMTP)},
    {"$DIMTSZ", QZ_HV_REAL, offsetof(QZ_HEADER, DIMTSZ)},
    {"$DIMTVP", QZ_HV_REAL, offsetof(QZ_HEADER, DIMTVP)},
    {"$DIMTXT", QZ_HV_REAL, offsetof(QZ_HEADER, DIMTXT)},
    {"$DIMZIN", QZ_HV_INT, offsetof(QZ_HEADER, DIMZIN)},
    {"$DRAGMODE", QZ_HV_INT, offsetof(QZ_HEADER, DRAGMODE)},
    {"$DWGCODEPAGE", QZ_HV_INT, offsetof(QZ_HEADER, DWGCODEPAGE)},
    {"$ELEVATION", QZ_HV_REAL, offsetof(QZ_HEADER, ELEVATION)},
    {"$EXTMAX", QZ_HV_PNT3, offsetof(QZ_HEADER, EXTMAX)},
    {"$EXTMIN", QZ_HV_PNT3, offsetof(QZ_HEADER, EXTMIN)},
    {"$FASTZOOM", QZ_HV_INT, offsetof(QZ_HEADER, FASTZOOM)},
    {"$FILLETRAD", QZ_HV_REAL, offsetof(QZ_HEADER, FILLETRAD)},
    {"$FILLMODE", QZ_HV_INT, offsetof(QZ_HEADER, FILLMODE)},
    {"$GRIDMODE", QZ_HV_INT, offsetof(QZ_HEADER, GRIDMODE)},
    {"$GRIDUNIT", QZ_HV_PNT2, offsetof(QZ_HEADER, GRIDUNIT)},
    {"$HANDLING", QZ_HV_INT, offsetof(QZ_HEADER, HANDLING)},
    {"$HANDSEED", QZ_HV_STRING, offsetof(QZ_HEADER, HANDSEED)},
    {"$INSBASE", QZ_HV_PNT3, offsetof(QZ_HEADER, INSBASE)},
    {"$LIMCHECK", QZ_HV_INT, offsetof(QZ_HEADER, LIMCHECK)},
    {"$LIMMAX", QZ_HV_PNT2, offsetof(QZ_HEADER, LIMMAX)},
    {"$LIMMIN", QZ_HV_PNT2, offsetof(QZ_HEADER, LIMMIN)},
    {"$LTSCALE", QZ_HV_REAL, offsetof(QZ_HEADER, LTSCALE)},
    {"$LUNITS", QZ_HV_INT, offsetof(QZ_HEADER, LUNITS)},
    {"$LUPREC", QZ_HV_INT, offsetof(QZ_HEADER, LUPREC)},
    {"$MAXACTVP", QZ_HV_INT, offsetof(QZ_HEADER, MAXACTVP)},
    {"$MENU", QZ_HV_STRING, offsetof(QZ_HEADER, MENU)},
    {"$MIRRTEXT", QZ_HV_INT, offsetof(QZ_HEADER, MIRRTEXT)},
    {"$ORTHOMODE", QZ_HV_INT, offsetof(QZ_HEADER, ORTHOMODE)},
    {"$OSMODE", QZ_HV_INT, offsetof(QZ_HEADER, OSMODE)},
    {"$PDMODE", QZ_HV_INT, offsetof(QZ_HEADER, PDMODE)},
    {"$PDSIZE", QZ_HV_REAL, offsetof(QZ_HEADER, PDSIZE)},
    {"$PELEVATION", QZ_HV_REAL, offsetof(QZ_HEADER, PELEVATION)},
    {"$PEXTMAX", QZ_HV_PNT3, offsetof(QZ_HEADER, PEXTMAX)},
    {"$PEXTMIN", QZ_HV_PNT3, offsetof(QZ_HEADER, PEXTMIN)},
    {"$PLIMCHECK", QZ_HV_INT, offsetof(QZ_HEADER, PLIMCHECK)},
    {"$PLIMMAX", QZ_HV_PNT2, offsetof(QZ_HEADER, PLIMMAX)},
    {"$PLIMMIN", QZ_HV_PNT2, offsetof(QZ_HEADER, PLIMMIN)},
    {"$PLINEGEN", QZ_HV_INT, offsetof(QZ_HEADER, PLINEGEN)},
    {"$PLINEWID", QZ_HV_REAL, offsetof(QZ_HEADER, PLINEWID)},
    {"$PSLTSCALE", QZ_HV_INT, offsetof(QZ_HEADER, PSLTSCALE)},
    {"$PUCSNAME", QZ_HV_STRING, offsetof(QZ_HEADER, PUCSNAME)},
    {"$PUCSORG", QZ_HV_PNT3, offsetof(QZ_HEADER, PUCSORG)},
    {"$PUCSXDIR", QZ_HV_PNT3, offsetof(QZ_HEADER, PUCSXDIR)},
    {"$PUCSYDIR", QZ_HV_PNT3, offsetof(QZ_HEADER, PUCSYDIR)},
    {"$QTEXTMODE", QZ_HV_INT, offsetof(QZ_HEADER, QTEXTMODE)},
    {"$REGENMODE", QZ_HV_INT, offsetof(QZ_HEADER, REGENMODE)},
    {"$SHADEDGE", QZ_HV_INT, offsetof(QZ_HEADER, SHADEDGE)},
    {"$SHADEDIF", QZ_HV_INT, offsetof(QZ_HEADER, SHADEDIF)},
    {"$SKETCHINC", QZ_HV_REAL, offsetof(QZ_HEADER, SKETCHINC)},
    {"$SKPOLY", QZ_HV_INT, offsetof(QZ_HEADER, SKPOLY)},
    {"$SNAPANG", QZ_HV_REAL, offsetof(QZ_HEADER, SNAPANG)},
    {"$SNAPBASE", QZ_HV_PNT2, offsetof(QZ_HEADER, SNAPBASE)},
    {"$SNAPISOPAIR", QZ_HV_INT, offsetof(QZ_HEADER, SNAPISOPAIR)},
    {"$SNAPMODE", QZ_HV_INT, offsetof(QZ_HEADER, SNAPMODE)},
    {"$SNAPSTYLE", QZ_HV_INT, offsetof(QZ_HEADER, SNAPSTYLE)},
    {"$SNAPUNIT", QZ_HV_PNT2, offsetof(QZ_HEADER, SNAPUNIT)},
    {"$SPLFRAME", QZ_HV_INT, offsetof(QZ_HEADER, SPLFRAME)},
    {"$SPLINESEGS", QZ_HV_INT, offsetof(QZ_HEADER, SPLINESEGS)},
    {"$SPLINETYPE", QZ_HV_INT, offsetof(QZ_HEADER, SPLINETYPE)},
    {"$SURFTAB1", QZ_HV_INT, offsetof(QZ_HEADER, SURFTAB1)},
    {"$SURFTAB2", QZ_HV_INT, offsetof(QZ_HEADER, SURFTAB2)},
    {"$SURFTYPE", QZ_HV_INT, offsetof(QZ_HEADER, SURFTYPE)},
    {"$SURFU", QZ_HV_INT, offsetof(QZ_HEADER, SURFU)},
    {"$SURFV", QZ_HV_INT, offsetof(QZ_HEADER, SURFV)},
    {"$TDCREATE", QZ_HV_REAL, offsetof(QZ_HEADER, TDCREATE)},
    {"$TDINDWG", QZ_HV_REAL, offsetof(QZ_HEADER, TDINDWG)},
    {"$TDUPDATE", QZ_HV_REAL, offsetof(QZ_HEADER, TDUPDATE)},
    {"$TDUSRTIMER", QZ_HV_REAL, offsetof(QZ_HEADER, TDUSRTIMER)},
    {"$TEXTSIZE", QZ_HV_REAL, offsetof(QZ_HEADER, TEXTSIZE)},
    {"$TEXTSTYLE", QZ_HV_STRING, offsetof(QZ_HEADER, TEXTSTYLE)},
    {"$THICKNESS", QZ_HV_REAL, offsetof(QZ_HEADER, THICKNESS)},
    {"$TILEMODE", QZ_HV_INT, offsetof(QZ_HEADER, TILEMODE)},
    {"$TRACEWID", QZ_HV_REAL, offsetof(QZ_HEADER, TRACEWID)},
    {"$UCSNAME", QZ_HV_STRING, offsetof(QZ_HEADER, UCSNAME)},
    {"$UCSORG", QZ_HV_PNT3, offsetof(QZ_HEADER, UCSORG)},
    {"$UCSXDIR", QZ_HV_PNT3, offsetof(QZ_HEADER, UCSXDIR)},
    {"$UCSYDIR", QZ_HV_PNT3, offsetof(QZ_HEADER, UCSYDIR)},
    {"$UNITMODE", QZ_HV_INT, offsetof(QZ_HEADER, UNITMODE)},
    {"$USERI1", QZ_HV_INT, offsetof(QZ_HEADER, USERI1)},
    {"$USERI2", QZ_HV_INT, offsetof(QZ_HEADER, USERI2)},
    {"$USERI3", QZ_HV_INT, offsetof(QZ_HEADER, USERI3)},
    {"$USERI4", QZ_HV_INT, offsetof(QZ_HEADER, USERI4)},
    {"$USERI5", QZ_HV_INT, offsetof(QZ_HEADER, USERI5)},
    {"$USERR1", QZ_HV_REAL, offsetof(QZ_HEADER, USERR1)},
    {"$USERR2", QZ_HV_REAL, offsetof(QZ_HEADER, USERR2)},
    {"$USERR3", QZ_HV_REAL, offsetof(QZ_HEADER, USERR3)},
    {"$USERR4", QZ_HV_REAL, offsetof(QZ_HEADER, USERR4)},
    {"$USERR5", QZ_HV_REAL, offsetof(QZ_HEADER, USERR5)},
    {"$USRTIMER", QZ_HV_INT, offsetof(QZ_HEADER, USRTIMER)},
    {"$VIEWCTR", QZ_HV_PNT2, offsetof(QZ_HEADER, VIEWCTR)},
    {"$VIEWDIR", QZ_HV_PNT3, offsetof(QZ_HEADER, VIEWDIR)},
    {"$VIEWSIZE", QZ_HV_REAL, offsetof(QZ_HEADER, VIEWSIZE)},
    {"$VISRETAIN", QZ_HV_INT, offsetof(QZ_HEADER, VISRETAIN)},
    {"$WORLDVIEW", QZ_HV_INT, offsetof(QZ_HEADER, WORLDVIEW)},
};
// Taken from the array's size, so a new row is counted without further change. It has to be
// computed where the initialiser fixes the array's length; an extern declaration with empty
// brackets has no size to divide.
const int qz_header_var_count = int(sizeof qz_header_vars / sizeof qz_header_vars[0]);

// Returns a header that the caller owns and gives back through QZ_PURGE_HEADER, or null when the
// block cannot be allocated, after a note in the kit's error file.
QZ_HEADER* QZ_CREATE_HEADER() {
    // calloc runs no constructors, so QZ_HEADER has to stay plain data. The zeroed block lets the
    // assignments below name just the defaults that differ from zero: DIMALT, LIMMIN and UCSORG
    // start at zero, and strings without a default, such as ACADVER and HANDSEED, start as null,
    // which free accepts.
    auto* h = static_cast<QZ_HEADER*>(std::calloc(1, sizeof(QZ_HEADER)));
    if (!h) {
        QZ_MEMERR("qz_create_header");
        return nullptr;
    }
    h->ATTMODE = 1;
    h->ATTREQ = 1;
    h->BLIPMODE = 1;
    h->CECOLOR = 256;
    // Strings go through qz_copy_text and do not point at the literal, because QZ_PURGE_HEADER
    // passes them to free. To change one later, qz_replace_text releases the old copy as well. A
    // copy that fails leaves its field null and the header is still returned, so readers have to
    // allow for null.
    h->CELTYPE = qz_copy_text("BYLAYER");
    h->CLAYER = qz_copy_text("0");
    h->COORDS = 1;
    h->DIMALTD = 2;
    h->DIMALTF = 25.4;
    h->DIMASO = 1;
    h->DIMASZ = 0.18;
    h->DIMCEN = 0.09;
    h->DIMDLI = 0.38;
    h->DIMEXE = 0.18;
    h->DIMEXO = 0.0625;
    h->DIMGAP = 0.09;
    // As a multiplier, 1 leaves a length as it is, whereas the zero from calloc would reduce every
    // product to nothing; the same holds for DIMSCALE, DIMTFAC and LTSCALE.
    h->DIMLFAC = 1;
    h->DIMSCALE = 1;
    h->DIMSHO = 1;
    h->DIMSTYLE = qz_copy_text("*UNNAMED");
    h->DIMTFAC = 1;
    h->DIMTIH = 1;
    h->DIMTOH = 1;
    h->DIMTXT = 0.18;
    h->DRAGMODE = 2;
    // The extents start inside out, the maximum far below the minimum, so that the first point
    // taken in by a min and max update sets both: for a coordinate of 3, min(1e20, 3) and
    // max(-1e20, 3) are both 3. Starting from zero would keep the origin inside the box of a
    // drawing that lies wholly elsewhere. A maximum below the minimum thus also tells that no
    // point has been taken in.
    h->EXTMAX = {-1e20, -1e20, -1e20};
    h->EXTMIN = {1e20, 1e20, 1e20};
    h->FILLMODE = 1;
    // LIMMIN keeps its zeros, so the limits run from (0, 0) to (12, 9).
    h->LIMMAX = {12, 9};
    h->LTSCALE = 1;
    h->LUNITS = 2;
    h->LUPREC = 4;
    h->MAXACTVP = 16;
    h->MENU = qz_copy_text("acad");
    h->MIRRTEXT = 1;
    // This second pair of extents starts inside out for the same reason and is stored apart from
    // EXTMAX and EXTMIN.
    h->PEXTMAX = {-1e20, -1e20, -1e20};
    h->PEXTMIN = {1e20, 1e20, 1e20};
    h->PLIMMAX = {12, 9};
    h->PSLTSCALE = 1;
    // Two unit vectors at right angles: their cross product is (0, 0, 1), and with PUCSORG at zero
    // they give the world frame. Axes left at zero would have no direction and could not be
    // normalised.
    h->PUCSXDIR = {1, 0, 0};
    h->PUCSYDIR = {0, 1, 0};
    h->REGENMODE = 1;
    h->SHADEDGE = 1;
    h->SHADEDIF = 70;
    h->SKETCHINC = 0.1;
    h->SPLINESEGS = 8;
    h->SPLINETYPE = 6;
    h->SURFTAB1 = 6;
    h->SURFTAB2 = 6;
    h->SURFTYPE = 6;
    h->SURFU = 6;
    h->SURFV = 6;
    h->TEXTSIZE = 0.2;
    h->TEXTSTYLE = qz_copy_text("STANDARD");
    h->TILEMODE = 1;
    h->TRACEWID = 0.05;
    // The same world frame as for PUCSXDIR and PUCSYDIR, here with UCSORG at zero.
    h->UCSXDIR = {1, 0, 0};
    h->UCSYDIR = {0, 1, 0};
    h->USRTIMER = 1;
    h->WORLDVIEW = 1;
    return h;
}

// Frees the header's strings and then the header. Null is accepted and also gives 0, so the result
// does not tell whether anything was freed. The caller's pointer is not cleared and must not be
// used or purged again.
int16 QZ_PURGE_HEADER(QZ_HEADER* header) {
    if (!header)
        return 0;
    // Offsets count bytes, hence the step through char*; the cast to char** then reads the pointer
    // stored in the field. The $CLAYER row frees the copy of "0", the $LIMMAX row is passed over,
    // and a string still null costs nothing.
    for (int i = 0; i < qz_header_var_count; ++i)
        if (qz_header_vars[i].kind == QZ_HV_STRING)
            std::free(*reinterpret_cast<char**>(reinterpret_cast<char*>(header) + qz_header_vars[i].offset));
    // The header goes last, because the loop reads the string pointers out of it.
    std::free(header);
    return 0;
}
