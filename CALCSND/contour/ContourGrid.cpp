/*
 * Fills a grid of nodes over a contour zone with the calculator's values, refines it where
 * interpolation would be too coarse, and writes the result to a grid file. BuildGridFile
 * calculates the primary grid, writes it, then lets Subdivide work down through 5 by 5 subgrids
 * that each take nine values from their parent. All grids share one GridCommon with the mesh,
 * calculator, writer, progress callbacks and the failed and cancelled flags, either of which ends
 * the run. Subgrid names come from a static counter, so the order of writing decides them. With
 * threads, nodes are sent out first and their values are taken in the same order.
 */
#include "CALCSND/contour/ContourGrid.h"

#include "CALCSND/contour/CheckReceiverGeometry.h"
#include "CALCSND/contour/ContourThreads.h"
#include "CALCSND/geometry/CalcGeometry.h"
#include "NOBJECT/FContourZone.h"
#include "NOBJECT/FPoint.h"
#include "platform/base/FResourceString.h"
#include "platform/base/ProgressGauge.h"
#include "platform/base/StringTable.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>

namespace {

char subgridName[5] = {'0', '0', '0', '0', 0};

void Say(const std::function<void(const std::string&)>& to, const std::string& text) {
    // Calling an empty std::function would throw, so a missing callback simply stays silent.
    if (to)
        to(text);
}

void SayId(const std::function<void(const std::string&)>& to, unsigned id) {
    if (!to)
        return;
    FResourceString strings(ApplicationModule(), 255);
    to(strings.Load(id));
}

} // namespace

const char* SubgridNameCounter() {
    return subgridName;
}

void ResetSubgridNameCounter() {
    std::memcpy(subgridName, "0000", 5);
}

// Counts like an odometer with the last character fastest, each running through the 75 ASCII codes
// from '0' to 'z': "0009" is followed by "000:" and "000z" by "0010". After "zzzz" it starts again
// at "0000".
void AdvanceSubgridNameCounter() {
    for (int k = 3; k >= 0; --k) {
        if (subgridName[k] < 'z') {
            ++subgridName[k];
            return;
        }
        subgridName[k] = '0';
    }
}

void MoveNodeOffSegment(double& x, double& y, double ax, double ay, double bx, double by) {
    const double length = std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
    if (length <= 0.0) {
        // A point segment has no direction; step along x so the node still leaves it.
        x += 0.01;
        return;
    }
    x += (by - ay) / length / 100.0;
    y += (bx - ax) / length / 100.0;
}

// Nodes without a value are not drawn, though they still go to the writer. The point is placed at
// the regular grid position, even when the geometry check moved the node for its evaluation.
void FAbstractGrid::AddPoint(int16 i, int16 j, float value) const {
    if (value != GridNoValue && common.addPoint)
        common.addPoint(x0 + static_cast<double>(spacing) * i, y0 + static_cast<double>(spacing) * j, value);
}

namespace {
// The checks of a node before the model: outside the mesh, on a roadway or moved off one twice it has its
// value (true); otherwise false, with x and y where the model evaluates it and z its ground elevation.
bool ValueWithoutModel(FAbstractGrid::GridCommon& common, double& x, double& y, double& z, float& value) {
    QZ_POLY_3D vertex{0, x, y, 0.0};
    value = GridNoValue;
    if (common.mesh->InsideOrNear(&vertex) == 0)
        return true;
    common.mesh->ElevationAt(&vertex);
    z = vertex.z;
    int16 answer = kNodeUsable;
    if (common.checkGeometry) {
        Say(common.setDetail, "Checking receiver geometry");
        // The check can change x and y through its references, so a moved node has to be checked
        // again where it now stands.
        answer = common.checkGeometry(x, y);
        if (answer == kNodeMoved)
            answer = common.checkGeometry(x, y);
        Say(common.setDetail, "");
    }
    if (answer == kNodeOnRoadway)
        value = 120.0f;
    return answer != kNodeUsable;
}
} // namespace

int32 FAbstractGrid::NodeCount() const {
    // When node (0, 0) is inherited, the nodes with even i and even j already have values and are
    // not counted. For 5 by 5 nodes this gives (75 - 5 - 5 - 1) / 4 = 16, which is 25 less the
    // nine inherited ones.
    return IsInherited(0, 0) ? (3 * nx * ny - nx - ny - 1) / 4 : static_cast<int32>(nx) * ny;
}

