/*
 * Parses a grid file of the form FGridWriter writes into a GridFileData. ReadGridFile loads the
 * whole file into Bytes, a cursor whose reads return false instead of passing the end, and walks
 * the records up to ENDF. The flags in Reader enforce the order: encoding before values, spacing
 * and node counts before the grid, the grid before its subgrids. The first fault ends the read
 * with a message that gives the record's byte offset, and data then keeps what was read so far.
 */
#include "CALCSND/contourfiles/GridFile.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// Owns the file's content and a read position. pos must not pass the size, or Left would wrap
// round to a huge number; Seek does not check this, so its caller must.
class Bytes {
public:
    explicit Bytes(std::vector<char> b) : bytes(std::move(b)) {}
    std::size_t Left() const { return bytes.size() - pos; }
    std::size_t Pos() const { return pos; }
    void Seek(std::size_t p) { pos = p; }
    bool Tag(std::string& tag) {
        if (Left() < 4)
            return false;
        tag.assign(bytes.data() + pos, 4);
        pos += 4;
        return true;
    }
    bool Long(int32_t& v) {
        if (Left() < 4)
            return false;
        uint32_t u = 0;
        // Goes from the last byte to the first, so the result does not depend on the host's order:
        // the bytes 1, 2, 0, 0 give 2 * 256 + 1 = 513.
        for (int k = 3; k >= 0; --k)
            u = u << 8 | static_cast<unsigned char>(bytes[pos + static_cast<std::size_t>(k)]);
        v = static_cast<int32_t>(u);
        pos += 4;
        return true;
    }
    bool Float(double& v) {
        int32_t i;
        if (!Long(i))
            return false;
        float f;
        uint32_t u = static_cast<uint32_t>(i);
        std::memcpy(&f, &u, 4);
        v = f;
        return true;
    }
    bool Double(double& v) {
        int32_t lo, hi;
        if (!Long(lo) || !Long(hi))
            return false;
        // lo passes through uint32_t so that a negative one does not spread its sign bit over the
        // upper half.
        uint64_t u = static_cast<uint64_t>(static_cast<uint32_t>(hi)) << 32 | static_cast<uint32_t>(lo);
        std::memcpy(&v, &u, 8);
        return true;
    }
    // limit is the room in the record after the length word. The blanks that pad the text are not
    // consumed here; the jump to the next record skips them.
    bool String(std::string& s, std::size_t limit) {
        int32_t n;
        if (!Long(n) || n < 0 || static_cast<std::size_t>(n) > limit || static_cast<std::size_t>(n) > Left())
            return false;
        s.assign(bytes.data() + pos, static_cast<std::size_t>(n));
        pos += static_cast<std::size_t>(n);
        return true;
    }

private:
    std::vector<char> bytes;
    std::size_t pos = 0;
};

// The state of one read. It holds references only, so the cursor, the data and the error text must
// outlive it.
struct Reader {
    Bytes& b;
    GridFileData& d;
    std::string& error;
    bool haveEncoding = false;
    bool haveCounts = false;
    bool haveGrid = false;
    bool haveSpacing = false;

    // Must match the number of words that Value consumes, since record sizes are checked against
    // it.
    int Words() const { return d.floating && d.precision == 2 ? 2 : 1; }

    bool Value(double& v) {
        if (!d.floating) {
            int32_t i;
            if (!b.Long(i))
                return false;
            // The stored integer is returned as it is, because the file carries no scale: 1.5
            // written with scale 100 reads back as 150.
            v = i;
            return true;
        }
        return d.precision == 2 ? b.Double(v) : b.Float(v);
    }

    // Returns false so that a caller can report and leave in one statement.
    bool Fail(std::size_t at, const std::string& what) {
        error = what + " (record at byte " + std::to_string(at) + ")";
        return false;
    }
};

} // namespace

