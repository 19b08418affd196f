/*
 * Edits one roadway: a sheet lists its points, and tab pages take its width and defaults, its
 * traffic, its flow control values and its notes. Values move through Transfer, with TRANSFER_SET
 * from the objects to the screen and TRANSFER_GET back again. The traffic page holds the start
 * point of one segment, and the traffic sheet has no data of its own but reaches its rows through
 * that page, so a segment must be taken before the sheet is filled and written back before another
 * is taken. Both sheets share one place on the screen and the dialog's single dirty state.
 */
#include "UI/dialogs/input/FRoadwayDialog.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/dialogs/FEditConverter.h"
#include "UI/dialogs/FValidators.h"
#include "UI/dialogs/input/FDialogText.h"
#include "UI/dialogs/input/FTrafficRows.h"
#include "platform/base/MessageBox.h"
#include "platform/base/WaitCursor.h"
#include "platform/objdb/PtCodes.h"
#include "platform/sheet/TSpreadSheet.h"
#include "platform/sheet/TTabStrip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

namespace {
constexpr const char* kSource = "UI\\RODWYDLG";
constexpr unsigned IDS_UNKNOWN_PAVEMENT = 25639;
// Sheet columns count from 1, while the fields of a row text count from 0: column 6 is fields[5]
// in ParseRowText and column 7 is fields[6]. A column added in front of these shifts both, along
// with the lists in HideColumns.
constexpr int kPavementColumn = 6;
constexpr int kOnStructureColumn = 7;

// Indexed by the preferences' traffic entry type, 0 to 3. CreateTabPage picks the traffic page by
// the same number, so the order here has to follow its cases.
constexpr const char* kEntryTypeCaptions[4] = {"LAeq1h Hourly", "LAeq1h Percent", "Ldn", "Lden"};

// Adds a labelled number field to the row, taking 0 to 999999 and showing two decimals. The caller
// owns the returned converter and uses it in Transfer to move the value in the document's units.
std::unique_ptr<FFloat32EditConverter> AddFloatField(FObjectTabPage& page, QHBoxLayout* row, int editId,
                                                     int labelId, const char* label) {
    // The converter is given the label's id, not its text, so the label has to exist before it.
    page.AddStatic(labelId, label);
    auto field = std::make_unique<FFloat32EditConverter>(
        page, editId, 11, labelId, std::make_unique<FFloat32RangeValidator>(0.0f, 999999.0f, 11, "%.2f"));
    row->addWidget(field->Label());
    row->addWidget(field->Edit());
    return field;
}

// The General page: width, the pavement type and on-structure flag that new points take.
class FRoadwayGeometricsDialog : public FObjectTabPage {
public:
    FRoadwayGeometricsDialog(FRoadwayDialog& owner, FRoadway* roadway)
        : FObjectTabPage(owner, roadway, 29200, IDC_NAME, 50), dialog(owner) {
        width = AddFloatField(*this, Row(), 203, 209, "Width");
        Row()->addWidget(AddStatic(1220, "Pavement Type:"));
        pavement = AddEdit(220, 30);
        SetValidator(220, std::make_unique<FPictureValidator>(kPavementPicture, IDS_PAVEMENT_POLICY, false));
        Row()->addWidget(pavement);
        onStructure = AddCheckBox(201, "On Structure ?");
        Row()->addWidget(onStructure);
        auto* policy = AddStatic(-1, "Average pavement type shall be used unless a State highway agency "
                                     "substantiates the use of a different type with the approval of KOLM");
        policy->setWordWrap(true);
        // The policy takes what the values leave of the row, never their room, and wraps in it.
        policy->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // With the Ignored policy the text's own width no longer counts, so this minimum is what
        // keeps a narrow row from squeezing the text to nothing.
        policy->setMinimumWidth(policy->fontMetrics().averageCharWidth() * 36);
        Row()->addWidget(policy, 1);
        // textEdited comes from typing only, not from setText, so filling the page in Transfer
        // does not mark the roadway as changed. The check box uses clicked for the same reason:
        // setChecked does not send it.
        for (QLineEdit* e : {width->Edit(), pavement})
            connect(e, &QLineEdit::textEdited, this, [this] { Changed(); });
        connect(onStructure, &QCheckBox::clicked, this, [this] { Changed(); });
    }
    // Moves the page's values between the widgets and the roadway; an object that is no roadway
    // gets just the base class's transfer. The width converter handles both directions itself, the
    // other two values are handled here.
    int Transfer(void* buffer, int direction) override {
        auto* roadway = dynamic_cast<FRoadway*>(object);
        if (!roadway)
            return FObjectTabPage::Transfer(buffer, direction);
        int moved = width->TransferValue(roadway->width, dialog.Units(), direction);
        if (direction == TRANSFER_SET) {
            pavement->setText(PavementTypeName(roadway->defaultPavementType));
            onStructure->setChecked(roadway->defaultOnStructure != 0);
        } else {
            roadway->defaultPavementType = PavementTypeCode(pavement->text().left(38).toStdString());
            roadway->defaultOnStructure = onStructure->isChecked() ? 1 : 0;
        }
        // Widgets and roadway now agree, whichever way the values went, so the edits no longer
        // count as modified.
        width->Edit()->setModified(false);
        pavement->setModified(false);
        // The 2 stands for the pavement type and the on-structure flag, which are moved by hand
        // and so are missing from the converter's count.
        return moved + 2 + FObjectTabPage::Transfer(buffer, direction);
    }

private:
    FRoadwayDialog& dialog;
    std::unique_ptr<FFloat32EditConverter> width;
    QLineEdit* pavement;
    QCheckBox* onStructure;
};

// The Flow Control page: the traffic-control device, the speed constraint and the vehicles affected.
class FRoadwayAccelDialog : public FObjectTabPage {
public:
    FRoadwayAccelDialog(FRoadwayDialog& owner, FRoadway* roadway)
        : FObjectTabPage(owner, roadway, 29300, IDC_NAME, 50), dialog(owner) {
        speed = AddFloatField(*this, Row(), 206, 212, "Speed Constraint");
        Row()->addWidget(AddStatic(142, "Control Device:"));
        device = AddComboBox(208, false);
        // The index in this list is itself the stored device code, so the order of the names may
        // not change without converting stored roadways.
        for (const char* name : kControlDeviceNames)
            device->addItem(name);
        Row()->addWidget(device);
        Row()->addWidget(AddStatic(146, "Vehicles Affected (%):"));
        QLineEdit* edit = AddEdit(143, 4);
        affected = SetValidator(143, std::make_unique<FInt16RangeValidator>(0, 100, 3));
        Row()->addWidget(edit);
        Row()->addStretch(1);
        for (QLineEdit* e : {speed->Edit(), edit})
            connect(e, &QLineEdit::textEdited, this, [this] { Changed(); });
        // activated is sent for a choice made by the user, not for setCurrentIndex, so loading a
        // roadway leaves it unchanged.
        connect(device, &QComboBox::activated, this, [this] { Changed(); });
    }
    // Works as on the General page: the speed goes through its converter in the document's units,
    // the percentage through its validator, and the device as a plain index.
    int Transfer(void* buffer, int direction) override {
        auto* roadway = dynamic_cast<FRoadway*>(object);
        if (!roadway)
            return FObjectTabPage::Transfer(buffer, direction);
        int moved = speed->TransferValue(roadway->speedConstraint, dialog.Units(), direction);
        moved +=
            EditTransfer(*affected->Edit(), affected->Validator(), &roadway->vehiclesAffected, direction);
        speed->Edit()->setModified(false);
        affected->Edit()->setModified(false);
        // A code outside the list, such as -1, is shown as the first entry. The next TRANSFER_GET
        // then stores 0 for it, since the index shown is what is written.
        if (direction == TRANSFER_SET)
            device->setCurrentIndex(roadway->controlDevice >= 0 &&
                                            roadway->controlDevice < kControlDeviceCount
                                        ? roadway->controlDevice
                                        : 0);
        else
            roadway->controlDevice = int16(device->currentIndex());
        return moved + 2 + FObjectTabPage::Transfer(buffer, direction);
    }

private:
    FRoadwayDialog& dialog;
    std::unique_ptr<FFloat32EditConverter> speed;
    QComboBox* device;
    TValidatedEdit* affected;
};

// Title i heads column i + 1, and GetRowText and ParseRowText keep their fields in this same
// order.
std::vector<std::string> PointTitles() {
    return {"Pnt. Name", "Pnt. No.", "X", "Y", "Z (pavement)", "Pvmt Type", "On Struct ?", "Notes"};
}
// One width more than there are titles: the first belongs to column 0, ahead of the titled columns
// 1 to 8.
std::vector<double> PointWidths() {
    return {3, 10, 7, 11, 11, 13, 9, 8, 20};
}

// Splits the first line of a row text at its tabs and keeps empty fields. The result has at least
// one field, even for empty text, so fields[0] may be read unchecked. "A", tab, "5", tab, carriage
// return gives three fields: "A", "5" and an empty one.
std::vector<std::string> SplitTabs(const std::string& text) {
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == '\r' || c == '\n')
            break;
        if (c == '\t')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}
} // namespace

