/*
 * Edits a barrier and its segments: tab pages on top hold the barrier's own values, and a
 * spreadsheet below holds one row for each point. The barrier's type decides which tabs exist, and
 * the chosen tab decides which columns are hidden. Rows travel as tab-separated text, written by
 * GetRowText and read back by ParseRowText, so both must keep the same field order. The Show,
 * Select and Edit buttons of a row serve two lists of roadway segments, shielded or reflected,
 * depending on the current tab. Their locks must therefore be worked out again when the tab, a
 * check box or a list changes.
 */
#include "UI/dialogs/input/FBarrierDialog.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "SCRNENTY/FPlanScreenEntities.h"
#include "UI/dialogs/FEditConverter.h"
#include "UI/dialogs/FValidators.h"
#include "UI/dialogs/input/FRoadwaySegmentDialog.h"
#include "platform/base/WaitCursor.h"
#include "platform/objdb/PtCodes.h"
#include "platform/sheet/TSpreadSheet.h"
#include "platform/sheet/TTabStrip.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr const char* kSource = "UI\\BARRRDLG";
constexpr COLORREF kDimmed = RGB(192, 192, 192);
constexpr COLORREF kNormal = RGB(255, 255, 255);

// A type other than 0 or 1 gives an empty word, so the pages and the print title show nothing for
// it.
const char* TypeWord(int16 type) {
    return type == 0 ? "Wall" : type == 1 ? "Berm" : "";
}

// The order is that of the fields in a row's text: field 0 is the name in column 1, field 2 is X
// in column 3 and field 16 is the notes in column 17. A column moved here must move in GetRowText,
// ParseRowText and the lists of hidden columns too.
std::vector<std::string> BarrierTitles() {
    return {"Pnt. Name", "Pnt. No.", "X",         "Y",          "Z (bottom)",   "Height",
            "Increment", "#Up",      "#Dn",       "On Struct?", "Reflections?", "Plan View",
            "Plan View", "Textual",  "NRC LSide", "NRC RSide",  "Notes"};
}
std::vector<double> BarrierWidths() {
    return {4, 10, 6, 11, 11, 11, 9, 9, 5, 5, 8, 10, 7, 7, 7, 9, 9, 20};
}

// Joins a range to single columns: Columns(3, 5, {11}) gives 11, 3, 4, 5. Both ends of the range
// are included.
std::vector<int> Columns(int from, int to, std::vector<int> more = {}) {
    for (int c = from; c <= to; ++c)
        more.push_back(c);
    return more;
}

// The page every barrier page is: the name, and the type as a word.
class FBarrierTabDialog : public FObjectTabPage {
public:
    // The type label is added to the row before a derived page adds its fields, which is why the
    // page with the type list can put that list in the label's place.
    FBarrierTabDialog(FSegContDialog& owner, FPolylineObject* object, int resourceId)
        : FObjectTabPage(owner, object, resourceId, IDC_NAME, 50) {
        typeText = AddStatic(223, "");
        Row()->addWidget(typeText);
    }
    int Transfer(void* buffer, int direction) override {
        // The word is only shown, never read back, so a transfer in the other direction leaves the
        // barrier's type alone.
        if (auto* barrier = Barrier(); barrier && direction == TRANSFER_SET)
            typeText->setText(TypeWord(barrier->barrierType));
        return FObjectTabPage::Transfer(buffer, direction);
    }

protected:
    // Gives null if the page has no object or an object of another kind. The Transfer methods test
    // for this and then move only the base class's fields.
    FBarrier* Barrier() const { return dynamic_cast<FBarrier*>(object); }
    std::unique_ptr<FFloat32EditConverter> Field(int editId, int labelId, const char* label, float max) {
        auto field = AddFloatField(*this, Row(), editId, 11, labelId, label, 0.0f, max);
        // textEdited is sent for typing but not for setText, so filling the page from the barrier
        // does not mark it as changed. The call goes through the virtual Edited, which lets a page
        // decide what a change means.
        connect(field->Edit(), &QLineEdit::textEdited, this, [this] { Edited(); });
        return field;
    }
    // The counterpart of Field for numbers without a unit, such as counts, ratios and
    // coefficients. These are moved with EditTransfer, with no conversion.
    TValidatedEdit* Plain(int editId, int labelId, const char* label, std::unique_ptr<TValidator> validator,
                          int limit) {
        Row()->addWidget(AddStatic(labelId, label));
        QLineEdit* edit = AddEdit(editId, limit);
        Row()->addWidget(edit);
        connect(edit, &QLineEdit::textEdited, this, [this] { Edited(); });
        return SetValidator(editId, std::move(validator));
    }
    // A value typed by the user.
    virtual void Edited() { Changed(); }
    QLabel* typeText;
};

