#pragma once
// The program's application with the result and barrier-description tables registered as the program
// registers them, and builders for a small site: a straight roadway, receivers behind two walls, a barrier
// design over them, and stored results either calculated or written by the test.

#include "TableFixture.h"

#include "CALCSND/geometry/FReceiverResults.h"
#include "CALCSND/geometry/FRunTime.h"
#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "TABLES/openers/FTableOpeners.h"
#include "TABLES/results/FBarrierDetailsTable.h"
#include "TABLES/results/FBarrierSegmentDetailsTable.h"
#include "TABLES/results/FSoundResultsByBarrierTable.h"
#include "TABLES/results/FSoundResultsByReceiverTable.h"
#include "TABLES/results/FSoundResultsByVehicleTable.h"

#include <tuple>

class ResultTableTest : public TableTest {
protected:
    void SetUp() override {
        // Results are stored records of their own; the dictionary the fixture writes must know them.
        ASSERT_EQ(RegisterCalcGeometryClasses(), PtOK);
        TableTest::SetUp();
        InstallTableOpeners(*app->GetDocManager());
        db = doc->GetDatabase();
    }
    void TearDown() override {
        if (design)
            design->Release();
        design = nullptr;
        TableTest::TearDown();
    }

    // A straight roadway along y = 0 from x = -1000 to 1000 ft: autos at 60 mph, heavy trucks at 55.
    void AddRoad() {
        FPreferences* p = doc->GetPreferences();
        auto* traffic = new FTrafficChoice;
        ASSERT_EQ(traffic->AssignToDatabase(db), PtOK);
        for (auto [type, volume, speed] :
             {std::tuple<int16, int32, float>{kAutos, 1000, 60.0f}, {kHeavyTrucks, 100, 55.0f}}) {
            auto* flow = new FVehicleFlowStruct;
            flow->vehicleType = type;
            flow->volume = volume;
            flow->volumeSpeed.value = speed;
            ASSERT_EQ(flow->AssignToDatabase(db), PtOK);
            ASSERT_EQ(flow->Store(3), PtOK);
            traffic->vehicles.Append(flow);
            flow->Release();
        }
        ASSERT_EQ(traffic->Store(3), PtOK);
        FRoadway* road = p->NewRoadway();
        for (float x : {-1000.0f, 1000.0f}) {
            auto* point = dynamic_cast<FRoadPoint*>(road->CreatePoint(p, nullptr));
            ASSERT_NE(point, nullptr);
            point->x.value = x;
            point->trafficChoice.SetTarget(traffic);
            ASSERT_EQ(point->AssignToDatabase(db), PtOK);
            ASSERT_EQ(point->Store(3), PtOK);
            road->GetPointSet()->Append(point);
            point->Release();
        }
        ASSERT_EQ(road->AssignToDatabase(db), PtOK);
        ASSERT_EQ(road->Store(3), PtOK);
        road->Release();
        traffic->Release();
        p->Release();
    }

    // A stored receiver at (x, y) on the ground, held for the caller.
    FReceiver* AddReceiverAt(const char* name, float x, float y, int16 dwellingUnits = 1) {
        FPreferences* p = doc->GetPreferences();
        FReceiver* r = p->NewReceiver();
        r->SetName(name);
        r->dwellingUnits = dwellingUnits;
        FPoint* point = r->CreatePoint(p, nullptr);
        point->x.value = x;
        point->y.value = y;
        EXPECT_EQ(point->AssignToDatabase(db), PtOK);
        EXPECT_EQ(point->Store(3), PtOK);
        r->GetPointSet()->Append(point);
        point->Release();
        EXPECT_EQ(r->AssignToDatabase(db), PtOK);
        EXPECT_EQ(r->Store(3), PtOK);
        p->Release();
        return r;
    }