bool ReadGridFile(const std::string& path, GridFileData& data, std::string& error) {
    // Clears what an earlier read into the same object left behind.
    data = GridFileData{};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the grid file " + path;
        return false;
    }
    std::vector<char> content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Bytes b(std::move(content));
    Reader r{b, data, error};
    std::set<std::string> gridNames;
    bool first = true;
    for (;;) {
        std::size_t at = b.Pos();
        std::string tag;
        int32_t size;
        // Running out of bytes here is an error even after complete records, since only ENDF ends
        // a file properly.
        if (!b.Tag(tag) || !b.Long(size))
            return r.Fail(at, first ? "not a grid file: no title record"
                                    : "the grid file ends without its end record");
        if (first && tag != "TITL")
            return r.Fail(at, "not a grid file: no title record");
        // Dividing what is left avoids multiplying an unchecked size: with 10 bytes left at most 2
        // words are accepted. It also bounds the later allocations, whose counts must match this
        // size.
        if (size < 0 || static_cast<std::size_t>(size) > b.Left() / 4)
            return r.Fail(at, "record " + tag + " has a size of " + std::to_string(size) +
                                  " words, beyond the end of the file");
        std::size_t payload = static_cast<std::size_t>(size) * 4;
        // The next record is found from the size alone, however much of the payload gets read.
        std::size_t next = b.Pos() + payload;
        if (first) {
            std::string vers;
            int32_t one, zero;
            // The eight title characters are read as two tags. The two numbers must be present,
            // but their values are not compared.
            if (tag != "TITL" || size != 4 || !b.Tag(vers) || vers != "Grid" || !b.Tag(vers) ||
                vers != "Vers" || !b.Long(one) || !b.Long(zero))
                return r.Fail(at, "not a grid file: no title record");
            first = false;
        } else if (tag == "ENDF") {
            // Success needs a grid record before the end record; bytes after the end record are
            // not looked at.
            if (!r.haveGrid)
                return r.Fail(at, "the grid file holds no grid record");
            return true;
        } else if (tag == "CASE" || tag == "TEXT" || tag == "MTRC") {
            std::string s;
            // The test keeps an empty payload from wrapping to a huge limit.
            if (!b.String(s, payload >= 4 ? payload - 4 : 0))
                return r.Fail(at, "record " + tag + " holds a malformed string");
            // A repeated CASE or MTRC replaces the earlier one, while TEXT records add up in file
            // order.
            if (tag == "CASE")
                data.caseText = s;
            else if (tag == "TEXT")
                data.texts.push_back(s);
            else
                data.metric = s;
        } else if (tag == "DECM") {
            std::string kind;
            if (size != 2 || !b.Tag(kind) || !b.Long(data.precision) || (kind != "FLOT" && kind != "INTG"))
                return r.Fail(at, "malformed encoding record");
            data.floating = kind == "FLOT";
            r.haveEncoding = true;
        } else if (tag == "DIDJ" || tag == "IRJR" || tag == "XRYR") {
            // Without the encoding neither the width nor the form of the two values is known.
            if (!r.haveEncoding)
                return r.Fail(at, "record " + tag + " comes before the encoding record");
            double u, v;
            if (size != 2 * r.Words() || !r.Value(u) || !r.Value(v) || !std::isfinite(u) || !std::isfinite(v))
                return r.Fail(at, "malformed record " + tag);
            if (tag == "DIDJ") {
                if (!(u > 0) || !(v > 0))
                    return r.Fail(at, "the node spacing must be positive");
                data.di = u;
                data.dj = v;
                r.haveSpacing = true;
            } else if (tag == "IRJR") {
                data.ir = u;
                data.jr = v;
            } else {
                data.xr = u;
                data.yr = v;
            }
        } else if (tag == "NINJ") {
            if (size != 2 || !b.Long(data.ni) || !b.Long(data.nj) || data.ni < 2 || data.nj < 2)
                return r.Fail(at, "malformed node counts: a grid needs at least 2 x 2 nodes");
            r.haveCounts = true;
        } else if (tag == "GRID") {
            if (!r.haveEncoding || !r.haveCounts || !r.haveSpacing)
                return r.Fail(at, "the grid record comes before the encoding, spacing or node counts");
            if (r.haveGrid)
                return r.Fail(at, "a second grid record");
            // Counted in 64 bits, since two int32 counts can multiply far beyond 32: 70000 x 70000
            // nodes are already 4900000000.
            std::int64_t count = std::int64_t{data.ni} * data.nj;
            if (std::int64_t{size} != count * r.Words())
                return r.Fail(at, "the grid record's size does not match " + std::to_string(data.ni) + " x " +
                                      std::to_string(data.nj) + " nodes");
            data.grid.resize(static_cast<std::size_t>(count));
            for (double& v : data.grid)
                if (!r.Value(v))
                    return r.Fail(at, "the grid record is cut off");
            r.haveGrid = true;
            // The main grid takes the name "GRID", so subgrids can name it as parent and none can
            // take that name.
            gridNames.insert("GRID");
        } else if (tag == "SUBG") {
            if (!r.haveGrid)
                return r.Fail(at, "a subgrid comes before the grid record");
            GridFileSubgrid s;
            if (size < 6 || !b.Tag(s.name) || !b.Tag(s.parent) || !b.Long(s.i) || !b.Long(s.j) ||
                !b.Long(s.ni) || !b.Long(s.nj))
                return r.Fail(at, "malformed subgrid record");
            // Odd counts put a parent node at both ends of each side; 3 is the smallest that adds
            // nodes between them.
            if (s.ni < 3 || s.nj < 3 || s.ni % 2 == 0 || s.nj % 2 == 0 || s.ni > 32767 || s.nj > 32767)
                return r.Fail(at, "subgrid " + s.name +
                                      " must have an odd number of nodes, at least 3, each way");
            // The nodes not shared with the parent: 3 x 3 gives (27 - 3 - 3 - 1) / 4 = 5, that is
            // 9 less the 4 corners. With the 6 words of names and indices the size is 11 in single
            // precision and 16 in double.
            std::int64_t count = (3 * std::int64_t{s.ni} * s.nj - s.ni - s.nj - 1) / 4;
            if (std::int64_t{size} != count * r.Words() + 6)
                return r.Fail(at, "the size of subgrid " + s.name + " does not match its node counts");
            // Looked up before the subgrid's own name is added, so a parent has to come earlier in
            // the file and a subgrid cannot be its own parent.
            if (!gridNames.count(s.parent))
                return r.Fail(at, "subgrid " + s.name + " names an unknown parent " + s.parent);
            if (!gridNames.insert(s.name).second)
                return r.Fail(at, "a second subgrid named " + s.name);
            s.values.resize(static_cast<std::size_t>(count));
            for (double& v : s.values)
                if (!r.Value(v))
                    return r.Fail(at, "subgrid " + s.name + " is cut off");
            data.subgrids.push_back(std::move(s));
        }
        // Records of other kinds are passed over.
        b.Seek(next);
    }
}