class FBarrierGeometricsDialog : public FBarrierTabDialog {
public:
    FBarrierGeometricsDialog(FSegContDialog& owner, FPolylineObject* object)
        : FBarrierTabDialog(owner, object, 25690) {
        // Here the type can be chosen, so the label of the other pages is hidden and a list stands
        // at its position in the row.
        typeText->hide();
        type = AddComboBox(222, false);
        Row()->insertWidget(2, type);
        increment = Field(209, 230, "Pert. Increment", 99999.0f);
        up = Plain(207, 232, "# Pert. Up:", std::make_unique<FInt16RangeValidator>(0, 30000, 7), 7);
        down = Plain(208, 233, "# Pert Dn:", std::make_unique<FInt16RangeValidator>(0, 30000, 7), 7);
        height = Field(205, 228, "Height", 99999.0f);
        minimum = Field(211, 231, "Min. Height", 99999.0f);
        maximum = Field(206, 229, "Max. Height", 99999.0f);
        Row()->addStretch(1);
        // These are the barrier's defaults, not its segments' values: say so where the user types them.
        const std::pair<QLineEdit*, const char*> hints[] = {
            {height->Edit(), "The height new segments take (a segment's own height is in the Height column)"},
            {increment->Edit(), "The perturbation increment new segments take"},
            {up->Edit(), "The number of perturbations up new segments take"},
            {down->Edit(), "The number of perturbations down new segments take"},
        };
        for (const auto& [edit, hint] : hints)
            edit->setProperty("statusHint", QString(hint));
        connect(type, &QComboBox::activated, this, [this](int index) { TypeChosen(index); });
    }
    void SetupWindow() override {
        FBarrierTabDialog::SetupWindow();
        // SetupWindow can run more than once, because Transfer calls it too, so the words are
        // added only to an empty list. Their order matters: the index of a word is the barrier
        // type it stands for.
        if (type->count() == 0) {
            type->addItem("Wall");
            type->addItem("Berm");
        }
    }
    int Transfer(void* buffer, int direction) override {
        int moved = 0;
        if (FBarrier* b = Barrier()) {
            // A transfer can come before the window is set up. Without its entries the list could
            // not take the index set below.
            if (type->count() == 0)
                SetupWindow();
            const int16 units = UnitsOf(Owner());
            moved += increment->TransferValue(b->defaultPerturbationIncrement, units, direction);
            moved += EditTransfer(*up->Edit(), up->Validator(), &b->defaultPerturbationsUp, direction);
            moved += EditTransfer(*down->Edit(), down->Validator(), &b->defaultPerturbationsDown, direction);
            moved += height->TransferValue(b->defaultHeight, units, direction);
            moved += minimum->TransferValue(b->minHeight, units, direction);
            moved += maximum->TransferValue(b->maxHeight, units, direction);
            // The list's signals stay blocked to the end of this block, so setting the index from
            // the barrier is not passed on as a change.
            const QSignalBlocker quiet(type);
            // A type outside 0 and 1 is shown as no choice, and reading back skips an index of -1.
            // A barrier of type 3 thus keeps its 3 unless the user picks a word.
            if (direction == TRANSFER_SET)
                type->setCurrentIndex(b->barrierType == 0 || b->barrierType == 1 ? b->barrierType : -1);
            else if (type->currentIndex() >= 0)
                b->barrierType = int16(type->currentIndex());
        }
        return moved + FBarrierTabDialog::Transfer(buffer, direction);
    }

private:
    void TypeChosen(int index) {
        FBarrier* b = Barrier();
        if (!b || index < 0)
            return;
        // The type must be stored first, since SetTabCaptions reads it from the barrier. Going
        // from wall to berm takes the tabs from five to three at once.
        b->barrierType = int16(index);
        Owner().SetTabCaptions();
        Changed();
    }

    QComboBox* type;
    std::unique_ptr<FFloat32EditConverter> increment, height, minimum, maximum;
    TValidatedEdit* up;
    TValidatedEdit* down;
};

// The More page of a barrier that is not a berm. It shares additionalCost with the berm page,
// while each of the two has its own main cost.
class FBarrierPropertiesDialog : public FBarrierTabDialog {
public:
    FBarrierPropertiesDialog(FSegContDialog& owner, FPolylineObject* object)
        : FBarrierTabDialog(owner, object, 25670) {
        cost = Field(202, 224, "Cost", 999999.0f);
        additional = Field(204, 227, "Additional Cost", 999999.0f);
        Row()->addStretch(1);
    }
    int Transfer(void* buffer, int direction) override {
        int moved = 0;
        if (FBarrier* b = Barrier()) {
            const int16 units = UnitsOf(Owner());
            moved += cost->TransferValue(b->wallCost, units, direction);
            moved += additional->TransferValue(b->additionalCost, units, direction);
        }
        return moved + FBarrierTabDialog::Transfer(buffer, direction);
    }

private:
    // A wall's costs do not enter the calculated levels.
    void Edited() override { Owner().SetDirty(true, false); }
    std::unique_ptr<FFloat32EditConverter> cost, additional;
};

