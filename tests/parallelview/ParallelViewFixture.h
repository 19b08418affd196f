#pragma once
// The program with the parallel-barrier view and its dialogs on a run in English units; a design is
// built through the view's commands, the mouse and the dialogs as a user builds it.

#include "ToolBarButtons.h"
#include "views/ViewsFixture.h"

#include "NOBJECT/EMDesign.h"
#include "NOBJECT/FTrafficChoice.h"
#include "SCRNENTY/FPBScreenEntities.h"
#include "TABLES/parallel/FParallelTables.h"
#include "UI/dialogs/FDesignPickers.h"
#include "UI/parallel/FParallelBarrierView.h"
#include "UI/parallel/FParallelDialogs.h"
#include "UI/parallel/FQZDataParallelDesign.h"
#include "platform/sheet/TSpreadSheet.h"
#include "platform/sheet/TTabStrip.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <map>

// Counts the notifications the other views of the run are sent.
class NotificationRecorder : public TView {
public:
    explicit NotificationRecorder(TDocument& doc) : TView(doc) {}
    const char* GetViewName() override { return "Recorder"; }
    bool HandleNotification(int code, std::intptr_t item) override {
        ++counts[code];
        if (code == vnParallelDesignCalculated || code == vnParallelDesignDeleted)
            designs[code] = *reinterpret_cast<FDesignRecord*>(item)->design;
        if (code == vnParallelDesignReplaced) {
            auto* pair = reinterpret_cast<FDesignPairRecord*>(item);
            replaced = pair->replaced;
            replacement = pair->replacement;
        }
        return code == vnCommit || code == vnRevert;
    }
    std::map<int, int> counts;
    std::map<int, PtObject*> designs;
    PtObject* replaced = nullptr;
    PtObject* replacement = nullptr;
};

// The Echomar gauge answers Cancel at its first step, or runs a callback there; every other gauge is the
// scripted one.
class EchomarGauges final : public IProgressGaugeFactory {
public:
    EchomarGauges() : previous(SetProgressGaugeFactory(this)) {}
    ~EchomarGauges() override { SetProgressGaugeFactory(previous); }
    std::unique_ptr<IProgressGauge> Create(HWND parent, int minimum, int maximum,
                                           const std::string& caption) override {
        std::unique_ptr<IProgressGauge> inner = previous->Create(parent, minimum, maximum, caption);
        if (caption != "Echomar Calculation")
            return inner;
        return std::make_unique<Gauge>(std::move(inner), *this);
    }
    bool cancel = false;
    std::function<void()> onStep;
    int steps = 0;

private:
    class Gauge final : public IProgressGauge {
    public:
        Gauge(std::unique_ptr<IProgressGauge> inner, EchomarGauges& owner)
            : inner(std::move(inner)), owner(owner) {}
        void SetMessageText(const std::string& text) override { inner->SetMessageText(text); }
        void SetDetailText(const std::string& text) override { inner->SetDetailText(text); }
        void SetRange(int minimum, int maximum) override { inner->SetRange(minimum, maximum); }
        void EnableOkButton(bool enable) override { inner->EnableOkButton(enable); }
        void EnableCancelButton(bool enable) override { inner->EnableCancelButton(enable); }
        void Show(bool show) override { inner->Show(show); }
        int Step(int position, int every, bool refreshOnly) override {
            if (owner.steps++ == 0 && owner.onStep)
                owner.onStep();
            inner->Step(position, every, refreshOnly);
            if (owner.cancel)
                cancelled = true;
            return cancelled ? 2 : 0;
        }
        int Result() const override { return cancelled ? 2 : 0; }

    private:
        std::unique_ptr<IProgressGauge> inner;
        EchomarGauges& owner;
        bool cancelled = false;
    };
    IProgressGaugeFactory* previous;
};

class ParallelViewTest : public ViewsTest {
protected:
    void SetUp() override {
        InstallParallelBarrierViews();
        InstallParallelTables();
        ViewsTest::SetUp();
    }
    void TearDown() override {
        if (design)
            design->Release();
        design = nullptr;
        ViewsTest::TearDown();
    }

