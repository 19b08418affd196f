#pragma once
// The contour grid: a regular primary grid over a contour zone, refined where the level surface of a
// block of 2 x 2 cells is not linear within the tolerance by subgrids of half the spacing, recursively.
// Each grid goes to the grid file as soon as its values are known.

#include "CALCSND/contour/ContourCalculator.h"
#include "CALCSND/contour/ContourThreads.h"
#include "CALCSND/contour/FSurfaceMesh.h"
#include "CALCSND/contourfiles/FGridWriter.h"
#include "platform/base/WinTypes.h"

class FContourZone;
class IProgressGauge;
struct QZ_DATA_AREA;
class PtBase;

#include <functional>
#include <string>
#include <vector>

// The process-wide name of the next subgrid: four characters from '0' to 'z', the last one fastest.
const char* SubgridNameCounter();
void ResetSubgridNameCounter();
void AdvanceSubgridNameCounter();

// Answers of the node geometry check.
enum : int16 { kNodeUsable = 0, kNodeOnRoadway = 1, kNodeMoved = 2 };

// Moves a node off the plan segment a-b by a hundredth of a foot, the two differences swapped.
void MoveNodeOffSegment(double& x, double& y, double ax, double ay, double bx, double by);

class FAbstractGrid {
public:
    struct GridCommon {
        FSurfaceMesh* mesh = nullptr;
        FGridWriter* writer = nullptr;
        ContourCalculator* calculator = nullptr;
        // Called after every node with the count done; true means Cancel was pressed. May be empty.
        std::function<bool(int32 done, int32 total)> step;
        // Receives every written node with a value. May be empty.
        std::function<void(double x, double y, double value)> addPoint;
        // The gauge's message and detail lines. May be empty.
        std::function<void(const std::string&)> setMessage;
        std::function<void(const std::string&)> setDetail;
        // The gauge's range for a grid of total nodes, and its Cancel button. May be empty.
        std::function<void(int32 total)> setRange;
        std::function<void()> enableCancel;
        // The geometry check of a node (may move it); empty: every node is usable.
        std::function<int16(double& x, double& y)> checkGeometry;
        // Threads that evaluate the nodes; none: the calculator evaluates them here.
        ContourNodeThreads* threads = nullptr;
        float tolerance = 1.0f;
        int16 maxLevel = 0;
        int16 subgridCount = 0;
        int16 cancelled = 0;
        // A node could not be evaluated: the grid stops, incomplete.
        int16 failed = 0;
        bool Stopped() const { return cancelled != 0 || failed != 0; }
    };

    explicit FAbstractGrid(GridCommon& common) : common(common) {}
    virtual ~FAbstractGrid() = default;
    FAbstractGrid(const FAbstractGrid&) = delete;
    FAbstractGrid& operator=(const FAbstractGrid&) = delete;

    virtual void AssignName() = 0;
    virtual float GetValue(int16 i, int16 j) const = 0;
    virtual void SetValue(float value, int16 i, int16 j) = 0;

    void Calculate();
    void Subdivide();

    GridCommon& common;
    int16 level = 0;
    char name[5] = {0, 0, 0, 0, 0};
    double x0 = 0.0, y0 = 0.0;
    double x1 = 0.0, y1 = 0.0;
    float spacing = 0.0f;
    int16 ny = 0;
    int16 nx = 0;

protected:
    // Subgrids take their even nodes from the parent.
    virtual bool IsInherited(int16, int16) const { return false; }
    void AddPoint(int16 i, int16 j, float value) const;

private:
    // A node of the grid checked and waiting for its value: known already, or the threads' node.
    struct PendingNode {
        int16 i, j;
        float value;
        std::size_t node;
    };
    static constexpr std::size_t kNoNode = std::size_t(-1);
    // The nodes handed to the threads until the batch goes.
    struct ThreadBatch {
        explicit ThreadBatch(ContourNodeThreads& threads);
        ~ThreadBatch();
        ThreadBatch(const ThreadBatch&) = delete;
        ThreadBatch& operator=(const ThreadBatch&) = delete;
        ContourNodeThreads& threads;
    };
    int32 NodeCount() const;
    // Checks the nodes in order; the model's nodes go to the threads at once.
    void Collect(std::vector<PendingNode>& pending);
    // Sets the values in node order as the threads give them, stepping the gauge; stops at Cancel.
    void Take(const std::vector<PendingNode>& pending);
    void SubdivideOnThreads();
};

class FGrid : public FAbstractGrid {
public:
    // Takes the layout of the mesh; the maximum level from the minimum spacing.
    FGrid(GridCommon& common, int16 contourTolerance, float minimumGridSpacing);

    void AssignName() override;
    float GetValue(int16 i, int16 j) const override;
    void SetValue(float value, int16 i, int16 j) override;

    void WritePrimary(int16 contourType, const std::vector<FGridZonePoint>& zone);

    // How often minimumSpacing is doubled while it stays at most half the spacing, at most 10 times.
    static int16 MaxSubdivisionLevel(float spacing, float minimumSpacing);

private:
    std::vector<float> values; // node (i, j) at i * ny + j
};

class FSubGrid : public FAbstractGrid {
public:
    explicit FSubGrid(FAbstractGrid& parent);

    void AssignName() override;
    float GetValue(int16 i, int16 j) const override { return values[i][j]; }
    void SetValue(float value, int16 i, int16 j) override { values[i][j] = value; }

    void InitFromParent(int16 i, int16 j);
    bool NeedsSubdivision() const;
    void WriteSubgrid();

    int16 parentI = 0;
    int16 parentJ = 0;
    FAbstractGrid& parent;
    float values[5][5] = {};

protected:
    bool IsInherited(int16 i, int16 j) const override { return i % 2 == 0 && j % 2 == 0; }
};

// Points the progress callbacks of common at the gauge (none: clears them). Every node pumps messages.
void AttachGauge(FAbstractGrid::GridCommon& common, IProgressGauge* gauge);

// Lays the grid over the zone polygon, computes it with all subgrids and writes the grid file. False when
// the zone is too small for a grid, a node could not be evaluated, the file cannot be written, or the user
// cancelled. The file is written beside gridPath and put in its place only once it is whole, so a grid
// that stops part-way leaves the file that was there as it was.
bool BuildGridFile(const std::vector<FGridZonePoint>& zone, int16 contourTolerance, float minimumGridSpacing,
                   FSurfaceMesh& mesh, const std::string& gridPath, FAbstractGrid::GridCommon& common);
// The same over a stored contour zone: the mesh with the run's control points, the zone's tolerance and
// minimum spacing, and the run's roadways, tree zones and ground zones for the node check unless common
// has a check of its own. A drawing, when given and common has no point receiver, gets a point entity per
// written node with a value on the layer "Contr DXF".
bool BuildGridFile(FContourZone* zone, PtBase* database, const std::string& gridPath,
                   FAbstractGrid::GridCommon& common, QZ_DATA_AREA* drawing = nullptr);