    // A stored barrier through the points (x, y, height); steps up and down with the increment on every
    // point. Held for the caller.
    FBarrier* AddBarrier(const char* name, int16 type, std::vector<std::tuple<float, float, float>> points,
                         float increment = 0.0f, int16 up = 0, int16 down = 0) {
        FPreferences* p = doc->GetPreferences();
        FBarrier* b = p->NewBarrier();
        b->SetName(name);
        b->barrierType = type;
        for (auto [x, y, h] : points) {
            auto* point = dynamic_cast<FBarrierPoint*>(b->CreatePoint(p, nullptr));
            EXPECT_NE(point, nullptr);
            if (!point)
                break;
            point->x.value = x;
            point->y.value = y;
            point->height.value = h;
            point->perturbationIncrement.value = increment;
            point->perturbationsUp = up;
            point->perturbationsDown = down;
            EXPECT_EQ(point->AssignToDatabase(db), PtOK);
            EXPECT_EQ(point->Store(3), PtOK);
            b->GetPointSet()->Append(point);
            point->Release();
        }
        EXPECT_EQ(b->AssignToDatabase(db), PtOK);
        EXPECT_EQ(b->Store(3), PtOK);
        p->Release();
        return b;
    }

    // A stored design of the barriers and receivers, each segment at its base choice.
    void MakeDesign(const char* name, std::vector<FBarrier*> barriers, std::vector<FReceiver*> receivers) {
        design = new FBarrierDesign;
        design->name = name;
        ASSERT_EQ(design->AssignToDatabase(db), PtOK);
        for (FBarrier* b : barriers) {
            auto* wrapper = new FBarrierWrapper(b);
            ASSERT_EQ(design->wrappers.Append(wrapper), PtOK);
            wrapper->Release();
        }
        for (FReceiver* r : receivers)
            ASSERT_EQ(design->receivers.Append(r), PtOK);
        ASSERT_EQ(design->Store(3), PtOK);
    }

    // The design's perturbation entries in order, each held until the vector's entries are released.
    std::vector<std::pair<FBarrierWrapper*, FPerturb*>> Entries() {
        std::vector<std::pair<FBarrierWrapper*, FPerturb*>> out;
        FBarrierWrapper* w = nullptr;
        for (int16 c = design->wrappers.Get(w, 0, PtFromStart); c == PtOK;
             c = design->wrappers.Get(w, 1, PtFromCurrent)) {
            FPerturb* e = nullptr;
            for (int16 d = w->perturbations.Get(e, 0, PtFromStart); d == PtOK;
                 d = w->perturbations.Get(e, 1, PtFromCurrent)) {
                e->Retain();
                w->Retain();
                out.push_back({w, e});
                w->perturbations.PutBack(e);
            }
            design->wrappers.PutBack(w);
        }
        return out;
    }
    static void Release(std::vector<std::pair<FBarrierWrapper*, FPerturb*>>& entries) {
        for (auto [w, e] : entries) {
            e->Release();
            w->Release();
        }
        entries.clear();
    }

    // Sets an entry's choice and announces it as the barrier-design view does: 28, then 29.
    void Perturb(FBarrierWrapper* wrapper, FPerturb* entry, int16 choice) {
        const int16 previous = entry->choice;
        entry->choice = choice;
        ASSERT_EQ(entry->Store(3), PtOK);
        ASSERT_NE(PlanView(), nullptr);
        PlanView()->NotifyPerturbation(design, wrapper, entry, previous, 0, false);
        PlanView()->NotifyCode(vnPerturbFinished, 1, false);
    }

    // Saves the run and calculates it through Calculate > Sound Levels.
    void Calculate() {
        doc->MarkChanged(true, true);
        ASSERT_TRUE(doc->Commit(false));
        boxes.Answer(IDYES); // discard the old results, when there are any
        Choose(137);
        ASSERT_EQ(ResultsState(), 2);
    }
    int16 ResultsState() {
        FPreferences* p = doc->GetPreferences();
        const int16 s = p->resultsState;
        p->Release();
        return s;
    }
    void SetResultsState(int16 state) {
        FPreferences* p = doc->GetPreferences();
        p->resultsState = state;
        ASSERT_EQ(p->Store(3), PtOK);
        p->Release();
    }