    // A design as the plan view makes one, from the two ends of a section line.
    static EMDesign* NewDesign(FPreferences& p) {
        FPoint* a = new FPoint();
        FPoint* b = new FPoint();
        b->x.value = 100.0f;
        EMDesign* made = p.NewEMDesign(a, b);
        a->Release();
        b->Release();
        return made;
    }
    // A run in English units with a stored empty design made as the plan view makes one, in a view.
    FParallelBarrierView* NewDesignView(const char* name = nullptr) {
        files.Answer(runs / "site");
        Choose(24331);
        doc = app->CurrentRun();
        if (!doc)
            return nullptr;
        for (TView* v : std::vector<TView*>(doc->GetViews()))
            delete v;
        Flush();
        FPreferences* p = doc->GetPreferences();
        p->unitSystem = 0;
        EXPECT_EQ(p->Store(3), PtOK);
        design = NewDesign(*p);
        p->Release();
        if (name)
            design->name = name;
        EXPECT_EQ(design->AssignToDatabase(doc->GetDatabase()), PtOK);
        EXPECT_EQ(design->Store(3), PtOK);
        doc->Commit(true);
        doc->Revert(true);
        EXPECT_EQ(doc->GetUnitSystem(), 0);
        return OpenView(design);
    }
    FParallelBarrierView* OpenView(EMDesign* shown) {
        auto* view = dynamic_cast<FParallelBarrierView*>(CreateParallelBarrierView(*doc));
        if (!view)
            return nullptr;
        view->SetDesign(shown);
        Paint(*view);
        Activate(*view);
        return view;
    }
    void Activate(QWidget& window) {
        if (auto* child = qobject_cast<QMdiSubWindow*>(window.parentWidget()))
            Client()->setActiveSubWindow(child);
        window.setFocus();
        QApplication::processEvents();
    }
    QAction* Button(int id) { return ToolBarButton(*app, id); }
    // A tool-bar button clicked: it toggles and sends its command.
    void Press(int id) {
        QAction* a = Button(id);
        ASSERT_NE(a, nullptr) << id;
        a->setEnabled(app->Frame()->Router().QueryEnable(id).enabled);
        ASSERT_TRUE(a->isEnabled()) << id;
        a->trigger();
    }
    // The data rows of a table, as the sheet shows them: one text per row, cells joined by "|".
    static std::vector<std::string> DataRows(FTableView& table, int kind = kRowData) {
        std::vector<std::string> out;
        for (int i = 0; i < table.Rows().Count(); ++i) {
            if (table.Rows()[i]->GetRowKind() != kind)
                continue;
            std::string row;
            for (int c = 1; c <= table.ColumnCount(); ++c)
                row += (c > 1 ? "|" : "") + table.Sheet().GetCellText(c, i + 1);
            out.push_back(row);
        }
        return out;
    }
    // Opens a table through the view's command and gives the newest table of its class.
    template <class T> T* OpenTable(FParallelBarrierView& view, int command) {
        Activate(view);
        Choose(command);
        T* table = nullptr;
        for (TView* v : doc->GetViews())
            if (auto* t = dynamic_cast<T*>(v))
                table = t;
        QApplication::processEvents();
        return table;
    }
    template <class D> D* Dialog() {
        for (TView* v : doc->GetViews())
            if (auto* d = dynamic_cast<D*>(v))
                return d;
        return nullptr;
    }
    static void Click(TDialog& dialog, int id) {
        QTest::mouseClick(dialog.ControlAs<QPushButton>(id), Qt::LeftButton);
    }
    static void ClickTab(FTabDialog& dialog, int tab) {
        TTabStrip* tabs = dialog.TabControl();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
    }
    // Pastes rows (fields by tabs, rows by line ends) into sheet at a cell, through the Edit menu.
    void PasteInto(TSpreadSheet& sheet, int col, int row, const std::string& text) {
        QApplication::clipboard()->setText(QString::fromStdString(text));
        sheet.SelectBlock(col, row, col, row);
        Choose(24324);
    }
    // A surface of six points made in the cross-section dialog: two 15-ft walls 40 ft apart, the
    // ground between them at 0 and 2, the first segment absorbing.
    void EnterSurface() {
        Choose(CM_PB_CROSS_SECTION);
        auto* dialog = Dialog<FParallelSurfaceDialog>();
        ASSERT_NE(dialog, nullptr);
        Activate(*dialog);
        Click(*dialog, IDC_NEW);
        for (int i = 0; i < 6; ++i)
            Choose(293);
        PasteInto(*dialog->Sheet(), 2, 1,
                  "20\t15\t0.5\twall top\r\n20\t0\t0\t\r\n10\t0\t0\t\r\n-10\t2\t0\t\r\n-20\t0\t0\t\r\n"
                  "-20\t15\t0\t\r\n");
        Click(*dialog, IDC_APPLY);
    }
    // The roadway under input gets one click; the view is zoomed to show the surface with room beside it.
    void PlaceSource(FParallelBarrierView& view, float x, float y) {
        Activate(view);
        Press(CM_PB_NEW_ROADWAY);
        ClickAt(view, x, y);
    }
    // Fills the current roadway's traffic on the Traffic page and applies it.
    void EnterTraffic(FParallelSourceDialog& dialog, const std::string& rows) {
        Activate(dialog);
        ClickTab(dialog, 1);
        PasteInto(*dialog.TrafficSheet(), 1, 1, rows);
        Click(dialog, IDC_APPLY);
    }
    // The surface and two roadways on it, entered through the view and its dialogs.
    void PlaceSurfaceAndRoadways(FParallelBarrierView& view) {
        EnterSurface();
        Activate(view);
        Choose(214); // Full View
        Choose(55);  // Zoom Out: room for the locations beside the walls
        PlaceSource(view, 10.0f, 6.0f);
        PlaceSource(view, -5.0f, 6.0f);
    }
    // The two roadways' traffic, each on its own Traffic page.
    void EnterRoadwayTraffic(FParallelBarrierView& view) {
        Activate(view);
        Choose(CM_PB_ROADWAYS);
        auto* roads = Dialog<FParallelSourceDialog>();
        ASSERT_NE(roads, nullptr);
        EnterTraffic(*roads, "Auto\t1000\t60\r\nMedium Truck\t0\t0\r\nHeavy Truck\t100\t55\r\n");
        auto* combo = roads->CurrentPage()->findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->count(), 2);
        // The dialog opens on the roadway placed last; the second traffic goes to the other one.
        const int other = combo->currentIndex() == 0 ? 1 : 0;
        emit combo->activated(other);
        EnterTraffic(*roads, "Auto\t800\t50\r\n");
        Activate(view);
    }
    // Everything a calculation needs, entered through the view and its dialogs, and remembered.
    void BuildDesign(FParallelBarrierView& view) {
        PlaceSurfaceAndRoadways(view);
        Activate(view);
        Press(CM_PB_NEW_LOCATION);
        ClickAt(view, 28.0f, 15.0f);
        ClickAt(view, -28.0f, 15.0f);
        Press(CM_PB_NEW_LOCATION);
        EnterRoadwayTraffic(view);
        Choose(CM_PB_REMEMBER);
    }

    template <class T> std::vector<T*> Parts(PtLSet<T>& set) {
        std::vector<T*> out;
        for (int32 i = 0; i < set.Count(); ++i) {
            T* part = nullptr;
            EXPECT_EQ(set.Get(part, i, PtFromStart), PtOK);
            out.push_back(part);
            set.PutBack(part);
        }
        return out;
    }
    static FPoint* FirstPoint(FPolylineObject* object) {
        FPoint* p = nullptr;
        object->GetPointSet()->Get(p, 0, PtFromStart);
        object->GetPointSet()->PutBack(p);
        return p;
    }
    std::vector<float> Levels(EMDesign& of) {
        std::vector<float> out;
        for (EMReceiver* r : Parts(of.receivers))
            out.push_back(r->level);
        return out;
    }
    bool BoxShown(const std::string& text) const {
        for (const auto& b : boxes.boxes)
            if (b.text == text)
                return true;
        return false;
    }

    EchomarGauges echomar;
    FVEPDocument* doc = nullptr;
    EMDesign* design = nullptr;
};

// Types name into the next modal design picker and presses OK.
inline void AnswerPicker(const char* name, const char* pick = nullptr) {
    QTimer::singleShot(0, [name, pick] {
        auto* d = dynamic_cast<FDesignPicker*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        if (pick)
            d->ControlAs<QLineEdit>(IDC_DESIGN_NAME)->setText(pick);
        else
            d->ControlAs<QLineEdit>(IDC_DESIGN_NAME)->setText(name);
        QTest::mouseClick(d->ControlAs<QPushButton>(IDOK), Qt::LeftButton);
    });
}
