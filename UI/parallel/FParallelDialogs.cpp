/*
 * Builds the input dialogs for the surfaces, analysis locations and roadways of a parallel-barrier
 * design. A shared dialog base binds one design, lists its objects and makes new ones, while the
 * tab pages move values between their controls and the current object: TRANSFER_SET fills the
 * controls and TRANSFER_GET writes them back. The roadway dialog adds a second sheet for traffic,
 * whose rows are read from the database on demand and saved when they leave the sheet's buffer or
 * the page is transferred. Database objects are loaded for one operation and handed back on each
 * path out of it, so loads and unloads must stay paired.
 */
#include "UI/parallel/FParallelDialogs.h"

#include "NOBJECT/FDBError.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FTrafficChoice.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/dialogs/FDialogControls.h"
#include "UI/dialogs/FEditConverter.h"
#include "UI/dialogs/FValidators.h"
#include "UI/dialogs/input/FDialogText.h"
#include "platform/objdb/PtCodes.h"
#include "platform/sheet/TSpreadSheet.h"
#include "platform/sheet/TTabStrip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The index is the vehicleType stored in a traffic row, so the order may not change. Entries 0 to
// 4 are offered in each list, 5 to 8 only when the emissions define them, and 9 also stands in for
// a type outside the table. ParseTrafficRow finds the type again by comparing these texts.
const char* const kParallelVehicleNames[10] = {"Auto",  "Medium Truck", "Heavy Truck", "Buses", "Motorcycle",
                                               "User1", "User2",        "User3",       "User4", "Unknown"};

namespace {

constexpr const char* kSurfaceSource = "..\\UI\\PSURDLG";
constexpr const char* kReceiverSource = "..\\UI\\PRECVDLG";
constexpr const char* kSourceSource = "..\\UI\\PSOURDLG";
// The index is the pavement code stored in the roadway; the text is matched exactly when it is
// read back.
constexpr const char* kPavementNames[4] = {"Average", "DGAC", "OGAC", "PCC"};
// Indexed by the result of Descriptor(), which keeps it within 0 to 3.
constexpr const char* kDescriptorNames[4] = {"LAeq1h Hourly", "LAeq1h Percent", "Ldn", "Lden"};

// Hands out the address of the member, so the notes page can read and write it in place. A null
// object or another type gives null, because dynamic_cast passes null through.
PtString* DescriptionOf(PtObject* object) {
    if (auto* r = dynamic_cast<EMReceiver*>(object))
        return &r->description;
    if (auto* s = dynamic_cast<EMSource*>(object))
        return &s->description;
    if (auto* s = dynamic_cast<EMSurface*>(object))
        return &s->description;
    return nullptr;
}

// Surfaces carry no sequence number and give null, as does a null object; callers must test for
// it.
int16* SequenceOf(PtObject* object) {
    if (auto* r = dynamic_cast<EMReceiver*>(object))
        return &r->number;
    if (auto* s = dynamic_cast<EMSource*>(object))
        return &s->number;
    return nullptr;
}

// The text after the next tab from at, or false when there is none; at moves past the tab.
bool NextField(const std::string& text, std::size_t& at) {
    // When no tab follows, at keeps its value and the caller knows the row has ended. In "7\t12.5"
    // a start at 0 finds the tab at 1 and leaves at on 2, the first character of the second field.
    const std::size_t tab = text.find('\t', at);
    if (tab == std::string::npos)
        return false;
    at = tab + 1;
    return true;
}

// Reading stops at the first character that cannot belong to the number, so the tab after a field
// ends it and the field need not be cut out first. Text that starts with a letter gives 0.
long LeadingInteger(const std::string& text, std::size_t at = 0) {
    return std::strtol(text.c_str() + at, nullptr, 10);
}

double LeadingDecimal(const std::string& text, std::size_t at) {
    return std::strtod(text.c_str() + at, nullptr);
}

// A thousands separator would end the number early: "12,500" would be read as 12, and without the
// comma it is 12500.
std::string WithoutCommas(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ',')
            out += c;
    return out;
}

// A page of a parallel dialog: the name combo and, for locations and roadways, the read-only sequence
// number.
class FParallelPage : public FObjectTabPage {
public:
    FParallelPage(FParallelObjectDialog& owner, FPolylineObject* object, int resourceId, bool sequence)
        : FObjectTabPage(owner, object, resourceId, IDC_NAME, 50) {
        if (sequence) {
            Row()->addWidget(AddStatic(1203, "Sequence No."));
            QLineEdit* edit = AddEdit(203, 6);
            number = SetValidator(203, std::make_unique<FInt16RangeValidator>(0, 30000, 7));
            // The number can be seen but not typed; Transfer still moves it both ways.
            edit->setEnabled(false);
            Row()->addWidget(edit);
        }
    }
    // The base page moves the name first. Without a sequence field, number stays null and nothing
    // more is moved; the second test covers an object that has no such number. The result is the
    // sum of the values moved.
    int Transfer(void* buffer, int direction) override {
        int moved = FObjectTabPage::Transfer(buffer, direction);
        if (number)
            if (int16* value = SequenceOf(object))
                moved += EditTransfer(*number->Edit(), number->Validator(), value, direction);
        return moved;
    }

protected:
    // The cast holds because the constructor takes nothing but a FParallelObjectDialog as owner.
    FParallelObjectDialog& Dialog() const { return static_cast<FParallelObjectDialog&>(Owner()); }
    // textEdited is sent for the user's typing but not for setText, so filling the page from the
    // object does not mark it as changed.
    QLineEdit* AddChangingEdit(int id, int limit) {
        QLineEdit* edit = AddEdit(id, limit);
        connect(edit, &QLineEdit::textEdited, this, [this] { Changed(); });
        return edit;
    }
    // The caller must keep the returned converter as long as the page uses the fields; the pages
    // hold it in a member. As with AddChangingEdit, only typing reports a change.
    std::unique_ptr<FFloat32EditConverter> AddCoordinate(int editId, int labelId, const char* label) {
        AddStatic(labelId, label);
        auto field = std::make_unique<FFloat32EditConverter>(
            *this, editId, 10, labelId, std::make_unique<FFloat32RangeValidator>(-99999.0f, 999999.0f, 11));
        Row()->addWidget(field->Label());
        Row()->addWidget(field->Edit());
        connect(field->Edit(), &QLineEdit::textEdited, this, [this] { Changed(); });
        return field;
    }
    // The first point's x and y through the two fields; a location or roadway without a point gets one,
    // stored at once.
    int TransferFirstPoint(FFloat32EditConverter& x, FFloat32EditConverter& y, int direction,
                           const char* source) {
        FPointOnDemandLSet* set = object ? object->GetPointSet() : nullptr;
        FVEPDocument* doc = Dialog().RunDocument();
        if (!set || !doc)
            return 0;
        const HWND owner = HandleOf(this);
        FPoint* point = nullptr;
        // Both branches that go on end with a point obtained from Get, so the single PutBack at
        // the end fits an old point as well as a new one.
        if (set->Count() > 0) {
            if (int16 code = set->Get(point, 0, PtFromStart)) {
                ReportDBError(owner, code, source, __LINE__);
                return 0;
            }
        } else if (direction == TRANSFER_SET) {
            // The new point is assigned to the database and stored before it is appended, so the
            // set never links to a point that is not in the database. The first failing step skips
            // the rest, and the error branch gives up the reference made here.
            point = new FPoint();
            int16 code = point->AssignToDatabase(doc->GetDatabase());
            if (code == PtOK)
                code = point->Store(3);
            if (code == PtOK)
                code = set->Append(point);
            if (code) {
                ReportDBError(owner, code, source, __LINE__);
                point->Release();
                return 0;
            }
            // The set now holds the point, so the reference from new is dropped and the point is
            // fetched again through the set.
            point->Release();
            if (int16 got = set->Get(point, 0, PtFromStart)) {
                ReportDBError(owner, got, source, __LINE__);
                return 0;
            }
        } else {
            // There is no point to write to, and reading the fields back must not create one.
            return 0;
        }
        const int16 units = Dialog().UnitSystem();
        // The point's own values are converted to and from the unit system of the document, so the
        // same fields serve either system.
        int moved = x.TransferValue(point->x, units, direction);
        moved += y.TransferValue(point->y, units, direction);
        // What the fields show now agrees with the point, so they no longer count as edited.
        x.Edit()->setModified(false);
        y.Edit()->setModified(false);
        // Only reading the fields changes the point, so only then is it stored. The failure path
        // must also put the point back before it leaves.
        if (direction == TRANSFER_GET)
            if (int16 code = point->Store(3)) {
                ReportDBError(owner, code, source, __LINE__);
                set->PutBack(point);
                return 0;
            }
        set->PutBack(point);
        return moved;
    }

private:
    TValidatedEdit* number = nullptr;
};