// The traffic page.

FRoadwayTrafficChildTabDialog::FRoadwayTrafficChildTabDialog(FRoadwayDialog& owner, FRoadway* roadway,
                                                             int resourceId, int volumeId,
                                                             const char* volumeLabel,
                                                             int32 FTrafficChoice::*volume)
    : FObjectTabPage(owner, roadway, resourceId, IDC_NAME, 50), dialog(owner), volumeField(volume) {
    Row()->addWidget(AddStatic(1222, "Segment:"));
    segments = AddComboBox(IDC_SEGMENT_LIST, false);
    segments->setMinimumContentsLength(12);
    Row()->addWidget(segments);
    // Sent for the user's choice only. Transfer and SelectSegment can therefore set the current
    // index without coming back through EvSegmentSelected.
    connect(segments, &QComboBox::activated, this, [this](int index) { EvSegmentSelected(index); });
    // A volumeId of 0 means that this entry type has no total volume. volumeEdit is then not set
    // up here, and the null member pointer passed for the volume is not used, because Transfer
    // looks at volumeEdit first.
    if (volumeId) {
        Row()->addWidget(AddStatic(volumeId + 1000, volumeLabel));
        QLineEdit* edit = AddEdit(volumeId, 7);
        volumeEdit = SetValidator(volumeId, std::make_unique<FInt32RangeValidator>(0, 999999, 7));
        Row()->addWidget(edit);
        connect(edit, &QLineEdit::textEdited, this, [this] { Changed(); });
    }
    if (resourceId == 29503)
        for (const char* text : {"Day:  7am - 10pm", "Night:  10pm - 7am"})
            Row()->addWidget(AddStatic(-1, text));
    if (resourceId == 29504)
        for (const char* text : {"Day:  7am - 7pm", "Evening:  7pm - 10pm", "Night:  10pm - 7am"})
            Row()->addWidget(AddStatic(-1, text));
    // The last argument is the number of periods the day is divided into, matching the captions
    // above: two for day and night, three with the evening.
    if (resourceId == 29503 || resourceId == 29504)
        AddSharesTotal(*this, *Row(), *owner.TrafficSheet().Sheet(), resourceId == 29503 ? 2 : 3);
    copyButton = AddButton(IDC_COPY_TRAFFIC, "Copy All");
    copyButton->setToolTip("Copy Traffic");
    Row()->addWidget(copyButton);
    Row()->addStretch(1);
    SetCommand(IDC_COPY_TRAFFIC, [this] { CopyTraffic(); });
}