void FAbstractGrid::Calculate() {
    if (common.threads) {
        // Every node is checked first and the model's nodes go out together.
        std::vector<PendingNode> pending;
        // Its destructor ends the batch however this block is left, also when Take stops early or
        // throws.
        ThreadBatch batch(*common.threads);
        Collect(pending);
        Take(pending);
        return;
    }
    const int32 total = NodeCount();
    int32 done = 0;
    if (common.setRange)
        common.setRange(total);
    for (int16 i = 0; i < nx; ++i) {
        for (int16 j = 0; j < ny; ++j) {
            if (IsInherited(i, j))
                continue;
            double x = x0 + static_cast<double>(spacing) * i;
            double y = y0 + static_cast<double>(spacing) * j;
            double z = 0.0;
            float value = GridNoValue;
            if (!ValueWithoutModel(common, x, y, z, value)) {
                // A failed evaluation shows in the calculator's counter, so the count is compared
                // before and after the call; the value that came with a failure is never stored.
                const int32 failedBefore = common.calculator->failedNodes;
                value = common.calculator->EvaluatePoint(x, y, z);
                if (common.calculator->failedNodes != failedBefore) {
                    common.failed = 1;
                    return;
                }
            }
            SetValue(value, i, j);
            ++done;
            if (common.step && common.step(done, total)) {
                common.cancelled = 1;
                return;
            }
        }
    }
    Say(common.setDetail, "");
    if (common.step)
        common.step(0, total);
}

// The geometry checks run here on the calling thread and only the model's evaluation goes to the
// threads. Nodes are queued in the i, j order of Calculate; one whose value is already known
// carries it along with kNoNode.
void FAbstractGrid::Collect(std::vector<PendingNode>& pending) {
    for (int16 i = 0; i < nx; ++i)
        for (int16 j = 0; j < ny; ++j) {
            if (IsInherited(i, j))
                continue;
            double x = x0 + static_cast<double>(spacing) * i;
            double y = y0 + static_cast<double>(spacing) * j;
            double z = 0.0;
            float value = GridNoValue;
            const bool known = ValueWithoutModel(common, x, y, z, value);
            pending.push_back({i, j, value, known ? kNoNode : common.threads->Add(x, y, z)});
        }
}

void FAbstractGrid::Take(const std::vector<PendingNode>& pending) {
    const int32 total = NodeCount();
    int32 done = 0;
    if (common.setRange)
        common.setRange(total);
    // Waits in sending order, not in the order of completion, so which failed node stops the grid
    // does not depend on how the threads are timed.
    for (const PendingNode& p : pending) {
        float value = p.value;
        if (p.node != kNoNode) {
            // An exception from the evaluation is raised again here, on the calling thread, before
            // the failed flag is looked at.
            const ContourNodeThreads::Node& node = common.threads->Wait(p.node);
            if (node.failure)
                std::rethrow_exception(node.failure);
            if (node.failed) {
                common.failed = 1;
                return;
            }
            value = node.value;
        }
        SetValue(value, p.i, p.j);
        ++done;
        if (common.step && common.step(done, total)) {
            common.cancelled = 1;
            return;
        }
    }
    Say(common.setDetail, "");
    if (common.step)
        common.step(0, total);
}

FAbstractGrid::ThreadBatch::ThreadBatch(ContourNodeThreads& threads) : threads(threads) {
    threads.Start();
}

FAbstractGrid::ThreadBatch::~ThreadBatch() {
    threads.End();
}

void FAbstractGrid::Subdivide() {
    if (level >= common.maxLevel)
        return;
    if (common.threads) {
        SubdivideOnThreads();
        return;
    }
    // One child serves all blocks of this parent in turn, moved along by InitFromParent. Its own
    // Subdivide makes another child one level down, so no more than one subgrid per level exists
    // at a time.
    FSubGrid child(*this);
    // A block is two by two cells and shares its border nodes with its neighbours. The limit keeps
    // node i + 2 inside the grid: 5 nodes give blocks at 0 and 2, so a subgrid has four blocks.
    for (int16 i = 0; i < nx - 2; i = static_cast<int16>(i + 2)) {
        for (int16 j = 0; j < ny - 2; j = static_cast<int16>(j + 2)) {
            child.InitFromParent(i, j);
            if (!child.NeedsSubdivision())
                continue;
            ++common.subgridCount;
            Say(common.setMessage, "Subdividing grid #" + std::to_string(common.subgridCount));
            Say(common.setDetail, "Performing subdivision");
            child.Calculate();
            if (common.Stopped())
                return;
            // Has to come before the child's own subgrids, because it assigns the name that their
            // headers give as parent.
            child.WriteSubgrid();
            if (common.Stopped())
                return;
            child.Subdivide();
            if (common.Stopped())
                return;
        }
    }
}