// The Notes page of every parallel dialog: the object's description, 199 characters.
class FParallelNotesPage : public FParallelPage {
public:
    FParallelNotesPage(FParallelObjectDialog& owner, FPolylineObject* object, int resourceId, bool sequence,
                       int notesId)
        : FParallelPage(owner, object, resourceId, sequence) {
        // The label takes the id of its control plus 1000, as the other labels made beside a field
        // here do for NRC, pavement and totals.
        Row()->addWidget(AddStatic(notesId + 1000, "Notes:"));
        notes = new QPlainTextEdit(this);
        notes->setMaximumHeight(60);
        AddControl(notesId, notes);
        Row()->addWidget(notes, 1);
        // Unlike textEdited of a line edit, textChanged is also sent when code sets the text. The
        // filling flag keeps such calls from marking the dialog changed, and from entering this
        // handler again while it shortens the text.
        connect(notes, &QPlainTextEdit::textChanged, this, [this] {
            if (filling)
                return;
            // The control has no length limit of its own, so the surplus is cut after the fact:
            // pasting 250 characters leaves the first 199. Setting the text moves the cursor to
            // the start, hence the move back to the end.
            if (notes->toPlainText().size() > 199) {
                filling = true;
                notes->setPlainText(notes->toPlainText().left(199));
                notes->moveCursor(QTextCursor::End);
                filling = false;
            }
            Changed();
        });
    }
    int Transfer(void* buffer, int direction) override {
        if (PtString* text = DescriptionOf(object)) {
            if (direction == TRANSFER_SET) {
                // Showing the stored description is no edit by the user, so the change handler is
                // held off meanwhile.
                filling = true;
                notes->setPlainText(QString::fromStdString(text->str()).left(199));
                filling = false;
            } else {
                *text = PtString(notes->toPlainText().left(199).toStdString());
            }
        }
        return FParallelPage::Transfer(buffer, direction);
    }

private:
    QPlainTextEdit* notes;
    // True while this page itself sets the text of the notes.
    bool filling = false;
};

// The General page of a surface. It edits the default NRC of the whole surface; the NRC of each
// single point is a column of the sheet.
class FParallelSurfaceGeometricsDialog : public FParallelPage {
public:
    FParallelSurfaceGeometricsDialog(FParallelObjectDialog& owner, FPolylineObject* object)
        : FParallelPage(owner, object, 25697, false) {
        Row()->addWidget(AddStatic(1201, "NRC :"));
        nrc = AddChangingEdit(201, 10);
        // The coefficient is accepted from 0 to 1 and shown with two decimals, so 0.7 appears as
        // 0.70.
        validated = SetValidator(201, std::make_unique<FFloat32RangeValidator>(0.0f, 1.0f, 11, "%.2f"));
        Row()->addWidget(nrc);
        Row()->addStretch(1);
    }
    // A null object or one of another type leaves the NRC field alone, but the base transfer for
    // the name still runs.
    int Transfer(void* buffer, int direction) override {
        int moved = 0;
        if (auto* surface = dynamic_cast<EMSurface*>(object)) {
            moved += EditTransfer(*nrc, validated->Validator(), &surface->defaultNrc, direction);
            nrc->setModified(false);
        }
        return moved + FParallelPage::Transfer(buffer, direction);
    }

private:
    QLineEdit* nrc;
    TValidatedEdit* validated;
};

// The General page of an analysis location. Its position is the first point of the object's point
// set, edited through two fields instead of in a sheet.
class FParallelReceiverGeometricsDialog : public FParallelPage {
public:
    FParallelReceiverGeometricsDialog(FParallelObjectDialog& owner, FPolylineObject* object)
        : FParallelPage(owner, object, 23453, true) {
        x = AddCoordinate(221, 214, "Horiz");
        y = AddCoordinate(223, 213, "Z");
        Row()->addStretch(1);
    }
    // With an object but no point yet, filling the page creates that point, so merely showing the
    // location can write to the database.
    int Transfer(void* buffer, int direction) override {
        const int moved = object ? TransferFirstPoint(*x, *y, direction, kReceiverSource) : 0;
        return moved + FParallelPage::Transfer(buffer, direction);
    }
    FFloat32EditConverter& X() { return *x; }

private:
    std::unique_ptr<FFloat32EditConverter> x, y;
};