// The segment was remembered when it was taken, so that hold has to be given back before the page
// goes.
FRoadwayTrafficChildTabDialog::~FRoadwayTrafficChildTabDialog() {
    ReleaseSegment();
}

// Null when the page was opened without an object or with one that is no roadway; the callers test
// for it.
FRoadway* FRoadwayTrafficChildTabDialog::Roadway() const {
    return dynamic_cast<FRoadway*>(object);
}

// Gives back the Remember that comes before each TakeSegment in this page. Clearing the pointer
// makes a second call harmless. Edits still on the screen are not written back here, so a caller
// that wants to keep them runs Transfer with TRANSFER_GET first.
void FRoadwayTrafficChildTabDialog::ReleaseSegment() {
    if (segment)
        segment->Forget();
    segment = nullptr;
}

// Returns the traffic of the held segment, or null when no segment is held, it has no traffic, or
// the load fails, which is reported here. The caller gets no hold of its own: one that keeps the
// pointer across other database work remembers it first, as CopyTraffic does.
FTrafficChoice* FRoadwayTrafficChildTabDialog::SegmentTraffic() const {
    if (!segment || !segment->trafficChoice.HasTarget())
        return nullptr;
    // A stored choice stays in memory once loaded; the reference is not left holding it.
    FTrafficChoice* traffic = nullptr;
    if (int16 code = segment->trafficChoice.LoadTarget(traffic)) {
        ReportDBError(HandleOf(const_cast<FRoadwayTrafficChildTabDialog*>(this)), code, kSource, __LINE__);
        return nullptr;
    }
    segment->trafficChoice.UnloadTarget();
    return traffic;
}

void FRoadwayTrafficChildTabDialog::RefillSheet() {
    FRoadwayTrafficSheet& sheet = dialog.TrafficSheet();
    sheet.TransferSheet(TRANSFER_SET);
    // A segment whose traffic has no flow set shows no rows at all.
    if (!SegmentTraffic())
        sheet.Sheet()->SetMaxRows(-1);
}

// On TRANSFER_SET this rebuilds the segment list, takes the first segment and fills the sheet and
// the volume from it. When inTransfer is set, the caller has already chosen the segment, so list
// and segment stay as they are and only the values are filled in. TRANSFER_GET writes to the
// segment held at that moment.
int FRoadwayTrafficChildTabDialog::Transfer(void* buffer, int direction) {
    FRoadway* roadway = Roadway();
    int moved = 0;
    if (direction == TRANSFER_SET) {
        if (inTransfer == 0 && roadway) {
            const QSignalBlocker quiet(segments);
            segments->clear();
            const int32 count = roadway->points.Count();
            // A segment is named after the point it starts at, so the last point gets no entry:
            // four points give the three segments 0 to 2. A roadway with a single point has an
            // empty list, though that point is still taken below.
            for (int32 i = 0; i + 1 < count; ++i) {
                FPoint* p = nullptr;
                if (int16 code = roadway->points.Get(p, i, PtFromStart)) {
                    ReportDBError(HandleOf(this), code, kSource, __LINE__);
                    continue;
                }
                PtString name;
                p->GetPointName(&name);
                segments->addItem(QString::fromStdString(std::string(name.c_str())));
                roadway->points.PutBack(p);
            }
            ReleaseSegment();
            if (count > 0) {
                FPoint* first = nullptr;
                if (int16 code = roadway->points.Get(first, 0, PtFromStart)) {
                    ReportDBError(HandleOf(this), code, kSource, __LINE__);
                    return 0;
                }
                auto* start = dynamic_cast<FRoadPoint*>(first);
                // The point is remembered before PutBack gives up the set's hold, so that it is
                // held without a gap until ReleaseSegment.
                if (start)
                    start->Remember();
                roadway->points.PutBack(first);
                TakeSegment(start);
                segments->setCurrentIndex(0);
            }
        }
        RefillSheet();
    } else {
        dialog.TrafficSheet().TransferSheet(TRANSFER_GET);
    }
    // Runs after the block above, because on TRANSFER_SET the volume must come from the newly
    // taken segment. The member pointer selects which of the traffic's volumes this page edits.
    if (volumeEdit && roadway) {
        if (FTrafficChoice* traffic = SegmentTraffic()) {
            moved += EditTransfer(*volumeEdit->Edit(), volumeEdit->Validator(), &(traffic->*volumeField),
                                  direction);
            if (direction == TRANSFER_GET)
                if (int16 code = traffic->Store(3))
                    ReportDBError(HandleOf(this), code, kSource, __LINE__);
        }
        volumeEdit->Edit()->setModified(false);
    }
    return moved + FObjectTabPage::Transfer(buffer, direction);
}