// The More page of a berm, with its shape as well as its costs. It does not override Edited, so a
// change here, even to a cost, goes through Changed.
class FBarrierBermPropertiesDialog : public FBarrierTabDialog {
public:
    FBarrierBermPropertiesDialog(FSegContDialog& owner, FPolylineObject* object)
        : FBarrierTabDialog(owner, object, 25650) {
        cost = Field(202, 224, "Cost", 999999.0f);
        additional = Field(204, 227, "Additional Cost", 999999.0f);
        topWidth = Field(201, 221, "Top Width", 999999.0f);
        run =
            Plain(203, 234, "Run:Rise :", std::make_unique<FFloat32RangeValidator>(0.0f, 999999.0f, 11), 11);
        Row()->addWidget(AddStatic(235, ":"));
        QLineEdit* riseEdit = AddEdit(205, 11);
        Row()->addWidget(riseEdit);
        connect(riseEdit, &QLineEdit::textEdited, this, [this] { Edited(); });
        rise = SetValidator(205, std::make_unique<FFloat32RangeValidator>(0.0f, 999999.0f, 11));
        Row()->addStretch(1);
    }
    int Transfer(void* buffer, int direction) override {
        int moved = 0;
        if (FBarrier* b = Barrier()) {
            const int16 units = UnitsOf(Owner());
            moved += cost->TransferValue(b->bermCost, units, direction);
            moved += additional->TransferValue(b->additionalCost, units, direction);
            moved += topWidth->TransferValue(b->topWidth, units, direction);
            // Run and rise are plain numbers that only count as a ratio, so the unit system plays
            // no part: 2:1 is the same slope in feet and in metres.
            moved += EditTransfer(*run->Edit(), run->Validator(), &b->run, direction);
            moved += EditTransfer(*rise->Edit(), rise->Validator(), &b->rise, direction);
        }
        return moved + FBarrierTabDialog::Transfer(buffer, direction);
    }

private:
    std::unique_ptr<FFloat32EditConverter> cost, additional, topWidth;
    TValidatedEdit* run;
    TValidatedEdit* rise;
};

// This page has no fields of its own beyond the common ones. The work it describes is done by the
// row buttons, which SheetButton handles.
class FBarrierShieldedDialog : public FBarrierTabDialog {
public:
    FBarrierShieldedDialog(FSegContDialog& owner, FPolylineObject* object)
        : FBarrierTabDialog(owner, object, 25710) {
        Row()->addWidget(AddStatic(236, "Press <Show> to graphically display shielded roadway segments.\n"
                                        "Press <Select> to shield roadway segments selected in Plan View.\n"
                                        "Press <Edit> to edit shielded list textually."));
        Row()->addStretch(1);
    }
};

class FBarrierReflectedDialog : public FBarrierTabDialog {
public:
    FBarrierReflectedDialog(FSegContDialog& owner, FPolylineObject* object)
        : FBarrierTabDialog(owner, object, 25700) {
        // These are the barrier's default coefficients, limited to 0 to 1; a segment's own are in
        // the last two columns that this page leaves visible.
        left = Plain(215, 226, "NRC LSide:", std::make_unique<FFloat32RangeValidator>(0.0f, 1.0f, 11), 11);
        right = Plain(214, 225, "NRC RSide:", std::make_unique<FFloat32RangeValidator>(0.0f, 1.0f, 11), 11);
        Row()->addWidget(AddStatic(237,
                                   "Press <Show> to graphically display reflected roadway segments.\n"
                                   "Press <Select> to reflect roadway segments selected in Plan View.    "
                                   "Press <Edit> to edit reflected list textually."));
        Row()->addStretch(1);
    }
    int Transfer(void* buffer, int direction) override {
        int moved = 0;
        if (FBarrier* b = Barrier()) {
            moved += EditTransfer(*left->Edit(), left->Validator(), &b->defaultNrcLeft, direction);
            moved += EditTransfer(*right->Edit(), right->Validator(), &b->defaultNrcRight, direction);
        }
        return moved + FBarrierTabDialog::Transfer(buffer, direction);
    }

private:
    TValidatedEdit* left;
    TValidatedEdit* right;
};

// The notes page with the type word beside the name.
class FBarrierNotesDialog : public FObjectNotesPage {
public:
    // This page comes from the notes page and not from FBarrierTabDialog, so it has to add and
    // fill the type word itself.
    FBarrierNotesDialog(FSegContDialog& owner, FPolylineObject* object)
        : FObjectNotesPage(owner, object, 25680, IDC_NAME, 50, 212) {
        typeText = AddStatic(223, "");
        Row()->insertWidget(2, typeText);
    }
    int Transfer(void* buffer, int direction) override {
        if (auto* b = dynamic_cast<FBarrier*>(Object()); b && direction == TRANSFER_SET)
            typeText->setText(TypeWord(b->barrierType));
        return FObjectNotesPage::Transfer(buffer, direction);
    }

protected:
    PtString* NotesField() override {
        // The page edits the barrier's notes in place through this pointer. It is null when the
        // object is not a barrier.
        auto* b = dynamic_cast<FBarrier*>(Object());
        return b ? &b->notes : nullptr;
    }

private:
    QLabel* typeText;
};

