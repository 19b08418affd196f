#pragma once
// The base of every graphical view of a run: a CAD window on a drawing of the run joined with the view
// base. It keeps the selection of screen entities (by click, double click, rectangle and type) with its
// marks and its description in the status bar, answers the object notifications so that every view of
// the run follows a change made in one, and gives Full View, Center View by Item, Show/Hide, the Input
// commands on the selected object, help and the close question.

#include "UI/cadwindow/FQZCADWindow.h"
#include "UI/printing/FPageLocator.h"
#include "UI/printing/FSheetTitleBlock.h"
#include "UI/views/FVEPView.h"
#include "platform/gui/Printing.h"

#include <string>

class FObjectView : public FQZCADWindow, public FVEPView, public IPrintableView {
public:
    FObjectView(FVEPDocument& document, QWidget* parent, double directionX, double directionY,
                double directionZ, double lensLength);
    ~FObjectView() override;

    // FQZCADWindow
    void SelectWindow(const FPoint& min, const FPoint& max) override;
    bool Pick(const FPoint& point, unsigned keys) override;
    bool DoubleClick(const FPoint& point, unsigned keys) override;
    void AfterDraw() override;
    void Paint(TDC& dc, bool erase, const TRect& rect) override;
    void EvKillFocus() override;
    void EvSetFocus() override;

    virtual void EraseSelection();
    virtual void EraseEntitySelection(FScreenEntity* entity);
    virtual unsigned CanCloseMessageId() { return 25032; }
    // The close question when the view holds unsaved input: Yes commits, No reverts, Cancel keeps it open.
    bool CanClose() override;
    void* GetWindow() override { return static_cast<QWidget*>(this); }
    void BringWindowToTop() override;
    virtual bool VnIsWindow(HWND handle);
    bool VnIsDirty() override { return dirty != 0; }
    bool VnRevert(bool clear) override;
    bool VnCommit(bool force) override;
    // The run's drawing is rebuilt next: the selection, which points into it, is dropped.
    bool VnRunReverted(std::intptr_t item) override;
    // The status bar's position follows a change of the run's units at once.
    bool VnUnitsChanged(std::intptr_t item) override;
    bool VnObjectSelected(ViewNotificationStruct* record) override;
    bool VnAllObjectsChanged(ViewNotificationStruct* record) override;
    bool Notification22(ViewNotificationStruct*) override { return true; }
    bool VnObjectAdded(ViewNotificationStruct* record) override;
    bool VnObjectDeleted(ViewNotificationStruct* record) override;
    bool VnObjectChanged(ViewNotificationStruct* record) override;
    virtual bool CenterOnItem(ViewNotificationStruct* record);
    const char* GetViewTypeName() override { return "Object View"; }
    virtual int GetHelpContext() = 0;
    bool SetDocTitle(const char* docname, int index) override;
    virtual void ShowHide();
    bool HandleNotification(int code, std::intptr_t item) override;

    // Fills list with the shown entities inside the client area, of one entity type when onlyType is set.
    void SelectInClientArea(FScreenEntityList& list, bool onlyType, int16 type);
    void FullView();
    // View > Center View by Item: every view that shows the first selected item centres on it.
    void CenterViewByItem();
    // Opens dialog (a view answering code 21) on the first selected entity of type.
    void ShowSelectionInDialog(TView* dialog, int16 type);

    // Printing: the window is cut into sheets at the run's print scale and saved; each page is the view's
    // paint of one sheet with the sheet's rulers and title block; the end brings the saved window back.
    std::string GetViewTypeName() const override { return const_cast<FObjectView*>(this)->GetViewName(); }
    int LayoutPrintPages(const TDevMode& devMode) override;
    void PrintPage(TDC& dc, bool erase, const TRect& rect, int page) override;
    void EndPrinting() override;
    // The legend a printed sheet explains: the skew-section and parallel-barrier views have their own.
    virtual FSheetLegend SheetLegend();
    const FPageExtentList* PageList() const { return pageList.get(); }

    const std::string& StatusText() const { return statusText; }
    int16 SelectInside() const { return selectInside; }
    // "Type : Name::" and the point number, or the object's name for an object without a type name.
    static std::string Describe(const FObject* object, const FPoint* point);

protected:
    void closeEvent(QCloseEvent* event) override;
    void ShowStatusText();
    // Empties the status text, and the status bar's message where it still shows it.
    void DropStatusText();
    void ShowFilterIndicators();
    // Loads the entity's object and start point and describes them (without the point unless withPoint);
    // a database error is reported and answers false.
    bool DescribeEntity(FScreenEntity* entity, bool withPoint, bool announce);
    // Describes the record's object and point into the status text; false after a database error.
    bool DescribeRecord(ViewNotificationStruct* record);
    void SelectRecordEntities(ViewNotificationStruct* record);
    // The marks of the listed entities, drawn with the raster operation rop; redraw also draws their
    // kit entities again (erasing).
    void DrawMarks(const std::list<FScreenEntity*>& entities, int rop, bool redraw);
    void DrawMarksOn(TDC& dc, const std::list<FScreenEntity*>& entities, int rop, bool redraw);
    // After marks were erased: the drawing again where they lay, and the marks of what stays selected.
    void RedrawUnderMarks(TDC& dc, const std::list<FScreenEntity*>& erased);

    std::string statusText;
    int16 helpOpen = 0;
    FPoint savedWindowMin;
    FPoint savedWindowMax;
    int16 selectInside = 1;
    std::unique_ptr<FPageExtentList> pageList;

private:
    TDC* paintDC = nullptr;
};

inline constexpr const char* kObjectViewSource = "UI/FOBJVIEW";

// A point of the views' own computations (world feet or client pixels).
inline FPoint MakeViewPoint(double x, double y, double z = 0.0) {
    FPoint p;
    p.x.value = float(x);
    p.y.value = float(y);
    p.z.value = float(z);
    return p;
}