// The General page of a roadway: the pavement type, and the position held as the roadway's first
// point.
class FParallelSourceGeometricsDialog : public FParallelPage {
public:
    FParallelSourceGeometricsDialog(FParallelObjectDialog& owner, FPolylineObject* object)
        : FParallelPage(owner, object, 29751, true) {
        Row()->addWidget(AddStatic(1201, "Pavement Type:"));
        pavement = AddChangingEdit(201, 29);
        SetValidator(201, std::make_unique<FPictureValidator>(kPavementPicture, 25639, false));
        Row()->addWidget(pavement);
        x = AddCoordinate(206, 207, "Horiz");
        y = AddCoordinate(204, 205, "Z");
        Row()->addStretch(1);
        auto* note = AddStatic(1202, "Average pavement type shall be used unless a State highway agency "
                                     "substantiates the use of a different type with the approval of KOLM");
        note->setWordWrap(true);
        Row()->addWidget(note, 1);
    }
    int Transfer(void* buffer, int direction) override {
        int moved = 0;
        if (auto* source = dynamic_cast<EMSource*>(object)) {
            if (direction == TRANSFER_SET) {
                // A stored code outside 0 to 3 would index past the names, so it is shown as the
                // first one.
                const int16 p = source->pavement >= 0 && source->pavement < 4 ? source->pavement : 0;
                pavement->setText(kPavementNames[p]);
            } else {
                const std::string text = pavement->text().toStdString();
                // Text that equals none of the names leaves 0, Average. "OGAC" is found at index 2
                // and stores 2.
                source->pavement = 0;
                for (int16 i = 0; i < 4; ++i)
                    if (text == kPavementNames[i]) {
                        source->pavement = i;
                        break;
                    }
            }
            pavement->setModified(false);
            ++moved;
            moved += TransferFirstPoint(*x, *y, direction, kSourceSource);
        }
        return moved + FParallelPage::Transfer(buffer, direction);
    }

private:
    QLineEdit* pavement;
    std::unique_ptr<FFloat32EditConverter> x, y;
};

// The Traffic tab's page of one noise descriptor: the traffic sheet, and the descriptor's total or ADT.
class FParallelSourceTrafficChildTabDialog : public FParallelPage {
public:
    // Descriptors 0 to 3 select the resource ids 29754 to 29757. The dialog is kept in its own
    // type because the page needs its traffic functions.
    FParallelSourceTrafficChildTabDialog(FParallelSourceDialog& owner, FPolylineObject* object,
                                         int16 descriptor)
        : FParallelPage(owner, object, 29754 + std::clamp<int16>(descriptor, 0, 3), true), dialog(owner) {
        // Both tables are indexed by kind. Entry 0, the hourly descriptor, has no total, so its
        // label is null and its id is never used.
        static const char* const labels[4] = {
            nullptr, "Total Hourly Volume:", " ADT (veh/24hrs):", "ADT (veh/24hrs):"};
        static const int ids[4] = {0, 209, 211, 210};
        kind = descriptor >= 1 && descriptor <= 3 ? descriptor : 0;
        // For kind 0 total and validated stay null; code that uses them must first test kind, as
        // Transfer does.
        if (kind) {
            Row()->addWidget(AddStatic(ids[kind] + 1000, labels[kind]));
            total = AddChangingEdit(ids[kind], 6);
            validated = SetValidator(ids[kind], std::make_unique<FInt32RangeValidator>(0, 999999, 7));
            Row()->addWidget(total);
        }
        // The period captions name the percent columns shown for this descriptor; each takes the
        // next id from 1300 on, so kind 3 uses 1300 to 1302.
        int textId = 1300;
        if (kind == 2)
            for (const char* t : {"Day:  7am - 10pm", "Night:  10pm - 7am"})
                Row()->addWidget(AddStatic(textId++, t));
        if (kind == 3)
            for (const char* t : {"Day:  7am - 7pm", "Evening:  7pm - 10pm", "Night:  10pm - 7am"})
                Row()->addWidget(AddStatic(textId++, t));
        Row()->addStretch(1);
    }
    // The vehicle rows go first. TransferTraffic loads and unloads the traffic choice by itself,
    // so that is finished before the choice is loaded again below for the total.
    int Transfer(void* buffer, int direction) override {
        int moved = dialog.TransferTraffic(direction);
        moved += FParallelPage::Transfer(buffer, direction);
        if (!kind)
            return moved;
        auto* source = dynamic_cast<EMSource*>(object);
        if (!source)
            return 0;
        if (source->trafficChoice.HasTarget()) {
            FTrafficChoice* choice = nullptr;
            if (int16 code = source->trafficChoice.LoadTarget(choice)) {
                ReportDBError(HandleOf(this), code, kSourceSource, __LINE__);
                return 0;
            }
            // The page has one field, and this pointer decides which of the three totals it reads
            // and writes. The pointer leads into the loaded choice and may not be used after
            // UnloadTarget.
            int32* field = kind == 1   ? &choice->hourlyVolume
                           : kind == 2 ? &choice->dailyVolumeLdn
                                       : &choice->dailyVolumeLden;
            moved += EditTransfer(*total, validated->Validator(), field, direction);
            // The choice must be stored while it is still loaded. A failed store unloads it as
            // well, so no load is left open.
            if (direction == TRANSFER_GET)
                if (int16 code = choice->Store(3)) {
                    ReportDBError(HandleOf(this), code, kSourceSource, __LINE__);
                    source->trafficChoice.UnloadTarget();
                    return 0;
                }
            source->trafficChoice.UnloadTarget();
        }
        total->setModified(false);
        return moved;
    }
    QLineEdit* Total() const { return total; }

private:
    FParallelSourceDialog& dialog;
    int16 kind = 0;
    QLineEdit* total = nullptr;
    TValidatedEdit* validated = nullptr;
};

// The order is that of the fields in GetRowText and ParseRowText, and CreateTabPage hides columns
// by these positions counted from 1. A change here must be made in all of them.
std::vector<std::string> SurfaceTitles() {
    return {"Pnt. No.", "Horiz", "Z", "NRC", "Notes"};
}

} // namespace

// ---- the shared dialog

FParallelObjectDialog::FParallelObjectDialog(FVEPDocument& document, int resourceId, int tabCount,
                                             const std::vector<std::string>& titles,
                                             const std::vector<double>& widths, const char* titleText,
                                             const char* printPrefix)
    : FSegContDialog(document, nullptr, resourceId, tabCount, titles, widths), title(titleText),
      printTitle(std::string(printPrefix) + ": <name>   Type: <type>") {
    // The first and last tabs have the same captions in each dialog; with three tabs, the one
    // between them is left to the derived dialog.
    TabControl()->SetCaption(0, "General");
    TabControl()->SetCaption(tabCount - 1, "Notes");
}