// The row's fields split at the tabs; the last ends at the first carriage return.
std::vector<std::string> RowFields(const std::string& text) {
    // Starting with one empty field makes even an empty text give a field 0. Two tabs in a row
    // give an empty field between them, so later fields keep their index: "A\t\t5\r" gives "A", ""
    // and "5".
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == '\r')
            break;
        if (c == '\t')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// Drops commas from free text rather than replacing them: "Wall, north" becomes "Wall north".
std::string WithoutCommas(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    return text;
}
} // namespace

FBarrierDialog::FBarrierDialog(FVEPDocument& document)
    : FSegContDialog(document, nullptr, IDD_BARRIER_INPUT, 5, BarrierTitles(), BarrierWidths()) {
    // Columns 3 to 7 hold lengths (X, Y, Z, height and increment). Their headers are kept so that
    // SetColumnUnits can change the unit in them.
    for (int c = 3; c <= 7; ++c)
        headers.push_back(std::make_unique<FSpreadColumnHeader>(c, *Sheet()));
    TabControl()->SetCaption(0, "General");
    TabControl()->SetCaption(1, "More");
    Sheet()->onButtonClicked = [this](int col, int row) { SheetButton(col, row); };
    // New rows get the check boxes and buttons of the others.
    SetCommand(CM_INSERT_ROW, [this] {
        // The order counts: the new row must exist before it is formatted, and ReevaluateRows then
        // reads its check box cells to lock or open its buttons.
        InsertRow();
        FormatSheet();
        ReevaluateRows(CurrentCaption() == "Reflections");
    });
    SetCommand(CM_APPEND_ROW, [this] {
        AppendRow();
        FormatSheet();
        ReevaluateRows(CurrentCaption() == "Reflections");
    });
    Sheet()->onCellChanged = [this](int col, int row) {
        // A click on a check box can arrive as a changed cell. It is sent the same way as a
        // button, because the row's buttons depend on the box; SheetButton then marks the change
        // itself.
        if (col == kBarrierOnStructureColumn || col == kBarrierReflectionsColumn)
            SheetButton(col, row);
        else
            SetDirty(true, true);
    };
}

FBarrierDialog::~FBarrierDialog() {
    Sheet()->onButtonClicked = nullptr;
}

FBarrier* FBarrierDialog::CurrentBarrier() const {
    return dynamic_cast<FBarrier*>(current);
}

// Pages are told apart by caption and not by index, since index 2 is Structure for a wall but
// Notes for a berm.
std::string FBarrierDialog::CurrentCaption() const {
    return TabControl()->GetCaption(currentIndex);
}

// Gives null when the document has no database. Otherwise the caller owns the new set.
std::unique_ptr<PtSetBase> FBarrierDialog::CreateNameSet() {
    PtBase* db = GetVEPDocument()->GetDatabase();
    if (!db)
        return nullptr;
    return std::make_unique<FBarrierAllSet>(db);
}

void FBarrierDialog::CreateNewObject() {
    // The old barrier is let go before a new one is made, so if there are no preferences the
    // method ends without making a barrier.
    ReleaseCurrentObject();
    FVEPDocument* doc = GetVEPDocument();
    FPreferences* preferences = doc->GetPreferences();
    if (!preferences)
        return;
    // The preferences supply the new barrier and are released right after, as GetPreferences
    // handed out a reference. A failure to join the database is reported, and the new barrier
    // stays the current one.
    current = preferences->NewBarrier(nullptr);
    preferences->Release();
    if (current)
        if (int16 code = current->AssignToDatabase(doc->GetDatabase()))
            ReportDBError(Handle(), code, kSource, __LINE__);
}

void FBarrierDialog::SetColumnUnits() {
    const char* unit = FCoordinate().GetUnitLabel(UnitsOf(*this));
    for (auto& header : headers)
        header->SetUnits(unit);
}

void FBarrierDialog::SetTabCaptions() {
    FBarrier* barrier = CurrentBarrier();
    if (!barrier)
        return;
    // The number of tabs is set before the captions, so that the tabs being named exist.
    // PageResource finds its pages by these captions, so a caption changed here must be changed
    // there and in the tests on CurrentCaption.
    if (barrier->barrierType == 0) {
        TabControl()->SetTabCount(5);
        TabControl()->SetCaption(2, "Structure");
        TabControl()->SetCaption(3, "Reflections");
        TabControl()->SetCaption(4, "Notes");
    } else if (barrier->barrierType == 1) {
        TabControl()->SetTabCount(3);
        TabControl()->SetCaption(2, "Notes");
    } else {
        TabControl()->SetCaption(2, "Notes");
    }
    TabControl()->SetCaption(0, "General");
    TabControl()->SetCaption(1, "More");
}