// A subgrid is known once its parent's values are: each subgrid's nodes go to the threads as soon as its
// parent's values are taken, so the threads never wait for the grids of a level to end. The subgrids' values
// are taken in the order their nodes went out; once all are known, the subgrids are written depth first, each
// followed by its own subgrids, in the order of one thread.
void FAbstractGrid::SubdivideOnThreads() {
    struct Refined {
        // The subgrids made from this one keep a reference to it, so it must stay in place until
        // everything is written.
        std::unique_ptr<FSubGrid> grid;
        std::vector<PendingNode> pending;
        std::vector<std::size_t> children; // the subgrids refining its blocks, in block order
    };
    // A deque, so that a subgrid stays where it is while its own are added.
    std::deque<Refined> refined;
    std::vector<std::size_t> top;
    // Declared after refined and so destroyed before it: the batch has ended by the time the grids
    // go.
    ThreadBatch batch(*common.threads);
    const auto sendOut = [&](FAbstractGrid& parent, std::vector<std::size_t>& into) {
        if (parent.level >= common.maxLevel)
            return;
        for (int16 i = 0; i < parent.nx - 2; i = static_cast<int16>(i + 2))
            for (int16 j = 0; j < parent.ny - 2; j = static_cast<int16>(j + 2)) {
                auto child = std::make_unique<FSubGrid>(parent);
                child->InitFromParent(i, j);
                if (!child->NeedsSubdivision())
                    continue;
                // This is the index of the entry added on the next line, so it must be taken
                // before the deque grows.
                into.push_back(refined.size());
                Refined& r = refined.emplace_back();
                child->Collect(r.pending);
                r.grid = std::move(child);
            }
    };
    sendOut(*this, top);
    // Runs by index because sendOut appends to refined during the loop, which ends when no grid is
    // left to refine. The progress count thus follows the levels, while names are assigned only in
    // the depth-first writing below.
    for (std::size_t k = 0; k < refined.size(); ++k) {
        Refined& r = refined[k];
        ++common.subgridCount;
        Say(common.setMessage, "Subdividing grid #" + std::to_string(common.subgridCount));
        Say(common.setDetail, "Performing subdivision");
        r.grid->Take(r.pending);
        if (common.Stopped())
            return;
        // Swapping with an empty vector releases the memory at once, where clear() would keep its
        // capacity.
        std::vector<PendingNode>().swap(r.pending);
        sendOut(*r.grid, r.children);
    }
    // A lambda cannot call itself by name, so it is handed itself as the first argument.
    const auto write = [&](const auto& self, const std::vector<std::size_t>& grids) -> void {
        for (std::size_t k : grids) {
            refined[k].grid->WriteSubgrid();
            if (common.Stopped())
                return;
            self(self, refined[k].children);
            if (common.Stopped())
                return;
        }
    };
    write(write, top);
}

// Counts how often the spacing can be halved without falling below the minimum. With spacing 100
// and minimum 20, m goes from 20 to 40 to 80 and stops as 50 is less than 80, giving level 2 with
// a spacing of 25; a third halving would give 12.5.
int16 FGrid::MaxSubdivisionLevel(float spacing, float minimumSpacing) {
    float m = minimumSpacing;
    int16 level = 0;
    // A spacing that is not positive would double forever; the count stops at 10 anyway.
    while (spacing / 2.0f >= m && level < 10) {
        m = 2.0f * m;
        ++level;
    }
    return level;
}

FGrid::FGrid(GridCommon& common, int16 contourTolerance, float minimumGridSpacing) : FAbstractGrid(common) {
    const FSurfaceMesh& mesh = *common.mesh;
    spacing = mesh.spacing;
    nx = mesh.columns;
    ny = mesh.rows;
    x0 = mesh.lowerLeftX;
    y0 = mesh.lowerLeftY;
    x1 = mesh.upperRightX;
    y1 = mesh.upperRightY;
    // Subdivide and NeedsSubdivision read the tolerance and the deepest level from the shared
    // state, so the primary grid must be constructed before any refinement.
    common.tolerance = static_cast<float>(contourTolerance);
    common.maxLevel = MaxSubdivisionLevel(spacing, minimumGridSpacing);
    values.assign(static_cast<std::size_t>(nx > 0 ? nx : 0) * static_cast<std::size_t>(ny > 0 ? ny : 0),
                  GridNoValue);
}