    // Stored results written by the test: the energies without and with barriers and per vehicle type.
    void StoreResults(FReceiver* r, float noBarrier, float withBarrier, std::vector<float> vehicles = {},
                      int16 invalid = 0) {
        auto* results = new FReceiverResults;
        ASSERT_EQ(results->AssignToDatabase(db), PtOK);
        results->invalid = invalid;
        results->noBarrierEnergy = noBarrier;
        results->withBarrierEnergy = withBarrier;
        results->unperturbedEnergy = withBarrier;
        for (std::size_t t = 0; t < vehicles.size() && t < 9; ++t)
            results->vehicleEnergy[t] = vehicles[t];
        ASSERT_EQ(results->Store(3), PtOK);
        r->results.SetTarget(results);
        ASSERT_EQ(r->Store(3), PtOK);
        results->Release();
    }

    // Opens a table through its template as the Tables menu does, for the design (or none).
    template <class T> T* OpenFor(FBarrierDesign* shown) {
        T::DesignToShow = shown;
        const std::size_t before = doc->GetViews().size();
        T* t = nullptr;
        if (OpenTableFromTemplate(*doc, TableName<T>()))
            for (TView* v : doc->GetViews())
                if (auto* table = dynamic_cast<T*>(v))
                    t = table;
        EXPECT_EQ(doc->GetViews().size(), before + 1);
        EXPECT_EQ(T::DesignToShow, nullptr);
        if (t)
            Show(*t);
        return t;
    }
    template <class T> static const char* TableName() {
        if constexpr (std::is_same_v<T, FSoundResultsByReceiverTable>)
            return kSoundLevelsTableName;
        else if constexpr (std::is_same_v<T, FSoundResultsByBarrierTable>)
            return kDiagnosisByBarrierTableName;
        else if constexpr (std::is_same_v<T, FSoundResultsByVehicleTable>)
            return kDiagnosisByVehicleTableName;
        else if constexpr (std::is_same_v<T, FBarrierDetailsTable>)
            return kBarrierDetailsTableName;
        else
            return kBarrierSegmentDetailsTableName;
    }
    void Show(FTableView& t) {
        auto* child = qobject_cast<QMdiSubWindow*>(static_cast<QWidget*>(t.GetWindow())->parentWidget());
        if (child)
            app->Frame()->GetClientWindow()->setActiveSubWindow(child);
        QApplication::processEvents();
    }

    // The cells of a sheet row, each as the sheet holds it.
    std::vector<std::string> SheetRow(FTableView& t, int row) {
        std::vector<std::string> cells;
        for (int c = 1; c <= t.ColumnCount(); ++c)
            cells.push_back(Cell(t, c, row));
        return cells;
    }
    // The cells of list entry i as its row writes them for the sheet, whether or not the sheet holds it.
    static std::vector<std::string> RowCells(FTableView& t, int i) {
        spreadstream s(kRowStreamSize, t.UnitSystem());
        t.Rows()[i]->WriteCells(s);
        std::vector<std::string> cells;
        std::string text = s.Str();
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
            text.resize(text.size() - 2);
        std::size_t start = 0;
        for (std::size_t at; (at = text.find('\t', start)) != std::string::npos; start = at + 1)
            cells.push_back(text.substr(start, at - start));
        cells.push_back(text.substr(start));
        return cells;
    }
    // The rows after the heading, as written for the sheet.
    static std::vector<std::vector<std::string>> DataRows(FTableView& t) {
        std::vector<std::vector<std::string>> rows;
        for (int i = t.HeadingRowCount(); i < t.Rows().Count(); ++i)
            rows.push_back(RowCells(t, i));
        return rows;
    }
    // The sheet's rows after the heading.
    std::vector<std::vector<std::string>> SheetRows(FTableView& t) {
        std::vector<std::vector<std::string>> rows;
        for (int r = t.HeadingRowCount() + 1; r <= t.Rows().Count(); ++r)
            rows.push_back(SheetRow(t, r));
        return rows;
    }

    PtBase* db = nullptr;
    FBarrierDesign* design = nullptr;
};