FParallelObjectDialog::~FParallelObjectDialog() = default;

int16 FParallelObjectDialog::UnitSystem() {
    FVEPDocument* doc = RunDocument();
    return doc ? doc->GetUnitSystem() : int16(0);
}

// The text lives in titleBuffer, so the returned pointer holds only until the next call. With a
// design named North the roadway dialog shows "Parallel Roadways Input-North"; with no design
// bound the title stands alone.
const char* FParallelObjectDialog::GetDialogTitle() {
    titleBuffer = title;
    if (designRef.HasTarget()) {
        titleBuffer += "-";
        EMDesign* design = nullptr;
        if (designRef.LoadTarget(design) == PtOK && design) {
            titleBuffer += design->name.c_str();
            designRef.UnloadTarget();
        }
    }
    return titleBuffer.c_str();
}

// Compares the bare title without the design's name, so the answer does not depend on the design
// that is bound.
bool FParallelObjectDialog::IsViewNamed(const char* text) {
    return text && title == text;
}

std::unique_ptr<PtSetBase> FParallelObjectDialog::CreateNameSet() {
    if (!designRef.HasTarget())
        return nullptr;
    EMDesign* design = nullptr;
    if (int16 code = designRef.LoadTarget(design)) {
        ReportDBError(Handle(), code, "..\\UI\\PSURDLG", __LINE__);
        return nullptr;
    }
    // The caller gets a set object of its own, made while the design is loaded, because the design
    // is unloaded before the set is used. Without a design, or when loading it fails, the result
    // is null.
    auto set = std::make_unique<PtSetBase>(DesignSet(*design));
    designRef.UnloadTarget();
    return set;
}

// Binds the dialog to another design. Pending edits are settled first, while the old design is
// still bound; any answer other than 1 leaves the dialog as it was.
void FParallelObjectDialog::SetDesign(EMDesign* design) {
    if (QueryApplyChanges(IDS_APPLY_BEFORE_DESIGN) != 1)
        return;
    // The reference is changed before the names are loaded, because CreateNameSet, OfBoundDesign
    // and CreateNewObject all take the design from it.
    designRef.SetTarget(design);
    nameList.Clear();
    if (PtObject* first = LoadObjectNames(nameList)) {
        // The on-demand reference takes over the first object, so the reference returned by
        // LoadObjectNames can be released before the object is selected.
        PtOnDemand<FObject> ref;
        ref.SetTarget(first);
        first->Release();
        SelectObject(ref, false);
    } else {
        // What is typed next must go into this design: an object of another design, or of none, is not
        // shown for it.
        if (design && !OfBoundDesign(current)) {
            // An object that was never stored can simply be linked to the new design, which keeps
            // what it holds. A stored one belongs to its own design and is replaced by a new
            // object; so is a null current, for which the link is null.
            if (EMDesignOnDemand* link = DesignLinkOf(current); link && !current->IsStored())
                link->SetTarget(design);
            else
                CreateNewObject();
        }
        Transfer(nullptr, TRANSFER_SET);
    }
    SetDocTitle(GetDocument().GetTitle().c_str(), TitleIndex());
}

// Returns the address of the link inside the object, so SetDesign can point it at another design.
// Null for a null object or another type.
EMDesignOnDemand* FParallelObjectDialog::DesignLinkOf(PtObject* object) {
    if (auto* receiver = dynamic_cast<EMReceiver*>(object))
        return &receiver->design;
    if (auto* source = dynamic_cast<EMSource*>(object))
        return &source->design;
    if (auto* surface = dynamic_cast<EMSurface*>(object))
        return &surface->design;
    return nullptr;
}

// False when no design is bound, even for an object that has no design either.
bool FParallelObjectDialog::OfBoundDesign(PtObject* object) {
    const EMDesignOnDemand* link = DesignLinkOf(object);
    return link && designRef.HasTarget() && link->SameTarget(designRef);
}

// Replaces the current object by a fresh one with the preferences' values. The old one is let go
// first, so a failure on the way does not leave it on show as if it were new.
void FParallelObjectDialog::CreateNewObject() {
    ReleaseCurrentObject();
    FVEPDocument* doc = GetVEPDocument();
    FPreferences* preferences = doc ? doc->GetPreferences() : nullptr;
    if (!preferences)
        return;
    EMDesign* design = nullptr;
    if (designRef.HasTarget())
        if (int16 code = designRef.LoadTarget(design)) {
            ReportDBError(Handle(), code, "..\\UI\\PSURDLG", __LINE__);
            preferences->Release();
            return;
        }
    // The design is loaded only for this call and may be null. What the new object becomes is
    // decided by the derived dialog.
    current = NewFromPreferences(*preferences, design);
    if (design)
        designRef.UnloadTarget();
    preferences->Release();
    // The object is tied to the database but not stored here. Until it is stored, IsStored tells
    // SetDesign that it may still be moved to another design.
    if (current)
        if (int16 code = current->AssignToDatabase(doc->GetDatabase()))
            ReportDBError(Handle(), code, "..\\UI\\PSURDLG", __LINE__);
}

FPoint* FParallelObjectDialog::CreateNewPoint() {
    // The open page is read into the object first, so CreatePoint sees values that are typed but
    // not yet applied.
    if (currentPage)
        currentPage->Transfer(nullptr, TRANSFER_GET);
    if (!current)
        return PlainPoint();
    FPreferences* preferences = GetVEPDocument()->GetPreferences();
    FPoint* point = current->CreatePoint(preferences, nullptr);
    if (preferences)
        preferences->Release();
    return point;
}

// ---- surfaces

FParallelSurfaceDialog::FParallelSurfaceDialog(FVEPDocument& document)
    : FParallelObjectDialog(document, IDD_PARALLEL_SURFACE, 2, SurfaceTitles(), {4, 10, 12, 12, 10.33, 70},
                            "Parallel Cross Section Input", "ParallelSurface") {
    // Columns 2 and 3 hold coordinates, so their headers carry the length unit; SetColumnUnits
    // rewrites them through this list.
    for (int c : {2, 3})
        headers.push_back(std::make_unique<FSpreadColumnHeader>(c, *Sheet()));
    TCellFormat number;
    number.type = TCellType::Integer;
    number.min = 1;
    number.max = 99999999;
    Sheet()->SetCellFormat(1, 1, 1, -1, number);
}