// Maps a tab to the resource id of its page. "More" stands for two pages, one for berms and one
// for the rest, and the rest includes the case of no barrier. An unknown caption gives 0, for
// which CreateTabPage makes no page.
int FBarrierDialog::PageResource(int index) const {
    const std::string caption = TabControl()->GetCaption(index);
    const FBarrier* barrier = CurrentBarrier();
    if (caption == "General")
        return 25690;
    if (caption == "More")
        return barrier && barrier->barrierType == 1 ? 25650 : 25670;
    if (caption == "Structure")
        return 25710;
    if (caption == "Reflections")
        return 25700;
    if (caption == "Notes")
        return 25680;
    return 0;
}

FChildTabDialog* FBarrierDialog::CreateTabPage(int index) {
    switch (PageResource(index)) {
    case 25690:
        // The General page keeps columns 1 to 9: name, number, coordinates, height and the
        // perturbation values.
        HideColumns(Columns(10, 17));
        return new FBarrierGeometricsDialog(*this, current);
    case 25670:
        HideColumns(Columns(3, 17));
        return new FBarrierPropertiesDialog(*this, current);
    case 25650:
        HideColumns(Columns(3, 17));
        return new FBarrierBermPropertiesDialog(*this, current);
    case 25710:
        // Keeps the On Struct? box in column 10 and the three buttons in 12 to 14, next to the
        // name and number.
        HideColumns(Columns(3, 9, {11, 15, 16, 17}));
        // The buttons are shared with the Reflections page, so their locks still reflect whichever
        // list was last looked at. They are set again here from the On Struct? boxes and the
        // shielded lists.
        ReevaluateRows(false);
        return new FBarrierShieldedDialog(*this, current);
    case 25700:
        // Keeps the Reflections? box, the buttons and the two coefficients in columns 15 and 16.
        HideColumns(Columns(3, 10, {17}));
        ReevaluateRows(true);
        return new FBarrierReflectedDialog(*this, current);
    case 25680:
        HideColumns(Columns(3, 16));
        return new FBarrierNotesDialog(*this, current);
    default:
        return nullptr;
    }
}

// Sets locks, colours and cell types for the rows present. Rows added later need it again, so it
// follows each insertion, each append and each transfer into the sheet.
void FBarrierDialog::FormatSheet() {
    TSpreadSheet* sheet = Sheet();
    if (sheet->GetMaxRows() < 1)
        return;
    // The base locks the first column; here it is the name, and the number comes second.
    sheet->SetLock(1, 1, 1, -1, false);
    sheet->SetBackColor(1, 1, 1, -1, kNormal);
    sheet->SetLock(2, 1, 2, -1, true);
    sheet->SetBackColor(2, 1, 2, -1, kDimmed);
    // Lengths and coefficients show two decimals, as the tables do; the row texts keep every digit.
    TCellFormat number;
    number.shownDecimals = 2;
    sheet->SetCellFormat(3, 1, 7, -1, number);
    // The two columns after Edit are the left and right coefficients.
    sheet->SetCellFormat(kBarrierEditColumn + 1, 1, kBarrierEditColumn + 2, -1, number);
    TCellFormat check;
    check.type = TCellType::CheckBox;
    sheet->SetCellFormat(kBarrierOnStructureColumn, 1, kBarrierReflectionsColumn, -1, check);
    sheet->SetLock(kBarrierReflectionsColumn, 1, kBarrierReflectionsColumn, -1, true);
    const char* labels[] = {"Show", "Select", "Edit"};
    for (int c = kBarrierShowColumn; c <= kBarrierEditColumn; ++c) {
        TCellFormat button;
        button.type = TCellType::Button;
        button.label = labels[c - kBarrierShowColumn];
        sheet->SetCellFormat(c, 1, c, -1, button);
    }
}

void FBarrierDialog::SetupWindow() {
    FSegContDialog::SetupWindow();
    FormatSheet();
}

int FBarrierDialog::Transfer(void* buffer, int direction) {
    // Reading back leaves the tabs as they are; only showing a barrier can change which pages are
    // needed.
    if (direction != TRANSFER_SET)
        return FSegContDialog::Transfer(buffer, direction);
    // The tabs follow the barrier's type; a page that no longer fits its tab is built again, and a tab
    // beyond a berm's three becomes its last.
    SetTabCaptions();
    // Going from a wall's Notes at index 4 to a berm gives min(4, 2) = 2, which is the berm's
    // Notes. The inner max keeps the upper bound from falling below 0 when there are no tabs.
    const int index = std::clamp<int>(currentIndex, 0, std::max(0, TabControl()->GetTabCount() - 1));
    // The index alone is not enough. Going from wall to berm on "More" keeps index 1, but the page
    // needed changes from 25670 to 25650.
    const bool rebuild =
        currentPage && (index != currentIndex || PageResource(index) != currentPage->GetResourceId());
    if (rebuild) {
        // The old page goes before the base class transfers, so that the new barrier's values are
        // not put into a page made for the other type.
        delete currentPage;
        currentPage = nullptr;
    }
    const int moved = FSegContDialog::Transfer(buffer, direction);
    FormatSheet();
    if (rebuild) {
        // The new page is built last because CreateTabPage reads the check box cells, and those
        // need the rows and formats from the steps above.
        TabControl()->SetCurrentTab(index);
        SelectTab(index, true);
    }
    return moved;
}