// Restarting the counter makes "0000" the first subgrid of every file, so this must run before any
// subgrid is named.
void FGrid::AssignName() {
    std::memcpy(name, "GRID", 5);
    ResetSubgridNameCounter();
}

float FGrid::GetValue(int16 i, int16 j) const {
    // The values of one i lie together: with ny = 4, node (2, 1) is element 9. Indices are not
    // checked.
    return values[static_cast<std::size_t>(i) * ny + j];
}

void FGrid::SetValue(float value, int16 i, int16 j) {
    values[static_cast<std::size_t>(i) * ny + j] = value;
}

void FGrid::WritePrimary(int16 contourType, const std::vector<FGridZonePoint>& zone) {
    AssignName();
    FGridWriter& writer = *common.writer;
    WriteContourGridPrologue(writer, contourType, zone, spacing, nx, ny, x0, y0);
    for (int16 i = 0; i < nx; ++i)
        for (int16 j = 0; j < ny; ++j) {
            const float v = GetValue(i, j);
            writer.WriteValue(v);
            AddPoint(i, j, v);
        }
}

FSubGrid::FSubGrid(FAbstractGrid& parent) : FAbstractGrid(parent.common), parent(parent) {
    level = static_cast<int16>(parent.level + 1);
    // Five nodes at half the parent's spacing span exactly two parent cells in each direction.
    spacing = parent.spacing / 2.0f;
    nx = 5;
    ny = 5;
}

void FSubGrid::AssignName() {
    std::memcpy(name, SubgridNameCounter(), 5);
    AdvanceSubgridNameCounter();
}

// Places the subgrid on the parent block starting at (i, j) and copies its nine nodes to the even
// positions. For the block at (2, 0), parent node (4, 1) becomes values[4][2]. The other positions
// are left alone and have meaning only after the subgrid's own nodes are calculated.
void FSubGrid::InitFromParent(int16 i, int16 j) {
    parentI = i;
    parentJ = j;
    x0 = parent.x0 + static_cast<double>(parent.spacing) * i;
    y0 = parent.y0 + static_cast<double>(parent.spacing) * j;
    x1 = x0 + 4.0 * static_cast<double>(spacing);
    y1 = y0 + 4.0 * static_cast<double>(spacing);
    for (int16 a = 0; a <= 2; ++a)
        for (int16 b = 0; b <= 2; ++b)
            values[2 * a][2 * b] = parent.GetValue(static_cast<int16>(i + a), static_cast<int16>(j + b));
}

// Decides from the nine inherited values alone, so it can run before anything is calculated. One
// missing value rules the block out, and so does having none of the nine nodes inside the mesh's
// zone.
bool FSubGrid::NeedsSubdivision() const {
    bool anyInside = false;
    for (int16 a = 0; a <= 4; a = static_cast<int16>(a + 2))
        for (int16 b = 0; b <= 4; b = static_cast<int16>(b + 2)) {
            if (values[a][b] == GridNoValue)
                return false;
            QZ_POLY_3D vertex{0, x0 + static_cast<double>(spacing) * a, y0 + static_cast<double>(spacing) * b,
                              0.0};
            if (common.mesh->ContainsVertex(&vertex) != 0)
                anyInside = true;
        }
    if (!anyInside)
        return false;
    const auto(&v)[5][5] = values;
    const float t = common.tolerance;
    // Compares the centre with the mean of each diagonal and each edge's middle with the mean of
    // its two corners. With tolerance 1, opposite corners of 60 and 64 and a centre of 65, the
    // difference is 3 and the block is refined; a difference equal to the tolerance is not enough.
    return std::fabs((v[0][0] + v[4][4]) / 2 - v[2][2]) > t ||
           std::fabs((v[0][4] + v[4][0]) / 2 - v[2][2]) > t ||
           std::fabs((v[0][0] + v[0][4]) / 2 - v[0][2]) > t ||
           std::fabs((v[0][0] + v[4][0]) / 2 - v[2][0]) > t ||
           std::fabs((v[4][4] + v[0][4]) / 2 - v[2][4]) > t ||
           std::fabs((v[4][4] + v[4][0]) / 2 - v[4][2]) > t;
}

void FSubGrid::WriteSubgrid() {
    AssignName();
    FGridWriter& writer = *common.writer;
    // The block's position is written counting from one, so parentI 2 becomes 3. Only the 16 new
    // values follow, since the inherited ones are already in the file with the parent.
    writer.WriteSubgridHeader(name, parent.name, static_cast<int16>(parentI + 1),
                              static_cast<int16>(parentJ + 1), 5, 5);
    for (int16 i = 0; i < 5; ++i)
        for (int16 j = 0; j < 5; ++j) {
            if (IsInherited(i, j))
                continue;
            writer.WriteValue(values[i][j]);
            AddPoint(i, j, values[i][j]);
        }
}