FPolylineObject* FParallelSurfaceDialog::NewFromPreferences(FPreferences& preferences, EMDesign* design) {
    return preferences.NewEMSurface(design);
}

// The page and the sheet's columns change together. General hides the notes, and Notes hides the
// coordinates and the NRC, so the point number stays visible on both.
FChildTabDialog* FParallelSurfaceDialog::CreateTabPage(int index) {
    if (index == 0) {
        HideColumns({5});
        return new FParallelSurfaceGeometricsDialog(*this, current);
    }
    if (index == 1) {
        HideColumns({2, 3, 4});
        return new FParallelNotesPage(*this, current, 25696, false, 202);
    }
    return nullptr;
}

void FParallelSurfaceDialog::SetColumnUnits() {
    const char* unit = FCoordinate().GetUnitLabel(UnitSystem());
    for (auto& header : headers)
        header->SetUnits(unit);
}

// Writes one sheet row, fields parted by tabs and closed by a carriage return. Point 2 at 10 and 5
// with an NRC of 0.7 gives 2, 10.000000, 5.000000, 0.700000 and the notes. A point of another type
// gives an empty row.
std::string FParallelSurfaceDialog::GetRowText(FPoint* point, int) {
    auto* p = dynamic_cast<EMSurfacePoint*>(point);
    if (!p)
        return std::string();
    const int16 units = UnitSystem();
    char text[500];
    // The size limit cuts a row at 499 characters instead of writing past the buffer.
    std::snprintf(text, sizeof text, "%d\t%f\t%f\t%f\t%s\r", p->pointNumber, p->x.GetInUnits(units),
                  p->y.GetInUnits(units), p->nrc, p->notes.c_str());
    return text;
}

// Reads a row in the field order of GetRowText and takes the coordinates in the document's units.
// A row that ends early changes only the fields it has: "3\t12.5\t4" sets the number, x and y and
// leaves the NRC and the notes alone. The result is true in each case.
bool FParallelSurfaceDialog::ParseRowText(const std::string& given, FPoint* point) {
    auto* p = dynamic_cast<EMSurfacePoint*>(point);
    if (given.empty() || !p)
        return true;
    const std::string text = WithoutCommas(given);
    const int16 units = UnitSystem();
    p->pointNumber = int16(LeadingInteger(text));
    std::size_t at = 0;
    if (!NextField(text, at))
        return true;
    p->x.SetInUnits(units, LeadingDecimal(text, at));
    if (!NextField(text, at))
        return true;
    p->y.SetInUnits(units, LeadingDecimal(text, at));
    if (!NextField(text, at))
        return true;
    p->nrc = LeadingDecimal(text, at);
    // A row that reaches the NRC but has no field after it clears the notes. Otherwise they run up
    // to the carriage return, which is not part of them.
    if (NextField(text, at)) {
        const std::size_t cr = text.find('\r', at);
        p->notes = PtString(text.substr(at, cr == std::string::npos ? std::string::npos : cr - at));
    } else {
        p->notes = PtString("");
    }
    return true;
}

// ---- analysis locations

FParallelReceiverDialog::FParallelReceiverDialog(FVEPDocument& document)
    : FParallelObjectDialog(document, IDD_PARALLEL_RECEIVER, 2, {}, {4}, "Parallel Analysis Location Input",
                            "ParallelReceiver") {}

FPolylineObject* FParallelReceiverDialog::NewFromPreferences(FPreferences& preferences, EMDesign* design) {
    return preferences.NewEMReceiver(design);
}

FChildTabDialog* FParallelReceiverDialog::CreateTabPage(int index) {
    if (index == 0)
        return new FParallelReceiverGeometricsDialog(*this, current);
    if (index == 1)
        return new FParallelNotesPage(*this, current, 23454, true, 220);
    return nullptr;
}

// ---- roadways

FParallelSourceDialog::FParallelSourceDialog(FVEPDocument& document)
    : FParallelObjectDialog(document, IDD_PARALLEL_SOURCE, 3, {}, {4}, "Parallel Roadways Input",
                            "ParallelSource"),
      trafficSheet(AddSpreadSheet(*this, IDC_TRAFFIC_SHEET)) {
    TabControl()->SetCaption(1, "Traffic");
    // The traffic sheet sits in the same column as the point sheet; CreateTabPage shows one and
    // hides the other.
    LeftColumn()->insertWidget(2, trafficSheet, 1);
    trafficSheet->hide();
    // After the vehicle type the columns form one group per descriptor: 2 and 3 hourly, 4 and 5
    // percent, 6 to 8 Ldn, 9 to 12 Lden. TrafficRowText and ParseTrafficRow use the same order.
    const char* titles[12] = {"Vehicle Type", "Veh / hr", "Speed", "Percent",  "Speed",  "% Day",
                              "% Night",      "Speed",    "% Day", "%Evening", "%Night", "Speed"};
    // One width more than there are titles, because column 0 is the row header.
    const double widths[13] = {4, 14, 10, 13, 10, 13, 10, 10, 13, 10, 10, 10, 13};
    trafficSheet->SetMaxCols(12);
    for (int c = 1; c <= 12; ++c)
        trafficSheet->SetCellText(c, 0, titles[c - 1]);
    for (int c = 0; c <= 12; ++c)
        trafficSheet->SetColumnWidth(c, widths[c]);
    // The last column of each group is a speed, and its header shows the speed unit.
    for (int c : {3, 5, 8, 12})
        speedHeaders.push_back(std::make_unique<FSpreadColumnHeader>(c, *trafficSheet));
    // The sheet holds only part of the rows: it asks for those it needs, and hands back those it
    // is about to drop so that edits in them are saved first.
    trafficSheet->onQueryData = [this](TQueryData& q) { SupplyRows(q); };
    trafficSheet->onVirtualClearData = [this](int first, int count) { SaveRows(first, count); };
    // Clearing and refilling the sheet changes cells too; the flag keeps that from counting as an
    // edit.
    trafficSheet->onCellChanged = [this](int, int) {
        if (!trafficLoading)
            SetDirty(true, true);
    };
    trafficSheet->onEditMode = [this](int, int) { SetDirty(true, true); };
    // The Edit menu's row commands and the clipboard follow the sheet the current tab shows.
    SetCommand(CM_INSERT_ROW, [this] { TrafficShowing() ? InsertTrafficRow(false) : InsertRow(); });
    SetCommand(CM_APPEND_ROW, [this] { TrafficShowing() ? InsertTrafficRow(true) : AppendRow(); });
    SetCommand(CM_DELETE_ROW, [this] { TrafficShowing() ? DeleteTrafficRow() : DeleteRow(); });
    SetCommand(CM_SHEET_COPY, [this] { TrafficShowing() ? trafficSheet->CopySelection() : CopyCells(); });
    SetCommand(CM_SHEET_CUT, [this] { TrafficShowing() ? trafficSheet->CutSelection() : CutCells(); });
    SetCommand(CM_SHEET_PASTE, [this] { TrafficShowing() ? trafficSheet->Paste() : PasteCells(); });
}