std::string FBarrierDialog::GetPrintTitle() {
    const FBarrier* barrier = CurrentBarrier();
    // Without a barrier, or with a type that has no word, the type part of the title stays empty.
    return "Barrier: " + GetObjectName() + "   Type: " + (barrier ? TypeWord(barrier->barrierType) : "");
}

// Gives a row in the run's units, ended by a carriage return. Field i belongs in column i + 1, and
// the words for the three buttons hold places 11 to 13 so that the coefficients stay at 14 and 15.
std::string FBarrierDialog::GetRowText(FPoint* p, int row) {
    auto* point = dynamic_cast<FBarrierPoint*>(p);
    if (!point)
        return std::string();
    const int16 units = UnitsOf(*this);
    char text[500];
    // The name and the notes are cut so that the row always fits.
    std::snprintf(text, sizeof text,
                  "%.100s\t%d\t%f\t%f\t%f\t%f\t%f\t%d\t%d\t%d\t%d\t%s\t%s\t%s\t%f\t%f\t%.199s\r",
                  point->name.c_str(), point->pointNumber, point->x.GetInUnits(units),
                  point->y.GetInUnits(units), point->z.GetInUnits(units), point->height.GetInUnits(units),
                  point->perturbationIncrement.GetInUnits(units), point->perturbationsUp,
                  point->perturbationsDown, point->onStructure, point->reflections, "Show", "Select", "Edit",
                  double(point->nrcLeft), double(point->nrcRight), point->notes.c_str());
    // Asking for a row's text also sets that row's buttons. The flags are taken from the point,
    // because the cells of the row are not filled from this text yet.
    ReevaluateRow(row, point, CurrentCaption() == "Reflections", false);
    return text;
}

bool FBarrierDialog::ParseRowText(const std::string& text, FPoint* p) {
    auto* point = dynamic_cast<FBarrierPoint*>(p);
    // Nothing to read counts as success and leaves the point unchanged.
    if (text.empty() || !point)
        return true;
    std::vector<std::string> fields = RowFields(text);
    // The numeric fields are checked before anything is stored, so a refused row leaves the point
    // as it was. The name in field 0, the button words in 11 to 13 and the notes in 16 are not
    // numbers and are passed over.
    for (std::size_t i = 1; i < fields.size() && i < 16; ++i)
        if ((i < 11 || i > 13) && !Ungroup(fields[i]))
            return false;
    const auto number = [&](std::size_t i) { return std::strtod(fields[i].c_str(), nullptr); };
    const auto whole = [&](std::size_t i) { return int16(std::strtol(fields[i].c_str(), nullptr, 10)); };
    point->name = PtString(WithoutCommas(fields[0]));
    const int16 units = UnitsOf(*this);
    // Fields 2 to 6 go to these five lengths by index i - 2, and fields 7 to 10 to the four counts
    // by i - 7. Field 5, for example, is lengths[3], the height. The order here must stay that of
    // the columns.
    Float32Converter* lengths[] = {&point->x, &point->y, &point->z, &point->height,
                                   &point->perturbationIncrement};
    int16* counts[] = {&point->perturbationsUp, &point->perturbationsDown, &point->onStructure,
                       &point->reflections};
    // The loop ends with the fields the text has, so a shorter row changes only what it carries.
    // Fields 11 to 13 match no branch and are skipped.
    for (std::size_t i = 1; i < fields.size(); ++i) {
        if (i == 1)
            point->pointNumber = whole(i);
        else if (i <= 6)
            lengths[i - 2]->SetInUnits(units, number(i));
        else if (i <= 10)
            *counts[i - 7] = whole(i);
        else if (i == 14)
            point->nrcLeft = float(number(i));
        else if (i == 15)
            point->nrcRight = float(number(i));
        else if (i == 16)
            point->notes = PtString(WithoutCommas(fields[i]));
    }
    // The right-side coefficient ends the row: the notes were left empty.
    if (fields.size() == 16)
        point->notes = PtString("");
    return true;
}