// Switches the page to the segment the user picked and tells the other views. The list index
// doubles as the point index, since segment i starts at point i.
void FRoadwayTrafficChildTabDialog::EvSegmentSelected(int index) {
    FRoadway* roadway = Roadway();
    if (index < 0 || !roadway)
        return;
    // The old segment takes its edits while it is still the held one. After the release,
    // TRANSFER_GET would have nowhere to write them.
    if (segment) {
        Transfer(nullptr, TRANSFER_GET);
        ReleaseSegment();
    }
    FPoint* point = nullptr;
    if (int16 code = roadway->points.Get(point, index, PtFromStart)) {
        ReportDBError(HandleOf(this), code, kSource, __LINE__);
        return;
    }
    auto* start = dynamic_cast<FRoadPoint*>(point);
    if (start)
        start->Remember();
    roadway->points.PutBack(point);
    TakeSegment(start);
    // Keeps Transfer from rebuilding the list and going back to the first segment. The flag is
    // needed just for this call and is cleared right after it.
    inTransfer = 1;
    Transfer(nullptr, TRANSFER_SET);
    inTransfer = 0;
    if (start)
        dialog.NotifyObject(roadway, start, vnObjectSelected, 1, false);
}

// Shows the segment that starts at the referenced point, or the first one when the reference is
// empty. It discards what is on the screen, so VnObjectSelected writes the page back before it
// comes here.
void FRoadwayTrafficChildTabDialog::SelectSegment(PtOnDemandBase& pointReference) {
    ReleaseSegment();
    FRoadPoint* start = nullptr;
    if (pointReference.HasTarget()) {
        if (int16 code = pointReference.LoadTarget()) {
            ReportDBError(HandleOf(this), code, kSource, __LINE__);
            return;
        }
        start = dynamic_cast<FRoadPoint*>(pointReference.Loaded());
        if (start)
            start->Remember();
        pointReference.UnloadTarget();
        // The list is searched by point name. A point without an entry, such as the roadway's last
        // one, gives -1, which leaves the list with nothing selected.
        if (start)
            segments->setCurrentIndex(
                segments->findText(QString::fromStdString(std::string(start->name.c_str()))));
    } else if (FRoadway* roadway = Roadway(); roadway && roadway->points.Count() > 0) {
        // The roadway as a whole: its first segment, so the sheet never shows rows that no segment takes.
        FPoint* first = nullptr;
        if (int16 code = roadway->points.Get(first, 0, PtFromStart)) {
            ReportDBError(HandleOf(this), code, kSource, __LINE__);
            return;
        }
        start = dynamic_cast<FRoadPoint*>(first);
        if (start)
            start->Remember();
        roadway->points.PutBack(first);
        segments->setCurrentIndex(0);
    }
    TakeSegment(start);
    inTransfer = 1;
    Transfer(nullptr, TRANSFER_SET);
    inTransfer = 0;
}