// The callbacks hold this. They are cleared so that a sheet destroyed later cannot call into a
// dialog that is already partly gone.
FParallelSourceDialog::~FParallelSourceDialog() {
    trafficSheet->onQueryData = nullptr;
    trafficSheet->onVirtualClearData = nullptr;
    trafficSheet->onCellChanged = nullptr;
    trafficSheet->onEditMode = nullptr;
}

FPolylineObject* FParallelSourceDialog::NewFromPreferences(FPreferences& preferences, EMDesign* design) {
    return preferences.NewEMSource(design);
}

int16 FParallelSourceDialog::Descriptor() {
    FVEPDocument* doc = GetVEPDocument();
    FPreferences* preferences = doc ? doc->GetPreferences() : nullptr;
    if (!preferences)
        return 0;
    // The value is copied before the preferences are released. One outside 0 to 3 becomes 0, so
    // callers can index their four-entry tables with it.
    const int16 d = preferences->trafficEntryType;
    preferences->Release();
    return d >= 0 && d <= 3 ? d : int16(0);
}

void FParallelSourceDialog::SetupWindow() {
    FParallelObjectDialog::SetupWindow();
    // The full widths must be noted before any column is hidden, since hiding sets a width to 0
    // and HideTrafficColumns restores from this list. Column 0 is included, so the list index
    // equals the column number.
    trafficWidths.clear();
    for (int c = 0; c <= trafficSheet->GetMaxCols(); ++c)
        trafficWidths.push_back(trafficSheet->GetColumnWidth(c));
    trafficSheet->SetVirtualMode(true);
    trafficSheet->SetVirtualOverscan(10);
    BuildVehicleList();
}

// Fills the choices of the vehicle type column: the five fixed types, the user types with a
// defined emission element, then Unknown. If User2 alone is defined, the list has seven entries
// with User2 sixth.
void FParallelSourceDialog::BuildVehicleList() {
    std::vector<std::string> names(kParallelVehicleNames, kParallelVehicleNames + 5);
    FVEPDocument* doc = GetVEPDocument();
    if (FEmission* emission = doc ? doc->GetEmission() : nullptr) {
        for (int16 type = 5; type <= 8; ++type) {
            bool defined = false;
            // One defined element is enough, so the search ends there. A read error ends the
            // search for this type only, and the next type starts again at the first element.
            for (int32 i = 0; i < emission->elements.Count() && !defined; ++i) {
                FEmissionElementStruct* e = nullptr;
                if (emission->elements.Get(e, i, PtFromStart) != PtOK)
                    break;
                // The answer is taken before PutBack, after which the element may no longer be
                // used.
                defined = e->vehicleType == type && e->IsDefined();
                emission->elements.PutBack(e);
            }
            if (defined)
                names.emplace_back(kParallelVehicleNames[type]);
        }
        emission->Release();
    }
    names.emplace_back(kParallelVehicleNames[9]);
    TCellFormat list;
    list.type = TCellType::ComboList;
    list.items = names;
    trafficSheet->SetCellFormat(1, 1, 1, -1, list);
}

// The middle tab is named after the descriptor the preferences select, not after the roadway
// shown.
void FParallelSourceDialog::SetTabCaptions() {
    TabControl()->SetCaption(1, kDescriptorNames[Descriptor()]);
}

void FParallelSourceDialog::SetColumnUnits() {
    const char* unit = Float32KilometersMilesPerHour().GetUnitLabel(UnitSystem());
    for (auto& header : speedHeaders)
        header->SetUnits(unit);
}

// Each column is given a width, 0 or its full one, so columns hidden for the previous descriptor
// come back without a separate step. Redrawing is held until all are set.
void FParallelSourceDialog::HideTrafficColumns(const std::vector<int>& columns) {
    trafficSheet->SetRedraw(false);
    for (std::size_t c = 0; c < trafficWidths.size(); ++c) {
        const bool hidden = std::find(columns.begin(), columns.end(), int(c)) != columns.end();
        trafficSheet->SetColumnWidth(int(c), hidden ? 0.0 : trafficWidths[c]);
    }
    trafficSheet->SetRedraw(true);
}

FChildTabDialog* FParallelSourceDialog::CreateTabPage(int index) {
    // General and Notes work with the point sheet. It may still be hidden from the Traffic tab, so
    // it is brought back here with all its columns.
    if (index == 0 || index == 2) {
        trafficSheet->hide();
        Sheet()->show();
        HideColumns({});
        if (index == 0)
            return new FParallelSourceGeometricsDialog(*this, current);
        return new FParallelNotesPage(*this, current, 29752, true, 202);
    }
    if (index != 1)
        return nullptr;
    Sheet()->hide();
    trafficSheet->show();
    const int16 descriptor = Descriptor();
    // For each descriptor, the columns that belong to the other three. Descriptor 2 leaves column
    // 1 with 6, 7 and 8: the type, the day and night percents and their speed.
    static const std::vector<int> hidden[4] = {{4, 5, 6, 7, 8, 9, 10, 11, 12},
                                               {2, 3, 6, 7, 8, 9, 10, 11, 12},
                                               {2, 3, 4, 5, 9, 10, 11, 12},
                                               {2, 3, 4, 5, 6, 7, 8}};
    HideTrafficColumns(hidden[descriptor]);
    return new FParallelSourceTrafficChildTabDialog(*this, current, descriptor);
}

bool FParallelSourceDialog::TrafficShowing() {
    // The page is current before its tab is: the page's own first transfer fills the sheet.
    return dynamic_cast<FParallelSourceTrafficChildTabDialog*>(CurrentPage()) != nullptr;
}

// The columns and the total field depend on the descriptor, so an open Traffic page is made anew.
// On another tab the caption is enough, because CreateTabPage reads the descriptor afresh.
void FParallelSourceDialog::RefreshDescriptorTab() {
    SetTabCaptions();
    if (CurrentIndex() == 1)
        SelectTab(1, true);
}