FPoint* FBarrierDialog::CreateNewPoint() {
    // Values just typed on the page are put into the barrier first, so that the new point can take
    // them as its defaults.
    if (currentPage)
        currentPage->Transfer(nullptr, TRANSFER_GET);
    // With no barrier there are no defaults to take, and the caller gets a plain point.
    if (!current)
        return new FBarrierPoint();
    FPreferences* preferences = GetVEPDocument()->GetPreferences();
    FPoint* point = current->CreatePoint(preferences, nullptr);
    if (preferences)
        preferences->Release();
    return point;
}

// Row buttons.

void FBarrierDialog::SetRowButtons(int row, bool flag, bool listEmpty) {
    TSpreadSheet* sheet = Sheet();
    if (row < 1 || row > sheet->GetMaxRows())
        return;
    // Show needs something to show, while Select and Edit are also the way to fill an empty list.
    // A row whose box is checked but whose list is empty thus has Show locked and the other two
    // open.
    const bool available[] = {flag && !listEmpty, flag, flag};
    for (int c = kBarrierShowColumn; c <= kBarrierEditColumn; ++c) {
        const bool on = available[c - kBarrierShowColumn];
        sheet->SetLock(c, row, c, row, !on);
        sheet->SetBackColor(c, row, c, row, on ? kNormal : kDimmed);
    }
}

void FBarrierDialog::ReevaluateRow(int row, FBarrierPoint* point, bool reflections, bool fromCells) {
    if (!point)
        return;
    // The box and the list must belong together: On Struct? goes with the shielded list,
    // Reflections? with the reflection list.
    const int column = reflections ? kBarrierReflectionsColumn : kBarrierOnStructureColumn;
    // Just after a click the cell is newer than the point, so callers handling the sheet pass
    // fromCells as true. GetRowText passes false, as it works before the cells are filled.
    const bool flag = fromCells ? Sheet()->GetCellText(column, row) == "1"
                                : (reflections ? point->reflections : point->onStructure) != 0;
    const FRoadPortionOnDemandLSet& list = reflections ? point->reflectionList : point->shieldedList;
    // The cast is there only to call Count; the list itself is not changed.
    SetRowButtons(row, flag, const_cast<FRoadPortionOnDemandLSet&>(list).Count() == 0);
}

void FBarrierDialog::ReevaluateRows(bool reflections) {
    FPointOnDemandLSet* points = GetPointList();
    if (!points)
        return;
    // Only the rows the sheet holds at present are visited: a first row of 5 and a count of 10
    // give rows 5 to 14. Rows loaded later get their buttons through GetRowText.
    const int first = Sheet()->VirtualFirstRow();
    for (int row = std::max(1, first); row < first + Sheet()->VirtualRowCount(); ++row) {
        FPoint* p = nullptr;
        // Sheet rows count from 1 and the list from 0. The loop stops at the first row without a
        // point, and each point fetched is put back.
        if (row > points->Count() || points->Get(p, row - 1, PtFromStart) != PtOK)
            break;
        ReevaluateRow(row, dynamic_cast<FBarrierPoint*>(p), reflections, true);
        points->PutBack(p);
    }
}

void FBarrierDialog::SheetButton(int col, int row) {
    FPointOnDemandLSet* points = GetPointList();
    // The sheet can report a click on a row that has no point behind it, or while no barrier is
    // shown; such clicks are ignored.
    if (!CurrentBarrier() || !points || points->Count() == 0 || row < 1 || row > points->Count())
        return;
    // A locked button does nothing. The test is limited to the button columns, so a check box gets
    // through even if its cell is locked.
    if (col >= kBarrierShowColumn && col <= kBarrierEditColumn && Sheet()->IsLocked(col, row))
        return;
    FPoint* p = nullptr;
    if (int16 code = points->Get(p, row - 1, PtFromStart)) {
        ReportDBError(Handle(), code, kSource, __LINE__);
        return;
    }
    auto* point = dynamic_cast<FBarrierPoint*>(p);
    const std::string caption = CurrentCaption();
    const bool structure = caption == "Structure";
    const bool reflections = caption == "Reflections";
    if (col == kBarrierOnStructureColumn || col == kBarrierReflectionsColumn) {
        // The column clicked, not the tab, decides which flag is looked at. The cell already has
        // the new value, so the buttons follow the box at once.
        ReevaluateRow(row, point, col == kBarrierReflectionsColumn, true);
        SetDirty(true, true);
    } else if (point && (structure || reflections)) {
        // Select depends on this: the views' answer carries no row, and VnBarrierSelection finds
        // the row and the column from the active cell.
        Sheet()->SetActiveCell(col, row);
        if (col == kBarrierEditColumn) {
            EditList(point, row, reflections);
        } else if (col == kBarrierSelectColumn) {
            // Asks the views for their selected segments; the answer comes back to this dialog as
            // vnBarrierSelection. The request is a local variable, so a view may use its address
            // only during the call.
            FSelectionRequestRecord request;
            request.replyCode = vnBarrierSelection;
            request.requester = this;
            GetDocument().NotifyViews(vnSelectionRequest, reinterpret_cast<std::intptr_t>(&request), this);
        } else if (col == kBarrierShowColumn) {
            ShowList(point, reflections);
        }
    }
    points->PutBack(p);
}