// Gives the held segment's traffic to the other points of the roadway after asking. No and Cancel
// both leave everything as it was.
void FRoadwayTrafficChildTabDialog::CopyTraffic() {
    const HWND owner = HandleOf(&dialog);
    if (!segment) {
        MessageBox(owner, DialogText(IDS_SELECT_SEGMENT_FIRST), "Error", MB_OK);
        return;
    }
    if (MessageBox(owner, DialogText(IDS_COPY_TRAFFIC, segment->name.c_str()), "Copy Traffic",
                   MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
        return;
    // SetDirty is a request that may not take effect, so IsDirty is asked afterwards, and without
    // an open edit no point is touched.
    dialog.SetDirty(true, true);
    if (!dialog.IsDirty())
        return;
    FWaitCursorScope wait;
    // Brings the latest typing into the segment's traffic, as the copies are made from the stored
    // values and not from the sheet.
    Transfer(nullptr, TRANSFER_GET);
    FRoadway* roadway = Roadway();
    FTrafficChoice* traffic = SegmentTraffic();
    if (!roadway || !traffic)
        return;
    // Held while the other segments' copies are made from it.
    traffic->Remember();
    // The loop runs over all points, so the last one gets the traffic too, although no segment
    // starts there yet.
    const int32 count = roadway->points.Count();
    for (int32 i = 0; i < count; ++i) {
        FPoint* point = nullptr;
        if (int16 code = roadway->points.Get(point, i, PtFromStart)) {
            ReportDBError(owner, code, kSource, __LINE__);
            continue;
        }
        // The source segment is left out, since it already has the traffic that is being copied.
        if (auto* p = dynamic_cast<FRoadPoint*>(point); p && p != segment)
            GiveSegmentTraffic(*roadway, *p, *traffic, owner, kSource);
        roadway->points.PutBack(point);
    }
    traffic->Forget();
}

// The traffic sheet.

FRoadwayTrafficSheet::FRoadwayTrafficSheet(FRoadwayDialog& owner)
    : FSpreadDialog(owner, IDC_TRAFFIC_SHEET, TrafficColumnTitles(), TrafficColumnWidths()), dialog(owner) {}

// Null while another tab is in front, because the traffic page exists only as the dialog's current
// page. The row methods below then act as if there were no rows.
FRoadwayTrafficChildTabDialog* FRoadwayTrafficSheet::Page() const {
    return dialog.TrafficPage();
}

std::string FRoadwayTrafficSheet::GetPrintTitle() {
    return dialog.GetPrintTitle();
}

FPolylineObject* FRoadwayTrafficSheet::GetObject() {
    return dialog.GetCurrentObject();
}

FVEPDocument* FRoadwayTrafficSheet::RunDocument() {
    return dialog.GetVEPDocument();
}

// The sheet keeps no dirty state of its own. Passing it on to the dialog makes flows and points
// part of one edit, applied or reverted together.
void FRoadwayTrafficSheet::SetDirty(bool dirty, bool affectsResults) {
    dialog.SetDirty(dirty, affectsResults);
}

bool FRoadwayTrafficSheet::IsDirty() {
    return dialog.IsDirty();
}

// The rows are the vehicle flows of the segment held by the traffic page. Null, for want of a
// page, a roadway or traffic on the segment, means that there is nothing to list.
PtSetBase* FRoadwayTrafficSheet::GetRowSet() {
    FRoadwayTrafficChildTabDialog* page = Page();
    FTrafficChoice* traffic = page && dialog.GetCurrentObject() ? page->SegmentTraffic() : nullptr;
    return traffic ? &traffic->vehicles : nullptr;
}

// The owner is the traffic whose vehicles GetRowSet returns. Both ask SegmentTraffic under the
// same conditions, so they agree on the segment and are null together.
PtObject* FRoadwayTrafficSheet::GetRowOwner() {
    FRoadwayTrafficChildTabDialog* page = Page();
    return page && dialog.GetCurrentObject() ? page->SegmentTraffic() : nullptr;
}

std::string FRoadwayTrafficSheet::GetRecordText(PtObject* record, int) {
    auto* flow = dynamic_cast<FVehicleFlowStruct*>(record);
    return flow ? FormatTrafficRow(*flow, dialog.Units()) : std::string();
}

// Empty text or a record of another type counts as success and changes nothing; false comes only
// from a row that cannot be parsed. The numbers are read in the units in which GetRecordText wrote
// them.
bool FRoadwayTrafficSheet::ParseRecordText(const std::string& text, PtObject* record) {
    auto* flow = dynamic_cast<FVehicleFlowStruct*>(record);
    return !flow || text.empty() || ParseTrafficRow(text, *flow, dialog.Units());
}

PtObject* FRoadwayTrafficSheet::CreateNewRecord() {
    return new FVehicleFlowStruct();
}

std::string FRoadwayTrafficSheet::MessageCaption() {
    return dialog.DialogCaption();
}

// The dialog.

FRoadwayDialog::FRoadwayDialog(FVEPDocument& document)
    : FSegContDialog(document, nullptr, IDD_ROADWAY_INPUT, 4, PointTitles(), PointWidths()) {
    TabControl()->SetCaption(0, "General");
    // Stands only until the first TRANSFER_SET, when SetTabCaptions replaces it with the name of
    // the entry type.
    TabControl()->SetCaption(1, "Traffic");
    TabControl()->SetCaption(2, "Flow Control");
    TabControl()->SetCaption(3, "Notes");
    // The headings of X, Y and Z, kept so that SetColumnUnits can put the current length unit into
    // them.
    for (int c = 3; c <= 5; ++c)
        lengthHeaders.push_back(std::make_unique<FSpreadColumnHeader>(c, *Sheet()));
    TCellFormat check;
    check.type = TCellType::CheckBox;
    Sheet()->SetCellFormat(kOnStructureColumn, -1, kOnStructureColumn, -1, check);
    // The coordinates show two decimals, as the barrier sheet and the tables do; the row texts keep every
    // digit.
    TCellFormat coordinate;
    coordinate.shownDecimals = 2;
    Sheet()->SetCellFormat(3, -1, 5, -1, coordinate);
    // Called for changes in all columns: PavementCheck tests just the pavement column but marks
    // the roadway as changed for each of them.
    Sheet()->onCellChanged = [this](int col, int row) { PavementCheck(col, row); };
    // Row 1 is point 0, hence row - 1, and a click on the heading or in an empty roadway is
    // ignored. The point is fetched only to see that the row has one; the check box value itself
    // is not moved here.
    Sheet()->onButtonClicked = [this](int col, int row) {
        FRoadway* roadway = Roadway();
        if (!roadway || roadway->points.Count() < 1 || row < 1)
            return;
        FPoint* point = nullptr;
        if (int16 code = roadway->points.Get(point, row - 1, PtFromStart)) {
            ReportDBError(Handle(), code, kSource, __LINE__);
            return;
        }
        if (col == kOnStructureColumn)
            SetDirty(true, true);
        roadway->points.PutBack(point);
    };
    // The traffic sheet takes the point sheet's place while the traffic tab is shown.
    traffic = std::make_unique<FRoadwayTrafficSheet>(*this);
    TSpreadSheet* flows = traffic->Sheet();
    LeftColumn()->insertWidget(2, flows, 1);
    flows->hide();
    for (int c : kSpeedColumns)
        speedHeaders.push_back(std::make_unique<FSpreadColumnHeader>(c, *flows));
    flows->onCellChanged = [this](int, int) { SetDirty(true, true); };
    // Marks the roadway as changed as soon as a cell is opened for editing, before its text
    // differs. A locked cell cannot change, so it is passed over.
    flows->onEditMode = [this, flows](int col, int row) {
        if (!flows->IsLocked(col, row))
            SetDirty(true, true);
    };
    // The sheet commands act on the sheet that is shown.
    const auto onTraffic = [this] { return CurrentIndex() == 1; };
    // A new flow joins the segment's stored traffic inside the edit, so that Revert takes it away again.
    const auto storeTraffic = [this] {
        // The page is looked up at each call, since the dialog replaces it on a change of tab. The
        // IsDirty test keeps a flow from being stored when no edit could be opened.
        FRoadwayTrafficChildTabDialog* page = TrafficPage();
        if (page && page->SegmentTraffic() && IsDirty())
            if (int16 code = page->SegmentTraffic()->Store(3))
                ReportDBError(Handle(), code, kSource, __LINE__);
    };
    SetCommand(CM_INSERT_ROW, [this, onTraffic, storeTraffic] {
        if (!onTraffic())
            return InsertRow();
        traffic->InsertRow();
        storeTraffic();
    });
    SetCommand(CM_APPEND_ROW, [this, onTraffic, storeTraffic] {
        if (!onTraffic())
            return AppendRow();
        traffic->AppendRow();
        storeTraffic();
    });
    SetCommand(CM_DELETE_ROW, [this, onTraffic] { onTraffic() ? traffic->DeleteRow() : DeleteRow(); });
    SetCommand(CM_SHEET_COPY, [this, onTraffic] { onTraffic() ? traffic->CopyCells() : CopyCells(); });
    SetCommand(CM_SHEET_CUT, [this, onTraffic] { onTraffic() ? traffic->CutCells() : CutCells(); });
    SetCommand(CM_SHEET_PASTE, [this, onTraffic] { onTraffic() ? traffic->PasteCells() : PasteCells(); });
    SetCommand(CM_COLLAPSE_COLUMNS,
               [this, onTraffic] { onTraffic() ? traffic->ToggleColumns() : ToggleColumns(); });
    SetEnabler(CM_COLLAPSE_COLUMNS, [this, onTraffic](TCommandEnabler& ce) {
        ce.Enable(onTraffic() ? traffic->IsCollapsible() : IsCollapsible());
    });
}

FRoadwayDialog::~FRoadwayDialog() {
    // The page holds the segment whose rows the traffic sheet reads.
    delete currentPage;
    // The traffic sheet finds its segment through this pointer; cleared, it makes TrafficPage
    // return null instead of a deleted page.
    currentPage = nullptr;
    Sheet()->onButtonClicked = nullptr;
    traffic->Sheet()->onCellChanged = nullptr;
    traffic->Sheet()->onEditMode = nullptr;
}

FRoadway* FRoadwayDialog::Roadway() const {
    return dynamic_cast<FRoadway*>(current);
}

FRoadwayTrafficChildTabDialog* FRoadwayDialog::TrafficPage() const {
    return dynamic_cast<FRoadwayTrafficChildTabDialog*>(currentPage);
}

int16 FRoadwayDialog::Units() {
    FVEPDocument* doc = GetVEPDocument();
    return doc ? doc->GetUnitSystem() : int16(0);
}

// Returns the entry type as a number from 0 to 3. Missing preferences or a value outside the
// range, such as 7, give 0, the hourly entry. The value is copied out before Release, after which
// the preferences may no longer be read.
int16 FRoadwayDialog::TrafficEntryType() {
    FPreferences* preferences = GetVEPDocument()->GetPreferences();
    if (!preferences)
        return 0;
    const int16 type = preferences->trafficEntryType;
    preferences->Release();
    return type >= 0 && type <= 3 ? type : int16(0);
}

std::unique_ptr<PtSetBase> FRoadwayDialog::CreateNameSet() {
    PtBase* db = GetVEPDocument()->GetDatabase();
    if (!db)
        return nullptr;
    return std::make_unique<PtAllSetBase>(db, &FRoadway::classInfo);
}

// The new roadway takes its starting values from the preferences, so without them none is made. It
// is assigned to the document's database at once, and a failure there is reported.
void FRoadwayDialog::CreateNewObject() {
    ReleaseCurrentObject();
    FVEPDocument* doc = GetVEPDocument();
    FPreferences* preferences = doc->GetPreferences();
    if (!preferences)
        return;
    current = preferences->NewRoadway();
    preferences->Release();
    if (current)
        if (int16 code = current->AssignToDatabase(doc->GetDatabase()))
            ReportDBError(Handle(), code, kSource, __LINE__);
}

// Writes the unit names of the current unit system into the headings of both sheets. The temporary
// coordinate and speed objects serve only to ask for those names.
void FRoadwayDialog::SetColumnUnits() {
    const int16 units = Units();
    const char* length = FCoordinate().GetUnitLabel(units);
    for (auto& header : lengthHeaders)
        header->SetUnits(length);
    const char* speed = Float32KilometersMilesPerHour().GetUnitLabel(units);
    for (auto& header : speedHeaders)
        header->SetUnits(speed);
}

// The traffic tab is named after the entry type, so type 2 reads "Ldn". Without preferences the
// present caption stays.
void FRoadwayDialog::SetTabCaptions() {
    FPreferences* preferences = GetVEPDocument()->GetPreferences();
    if (!preferences)
        return;
    const int16 type = preferences->trafficEntryType;
    preferences->Release();
    TabControl()->SetCaption(1, kEntryTypeCaptions[type >= 0 && type <= 3 ? type : 0]);
}

// Makes the page for a tab and suits the sheets to it: the traffic tab swaps in the flow sheet,
// the others keep the points but hide columns. The roadway may be null here, which the pages'
// Transfer methods allow for.
FChildTabDialog* FRoadwayDialog::CreateTabPage(int index) {
    FRoadway* roadway = Roadway();
    const bool trafficTab = index == 1;
    Sheet()->setVisible(!trafficTab);
    traffic->Sheet()->setVisible(trafficTab);
    switch (index) {
    case 1:
        // Each entry type has its own columns, volume and page, while column 1 stays visible in
        // all of them. Type 2, for example, hides 2 to 5 and 9 to 12, which leaves 1 and 6 to 8.
        switch (TrafficEntryType()) {
        case 1:
            traffic->HideColumns({2, 3, 6, 7, 8, 9, 10, 11, 12});
            return new FRoadwayTrafficChildTabDialog(*this, roadway, 29502, 223,
                                                     "Total Hourly Volume:", &FTrafficChoice::hourlyVolume);
        case 2:
            traffic->HideColumns({2, 3, 4, 5, 9, 10, 11, 12});
            return new FRoadwayTrafficChildTabDialog(*this, roadway, 29503, 225,
                                                     " ADT (veh/24hrs):", &FTrafficChoice::dailyVolumeLdn);
        case 3:
            traffic->HideColumns({2, 3, 4, 5, 6, 7, 8});
            return new FRoadwayTrafficChildTabDialog(*this, roadway, 29504, 224,
                                                     "ADT (veh/24hrs):", &FTrafficChoice::dailyVolumeLden);
        default:
            traffic->HideColumns({4, 5, 6, 7, 8, 9, 10, 11, 12});
            return new FRoadwayTrafficChildTabDialog(*this, roadway, 29501, 0, nullptr, nullptr);
        }
    case 2:
        // Only the point's name and number remain, as the page's values belong to the whole
        // roadway. The Notes tab below leaves column 8 as well, for the notes of the points.
        HideColumns({3, 4, 5, 6, 7, 8});
        return new FRoadwayAccelDialog(*this, roadway);
    case 3:
        HideColumns({3, 4, 5, 6, 7});
        return new FObjectNotesPage(*this, roadway, 29600, IDC_NAME, 50, 210);
    default:
        HideColumns({8});
        return new FRoadwayGeometricsDialog(*this, roadway);
    }
}

void FRoadwayDialog::SetupWindow() {
    traffic->SetupSheet();
    LoadVehicleTypeList(*traffic->Sheet(), *GetVEPDocument(), Handle());
    FSegContDialog::SetupWindow();
    // Point numbers come from the run, never from typing; names are typed.
    Sheet()->SetLock(1, 1, 1, -1, false);
    Sheet()->SetBackColor(1, 1, 1, -1, RGB(255, 255, 255));
    Sheet()->SetLock(2, -1, 2, -1, true);
    Sheet()->SetBackColor(2, -1, 2, -1, RGB(192, 192, 192));
}

int FRoadwayDialog::Transfer(void* buffer, int direction) {
    if (direction == TRANSFER_SET)
        SetTabCaptions();
    const int moved = FSegContDialog::Transfer(buffer, direction);
    // The name cells are opened again after each fill, as in SetupWindow, so that names can be
    // typed whatever the base transfer did to the locks.
    if (direction == TRANSFER_SET)
        Sheet()->SetLock(1, 1, 1, -1, false);
    return moved;
}

// Builds a row as text, one field per column with tabs between them, with the coordinates in the
// document's units. ParseRowText reads the same layout back, so the two have to change together.
std::string FRoadwayDialog::GetRowText(FPoint* point, int) {
    auto* p = dynamic_cast<FRoadPoint*>(point);
    if (!p)
        return std::string();
    const int16 units = Units();
    char text[500];
    std::snprintf(text, sizeof text, "%s\t%d\t%f\t%f\t%f\t%s\t%d\t%s\r", p->name.c_str(), p->pointNumber,
                  p->x.GetInUnits(units), p->y.GetInUnits(units), p->z.GetInUnits(units),
                  PavementTypeName(p->pavementType), p->onStructure, p->notes.c_str());
    return text;
}

// Reads a row text into the point, in the order of GetRowText. A short row is accepted and sets
// only what it contains: "P1", "5" and "10.5" set the name, the number and X, and leave Y, Z and
// the rest alone. The number fields are checked before the first assignment, so a rejected row
// leaves the point unchanged.
bool FRoadwayDialog::ParseRowText(const std::string& text, FPoint* point) {
    auto* p = dynamic_cast<FRoadPoint*>(point);
    if (text.empty() || !p)
        return true;
    std::vector<std::string> fields = SplitTabs(text);
    // Names and notes keep their commas; numbers lose only those that group digits.
    for (std::size_t i : {1, 2, 3, 4, 6})
        if (i < fields.size() && !Ungroup(fields[i]))
            return false;
    const int16 units = Units();
    p->name = PtString(fields[0]);
    if (fields.size() < 2)
        return true;
    p->pointNumber = int16(std::strtol(fields[1].c_str(), nullptr, 10));
    FCoordinate* coordinates[] = {&p->x, &p->y, &p->z};
    for (std::size_t k = 0; k < 3; ++k) {
        if (fields.size() < k + 3)
            return true;
        coordinates[k]->SetInUnits(units, std::strtod(fields[k + 2].c_str(), nullptr));
    }
    // The pavement counts only when a tab follows it.
    if (fields.size() < 7)
        return true;
    p->pavementType = PavementTypeCode(fields[5]);
    p->onStructure = int16(std::strtol(fields[6].c_str(), nullptr, 10));
    // The notes are the last column, so everything from field 7 on belongs to them. Joining the
    // pieces with tabs restores notes that contained tabs: fields "a" and "b" become "a", tab,
    // "b".
    std::string notes;
    for (std::size_t i = 7; i < fields.size(); ++i)
        notes += (i > 7 ? "\t" : "") + fields[i];
    p->notes = PtString(notes);
    return true;
}

FPoint* FRoadwayDialog::CreateNewPoint() {
    // New points take the pavement type and on-structure flag from the roadway, so what was just
    // typed on the page must reach it before CreatePoint runs.
    if (currentPage)
        currentPage->Transfer(nullptr, TRANSFER_GET);
    if (!current)
        return new FRoadPoint();
    FPreferences* preferences = GetVEPDocument()->GetPreferences();
    FPoint* point = current->CreatePoint(preferences, nullptr);
    if (preferences)
        preferences->Release();
    return point;
}

void FRoadwayDialog::PavementCheck(int col, int row) {
    // The name must match a known one exactly, including upper and lower case. An unknown name
    // brings a message but stays in the cell, and the roadway is marked as changed either way.
    if (col == kPavementColumn) {
        const std::string text = Sheet()->GetCellText(col, row);
        bool known = false;
        for (const char* name : kPavementTypeNames)
            known = known || text == name;
        if (!known)
            MessageBox(Handle(), DialogText(IDS_UNKNOWN_PAVEMENT), "Unknown Pavement Type", MB_OK);
    }
    SetDirty(true, true);
}

bool FRoadwayDialog::HandleNotification(int code, std::intptr_t item) {
    // The flow sheet offers the document's vehicle types as a list, which has to be loaded again
    // once the emissions have changed.
    if (code == vnEmissionsChanged) {
        FWaitCursorScope wait;
        LoadVehicleTypeList(*traffic->Sheet(), *GetVEPDocument(), Handle());
        return true;
    }
    return FSegContDialog::HandleNotification(code, item);
}

bool FRoadwayDialog::VnObjectSelected(ViewNotificationStruct* record) {
    if (!record || record->viewType != kViewRoadway)
        return true;
    // The edits are saved before the base class handles the selection, because SelectSegment below
    // fills the page anew and would lose them.
    if (FRoadwayTrafficChildTabDialog* page = TrafficPage(); page && record->object.RefersTo(current))
        page->Transfer(nullptr, TRANSFER_GET);
    const bool result = FSegContDialog::VnObjectSelected(record);
    // The page is looked up again, as the base class may have replaced it or changed the current
    // roadway. The record's second reference names the segment's start point; left empty, it leads
    // to the first segment.
    if (FRoadwayTrafficChildTabDialog* page = TrafficPage();
        page && current && record->object.RefersTo(current))
        page->SelectSegment(record->second);
    return result;
}

bool FRoadwayDialog::VnPreferencesChanged(std::intptr_t) {
    SetTabCaptions();
    // The kind of traffic page depends on the entry type, so a page already in front has to be
    // made again. On the other tabs the new caption is enough, since CreateTabPage asks for the
    // type whenever the traffic tab is opened.
    if (CurrentIndex() == 1)
        SelectTab(1, true);
    return true;
}