bool FParallelSourceDialog::VnPreferencesChanged(std::intptr_t) {
    RefreshDescriptorTab();
    return true;
}

// A change of the emissions can define or remove user vehicle types, so the choices in the first
// column are rebuilt.
bool FParallelSourceDialog::HandleNotification(int code, std::intptr_t item) {
    if (code == vnEmissionsChanged) {
        BuildVehicleList();
        return true;
    }
    return FParallelObjectDialog::HandleNotification(code, item);
}

// A non-null result must be matched by ReleaseTraffic while current is still the same object. Null
// means nothing was loaded, so there is nothing to release.
FTrafficChoice* FParallelSourceDialog::LoadTraffic() {
    auto* source = dynamic_cast<EMSource*>(current);
    if (!source || !source->trafficChoice.HasTarget())
        return nullptr;
    FTrafficChoice* choice = nullptr;
    if (int16 code = source->trafficChoice.LoadTarget(choice)) {
        ReportDBError(Handle(), code, kSourceSource, __LINE__);
        return nullptr;
    }
    return choice;
}

void FParallelSourceDialog::ReleaseTraffic() {
    if (auto* source = dynamic_cast<EMSource*>(current))
        source->trafficChoice.UnloadTarget();
}

std::string FParallelSourceDialog::TrafficRowText(const FVehicleFlowStruct& f) {
    const int16 u = UnitSystem();
    // A type outside the name table is shown as Unknown; the stored value is not changed here.
    const int16 type = f.vehicleType >= 0 && f.vehicleType <= 9 ? f.vehicleType : int16(9);
    char text[500];
    // All twelve columns are written whichever group is visible, so a row read back from the sheet
    // also carries the hidden values.
    std::snprintf(text, sizeof text, "%s\t%ld\t%.2f\t%d\t%.2f\t%d\t%d\t%.2f\t%d\t%d\t%d\t%.2f\r",
                  kParallelVehicleNames[type], long(f.volume), f.volumeSpeed.GetInUnits(u), f.percent,
                  f.percentSpeed.GetInUnits(u), f.ldnDayPercent, f.ldnNightPercent, f.ldnSpeed.GetInUnits(u),
                  f.ldenDayPercent, f.ldenEveningPercent, f.ldenNightPercent, f.ldenSpeed.GetInUnits(u));
    return text;
}

void FParallelSourceDialog::ParseTrafficRow(const std::string& text, FVehicleFlowStruct& f) {
    if (text.empty())
        return;
    std::size_t at = 0;
    const std::size_t tab = text.find('\t');
    if (tab == std::string::npos)
        return;
    const std::string name = text.substr(0, tab);
    // Set first, so a name that is in no table entry ends as no type instead of keeping the old
    // one. The text Unknown is in the table and gives 9.
    f.vehicleType = kNoVehicleType;
    for (int16 t = 0; t < 10; ++t)
        if (name == kParallelVehicleNames[t]) {
            f.vehicleType = t;
            break;
        }
    at = tab + 1;
    // The volume is held within 0 to 99999 before it is narrowed: 150000 is stored as 99999 and -5
    // as 0.
    f.volume = int32(std::clamp<long>(LeadingInteger(text, at), 0, 99999));
    const int16 u = UnitSystem();
    // Speeds and percents are listed apart, each in row order, since they need different
    // conversions. The order string says which list the next field belongs to; its four s and six
    // p must match the lengths of the lists.
    Float32KilometersMilesPerHour* speeds[] = {&f.volumeSpeed, &f.percentSpeed, &f.ldnSpeed, &f.ldenSpeed};
    int16* percents[] = {&f.percent,        &f.ldnDayPercent,      &f.ldnNightPercent,
                         &f.ldenDayPercent, &f.ldenEveningPercent, &f.ldenNightPercent};
    // The fields after the volume in row order: s, p, s, p, p, s, p, p, p, s.
    const char order[] = "spsppsppps";
    int s = 0, p = 0;
    // The third letter, s, is the second speed taken and so fills percentSpeed, the fifth column.
    // A row that ends early leaves the remaining members as they were.
    for (const char* k = order; *k; ++k) {
        if (!NextField(text, at))
            return;
        if (*k == 's')
            speeds[s++]->SetInUnits(u, LeadingDecimal(text, at));
        else
            *percents[p++] = int16(LeadingInteger(text, at));
    }
}

int FParallelSourceDialog::TransferTraffic(int direction) {
    if (direction == TRANSFER_SET) {
        trafficSheet->SetRedraw(false);
        // While this is set, SaveRows and the cell handler do nothing. Clearing the block would
        // otherwise mark the dialog changed, and blank rows could be sent to be saved. Each way
        // out of this branch must reset it and turn redrawing on again.
        trafficLoading = true;
        if (trafficSheet->GetMaxRows() > 0)
            trafficSheet->ClearBlock(1, 1, -1, -1);
        trafficSheet->SetActiveCell(1, 1);
        int rows = 0;
        if (current) {
            if (auto* source = dynamic_cast<EMSource*>(current);
                source && source->trafficChoice.HasTarget()) {
                FTrafficChoice* choice = LoadTraffic();
                if (!choice) {
                    trafficLoading = false;
                    trafficSheet->SetRedraw(true);
                    return 0;
                }
                // Filling sets only the number of rows; their text comes later through SupplyRows.
                // Without a source or a traffic choice the sheet is left with no rows.
                rows = int(choice->vehicles.Count());
                ReleaseTraffic();
            }
        }
        trafficSheet->SetMaxRows(rows);
        trafficSheet->RefreshVirtual();
        trafficLoading = false;
        trafficSheet->SetRedraw(true);
        return 0;
    }
    // Only the rows in the sheet's buffer need saving here, as those that left it went through
    // SaveRows then.
    SaveRows(trafficSheet->VirtualFirstRow(), trafficSheet->VirtualRowCount());
    return 0;
}