void FBarrierDialog::EditList(FBarrierPoint* point, int row, bool reflections) {
    // The list dialog works inside this dialog's edit, so that Revert takes its changes back too.
    const bool wasDirty = IsDirty();
    SetDirty(true, true);
    // If the dialog did not become dirty, no edit was opened and the list must not be touched.
    if (!IsDirty())
        return;
    FRoadwaySegmentDialog dialog(this, *GetVEPDocument(),
                                 reflections ? point->reflectionList : point->shieldedList,
                                 reflections ? "Reflection List" : "Shielded List");
    if (dialog.Execute() != IDOK) {
        // With earlier changes pending, Revert would throw those away as well, so a cancelled list
        // dialog then leaves the edit open.
        if (!wasDirty)
            Revert();
        return;
    }
    // The list may have become empty or gained its first entry, which decides whether Show is
    // available.
    ReevaluateRow(row, point, reflections, true);
    if (int16 code = point->Store(3))
        ReportDBError(Handle(), code, kSource, __LINE__);
}

void FBarrierDialog::ShowList(FBarrierPoint* point, bool reflections) {
    FRoadPortionOnDemandLSet& list = reflections ? point->reflectionList : point->shieldedList;
    std::list<FScreenEntity*> entities;
    for (int32 i = 0; i < list.Count(); ++i) {
        FRoadPortion* entry = nullptr;
        // On an error the loop stops, but the segments collected so far are still shown.
        if (int16 code = list.Get(entry, i, PtFromStart)) {
            ReportDBError(Handle(), code, kSource, __LINE__);
            break;
        }
        // An entry that no longer refers to both a roadway and a point cannot be drawn and is left
        // out.
        if (entry->object.HasTarget() && entry->point.HasTarget())
            entities.push_back(new FRoadwayScreenEntity(entry->point, FPointOnDemand(), entry->Object(), 0));
        list.PutBack(entry);
    }
    // The barrier's own segment goes in last, so the views show it along with the roadway
    // segments, even if there are none.
    FPointOnDemand start;
    start.SetTarget(point);
    entities.push_back(new FBarrierScreenEntity(start, FPointOnDemand(), current));
    FSelectionListRecord record;
    record.entities = &entities;
    record.repaint = 1;
    GetDocument().NotifyViews(vnSelectSegments, reinterpret_cast<std::intptr_t>(&record), this);
    // The entities belong to this method and are deleted once the views have been told, so a view
    // must not keep pointers to them.
    for (FScreenEntity* e : entities)
        delete e;
}

// Takes the views' answer to Select and replaces neither tab nor row: both are read from the
// present state. It returns false only for a record without entities; an answer that no longer
// fits the active cell or tab is dropped but still counts as handled.
bool FBarrierDialog::VnBarrierSelection(FSelectionListRecord* record) {
    if (!record || !record->entities)
        return false;
    const QModelIndex active = Sheet()->currentIndex();
    // Qt's index counts from 0 and the sheet's columns from 1. If the user has left the Select
    // column since asking, the answer is ignored.
    if (!active.isValid() || active.column() + 1 != kBarrierSelectColumn)
        return true;
    FPointOnDemandLSet* points = GetPointList();
    FPoint* p = nullptr;
    // The row of a Qt index starts at 0, as the list does, so it is used as it is here and raised
    // by 1 for ReevaluateRow below.
    if (!points || points->Get(p, active.row(), PtFromStart) != PtOK)
        return true;
    auto* point = dynamic_cast<FBarrierPoint*>(p);
    const std::string caption = CurrentCaption();
    if (!point || (caption != "Structure" && caption != "Reflections")) {
        points->PutBack(p);
        return true;
    }
    const bool reflections = caption == "Reflections";
    {
        FWaitCursorScope wait;
        // As in EditList, the list is changed only within an open edit, so that Revert can take
        // the change back.
        SetDirty(true, true);
        if (IsDirty()) {
            SetShieldingList(Handle(), reflections ? point->reflectionList : point->shieldedList,
                             *record->entities, *GetVEPDocument());
            ReevaluateRow(active.row() + 1, point, reflections, true);
            if (int16 code = point->Store(3))
                ReportDBError(Handle(), code, kSource, __LINE__);
        }
    }
    // Reached whether or not the edit was opened, so the point fetched above is put back either
    // way.
    points->PutBack(p);
    return true;
}

bool FBarrierDialog::HandleNotification(int code, std::intptr_t item) {
    // Only the answer to Select is handled here; other codes go to the base class.
    if (code == vnBarrierSelection)
        return VnBarrierSelection(reinterpret_cast<FSelectionListRecord*>(item));
    return FSegContDialog::HandleNotification(code, item);
}