// The callbacks keep the bare pointer, so the gauge must outlive every use of them. Null clears
// them all, and the grids then run without progress or cancelling.
void AttachGauge(FAbstractGrid::GridCommon& common, IProgressGauge* gauge) {
    if (gauge == nullptr) {
        common.step = nullptr;
        common.setMessage = common.setDetail = nullptr;
        common.setRange = nullptr;
        common.enableCancel = nullptr;
        return;
    }
    common.step = [gauge](int32 done, int32) { return gauge->Step(done, 1, false) == 2; };
    common.setMessage = [gauge](const std::string& text) { gauge->SetMessageText(text); };
    common.setDetail = [gauge](const std::string& text) { gauge->SetDetailText(text); };
    common.setRange = [gauge](int32 total) { gauge->SetRange(0, total - 1); };
    common.enableCancel = [gauge] { gauge->EnableCancelButton(true); };
}

bool BuildGridFile(const std::vector<FGridZonePoint>& zone, int16 contourTolerance, float minimumGridSpacing,
                   FSurfaceMesh& mesh, const std::string& gridPath, FAbstractGrid::GridCommon& common) {
    if (mesh.valid == 0 || common.calculator == nullptr)
        return false;
    // Written afresh beside the grid and put in its place only once whole: a failed or cancelled grid leaves
    // the one before as it was, and nothing is written through a link found in the run's folder.
    FGridWriter writer(gridPath);
    common.mesh = &mesh;
    common.writer = &writer;
    // Flags left set by an earlier run with the same GridCommon would stop this one at its first
    // test.
    common.subgridCount = 0;
    common.cancelled = 0;
    common.failed = 0;
    FGrid grid(common, contourTolerance, minimumGridSpacing);
    if (common.enableCancel)
        common.enableCancel();
    SayId(common.setMessage, 26062);
    grid.Calculate();
    bool ok = !common.Stopped();
    if (ok) {
        SayId(common.setMessage, 26063);
        // The subgrids' headers refer back to the primary grid by name and position, so it goes
        // into the file first.
        grid.WritePrimary(common.calculator->GetContourType(), zone);
        SayId(common.setMessage, 26064);
        grid.Subdivide();
        ok = !common.Stopped();
    }
    if (ok)
        writer.WriteEnd();
    common.writer = nullptr;
    // A failed Close counts as a failed grid too, and the new file is then discarded.
    if (ok && writer.Close())
        return true;
    writer.Discard();
    return false;
}

bool BuildGridFile(FContourZone* zone, PtBase* database, const std::string& gridPath,
                   FAbstractGrid::GridCommon& common, QZ_DATA_AREA* drawing) {
    if (zone == nullptr)
        return false;
    FSurfaceMesh mesh(zone);
    if (mesh.valid == 0)
        return false;
    SayId(common.setMessage, 26061);
    mesh.CollectControlPoints(database);
    std::vector<FGridZonePoint> points;
    for (int16 k = 0; k < mesh.outline->count; ++k)
        points.push_back({mesh.outline->vertices[k].x, mesh.outline->vertices[k].y});
    // A check or point callback set by the caller is kept. Those made here capture this call's
    // database and drawing, so they are removed again once the grid is done.
    const bool ownCheck = !common.checkGeometry;
    if (ownCheck)
        common.checkGeometry = [database](double& x, double& y) {
            return CheckReceiverGeometry(database, x, y);
        };
    const bool ownDrawing = !common.addPoint && drawing != nullptr;
    if (ownDrawing)
        common.addPoint = [drawing](double x, double y, double value) {
            FPoint point;
            point.x.value = static_cast<float>(x);
            point.y.value = static_cast<float>(y);
            point.z.value = static_cast<float>(value);
            AddPointEntity(drawing, "Contr DXF", "BYLAYER", point);
        };
    const bool ok =
        BuildGridFile(points, zone->contourTolerance, zone->minimumGridSpacing.value, mesh, gridPath, common);
    if (ownCheck)
        common.checkGeometry = nullptr;
    if (ownDrawing)
        common.addPoint = nullptr;
    // The mesh is local to this function, so its address must not stay in the shared state.
    common.mesh = nullptr;
    return ok;
}