void FParallelSourceDialog::SupplyRows(TQueryData& q) {
    auto* source = dynamic_cast<EMSource*>(current);
    // A roadway that is not stored yet supplies no rows, and neither does a request that arrives
    // while another tab is shown.
    if (!TrafficShowing() || !source || !source->IsStored() || !source->trafficChoice.HasTarget())
        return;
    FTrafficChoice* choice = LoadTraffic();
    if (!choice)
        return;
    int loaded = 0;
    const int maxRows = trafficSheet->GetMaxRows();
    for (int i = 0; i < q.rowsNeeded; ++i) {
        const int row = q.row + i;
        if (row < 1 || row > maxRows)
            break;
        std::string text = "\r";
        // Sheet rows count from 1 and the vehicles from 0, so row 3 reads element 2. A row beyond
        // the last vehicle is given empty text and is not counted as loaded.
        if (choice->vehicles.Count() >= row) {
            FVehicleFlowStruct* flow = nullptr;
            if (int16 code = choice->vehicles.Get(flow, row - 1, PtFromStart)) {
                ReportDBError(Handle(), code, kSourceSource, __LINE__);
                break;
            }
            text = TrafficRowText(*flow);
            choice->vehicles.PutBack(flow);
            ++loaded;
        }
        trafficSheet->SetBlockText(1, row, -1, row, text);
    }
    ReleaseTraffic();
    q.rowsLoaded = loaded;
    q.atTop = q.direction == SS_VDIR_TOP;
    q.atBottom = q.direction == SS_VDIR_BOTTOM;
    // When no row had a vehicle, both ends are reported as reached.
    if (loaded == 0)
        q.atTop = q.atBottom = true;
}

// Writes the sheet's rows, from first on, back into the vehicles at the same positions. It changes
// existing vehicles and never adds any, so it stops at the first row beyond the list.
void FParallelSourceDialog::SaveRows(int first, int count) {
    if (!TrafficShowing() || trafficLoading)
        return;
    FTrafficChoice* choice = LoadTraffic();
    if (!choice)
        return;
    for (int r = first; r < first + count; ++r) {
        if (choice->vehicles.Count() < r)
            break;
        const std::string text = trafficSheet->GetBlockText(1, r, -1, r);
        // A blank row would be parsed as no type and zeros and overwrite a good vehicle, so it is
        // passed over.
        if (text.find_first_not_of("\t\r\n ") == std::string::npos)
            continue;
        FVehicleFlowStruct* flow = nullptr;
        if (int16 code = choice->vehicles.Get(flow, r - 1, PtFromStart)) {
            ReportDBError(Handle(), code, kSourceSource, __LINE__);
            // A row that cannot be read is reported, and the rows after it are still saved.
            continue;
        }
        ParseTrafficRow(WithoutCommas(text), *flow);
        if (int16 code = flow->Store(3))
            ReportDBError(Handle(), code, kSourceSource, __LINE__);
        choice->vehicles.PutBack(flow);
    }
    ReleaseTraffic();
}

void FParallelSourceDialog::InsertTrafficRow(bool append) {
    FTrafficChoice* choice = TrafficShowing() ? LoadTraffic() : nullptr;
    if (!choice)
        return;
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    // The first row of the selection is used, or else the current cell, whose index counts from 0
    // and is raised by 1 to a sheet row.
    int position = trafficSheet->GetSelection(c1, r1, c2, r2) ? r1 : trafficSheet->currentIndex().row() + 1;
    if (trafficSheet->GetMaxRows() <= 0)
        position = 1;
    // Appending ignores the selection and aims one past the last vehicle, which leads to Append
    // below.
    if (append)
        position = int(choice->vehicles.Count()) + 1;
    if (position < 1) {
        ReleaseTraffic();
        return;
    }
    SetDirty(true, true);
    auto* flow = new FVehicleFlowStruct();
    // The vehicle is stored before it joins the list, so the list does not link to something
    // missing from the database.
    int16 code = flow->AssignToDatabase(GetVEPDocument()->GetDatabase());
    if (code == PtOK)
        code = flow->Store(3);
    if (code == PtOK) {
        // With three vehicles, position 4 is appended, while position 2 seeks element 1 and
        // inserts there. Insert takes no position, so the seek must come directly before it.
        if (choice->vehicles.Count() < position)
            code = choice->vehicles.Append(flow);
        else if ((code = choice->vehicles.Seek(position - 1, PtFromStart)) == PtOK)
            code = choice->vehicles.Insert(flow);
    }
    if (code) {
        ReportDBError(Handle(), code, kSourceSource, __LINE__);
        flow->Release();
        ReleaseTraffic();
        return;
    }
    trafficSheet->SetMaxRows(trafficSheet->GetMaxRows() + 1);
    // The row text is taken before the reference from new is given up; from then on the list keeps
    // the vehicle.
    const std::string text = TrafficRowText(*flow);
    flow->Release();
    trafficSheet->InsertRow(position);
    trafficSheet->SetBlockText(1, position, -1, position, text);
    trafficSheet->UpdateVirtualRows();
    ReleaseTraffic();
    if (append) {
        trafficSheet->GoToCell(0, position);
        trafficSheet->SetActiveCell(1, position);
    }
}

void FParallelSourceDialog::DeleteTrafficRow() {
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    const int position =
        trafficSheet->GetSelection(c1, r1, c2, r2) ? r1 : trafficSheet->currentIndex().row() + 1;
    if (position < 1)
        return;
    FTrafficChoice* choice = TrafficShowing() ? LoadTraffic() : nullptr;
    if (!choice)
        return;
    // A sheet row without a vehicle behind it skips the database steps and is only taken out of
    // the sheet.
    if (choice->vehicles.Count() >= position) {
        FVehicleFlowStruct* flow = nullptr;
        // Get also makes the vehicle the current element, which Remove, having no argument, then
        // takes out. If Remove fails the vehicle is still in the list and is put back; if Delete
        // fails it has left the list and is released instead.
        int16 code = choice->vehicles.Get(flow, position - 1, PtFromStart);
        if (code == PtOK && (code = choice->vehicles.Remove()) != PtOK)
            choice->vehicles.PutBack(flow);
        if (code == PtOK && (code = flow->Delete(1)) != PtOK)
            flow->Release();
        if (code) {
            ReportDBError(Handle(), code, kSourceSource, __LINE__);
            ReleaseTraffic();
            return;
        }
        // Forget returns the links that remain. Any left over are reported as a warning, and the
        // deletion still stands.
        if (const int left = flow->Forget())
            ReportDBWarning(Handle(), IDS_LINK_COUNT_NOT_ZERO, left, kSourceSource, __LINE__);
        SetDirty(true, true);
    }
    if (int16 code = choice->Store(3))
        ReportDBError(Handle(), code, kSourceSource, __LINE__);
    ReleaseTraffic();
    const int rows = trafficSheet->GetMaxRows();
    // The sheet row goes only after the database steps have succeeded, so sheet and list keep the
    // same numbering. With three rows, deleting row 2 leaves two.
    if (position <= rows) {
        trafficSheet->DeleteRow(position);
        trafficSheet->SetMaxRows(rows - 1);
    }
}
