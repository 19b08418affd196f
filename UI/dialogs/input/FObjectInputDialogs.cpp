/*
 * Runs the input dialogs of building rows, tree zones, ground zones, terrain lines and contour
 * zones, which share one dialog class and differ in their object class, preference defaults and
 * tab pages. The shared class turns points into tab-separated sheet rows and back, in the
 * document's units, and makes new objects and points. The pages work directly on the current
 * object: Transfer with TRANSFER_SET fills the controls from it, and the other direction writes
 * them back. A derived page moves its own fields first and then calls the base page, which moves
 * the name. The last function registers these dialogs together with the barrier, receiver and
 * traffic ones.
 */
#include "UI/dialogs/input/FObjectInputDialogs.h"
#include "UI/dialogs/input/FBarrierDialog.h"
#include "UI/dialogs/input/FInputDialogClasses.h"
#include "UI/dialogs/input/FReceiverDialog.h"

#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FContourZone.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTreeZone.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/dialogs/FEditConverter.h"
#include "UI/dialogs/FValidators.h"
#include "UI/shell/FViewTemplates.h"
#include "platform/objdb/PtCodes.h"
#include "platform/sheet/TSpreadSheet.h"
#include "platform/sheet/TTabStrip.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdio>

// The position in this table is the value kept in a zone's groundType and also the combo box
// index, so reordering the names would change the meaning of stored zones.
const char* const kGroundTypeNames[kGroundTypeCount] = {"Pavement",      "Water",       "Hard Soil",
                                                        "Loose Soil",    "Lawn",        "Field Grass",
                                                        "Granular Snow", "Powder Snow", "Custom"};
// Runs parallel to kGroundTypeNames: index 4 is "Lawn" with 300. "Custom" has no value of its own,
// and its 0 lies below the 20 at which the page's validator starts.
const int32 kGroundTypeFlowResistivity[kGroundTypeCount] = {20000, 20000, 5000, 500, 300, 150, 40, 10, 0};

namespace {
// The index of "Custom" in both tables; it has to move with that entry if types are added before
// it.
constexpr int kCustomGround = 8;

// Tries one class after another because each declares its own notes member. The result points into
// the object, so it must not outlive it. A null object fails every cast and, like a class not
// listed here, gives null, which the notes page takes as nothing to move.
PtString* NotesOf(FPolylineObject* object) {
    if (auto* b = dynamic_cast<FBuilding*>(object))
        return &b->notes;
    if (auto* t = dynamic_cast<FTreeZone*>(object))
        return &t->notes;
    if (auto* g = dynamic_cast<FGroundZone*>(object))
        return &g->notes;
    if (auto* e = dynamic_cast<FElevationLine*>(object))
        return &e->notes;
    if (auto* c = dynamic_cast<FContourZone*>(object))
        return &c->notes;
    if (auto* r = dynamic_cast<FRoadway*>(object))
        return &r->notes;
    return nullptr;
}

} // namespace

// Without a running document the unit system falls back to 0.
int16 UnitsOf(FSegContDialog& dialog) {
    FVEPDocument* doc = dialog.RunDocument();
    return doc ? doc->GetUnitSystem() : int16(0);
}

// A float field with its unit label, placed in a page's row.
std::unique_ptr<FFloat32EditConverter> AddFloatField(FObjectTabPage& page, QHBoxLayout* row, int editId,
                                                     int textLimit, int labelId, const char* label, float min,
                                                     float max) {
    // The label comes first because the converter is given only its id and hands the widget back
    // through Label() below.
    page.AddStatic(labelId, label);
    auto field = std::make_unique<FFloat32EditConverter>(
        page, editId, textLimit, labelId,
        std::make_unique<FFloat32RangeValidator>(min, max, int16(textLimit), "%.2f"));
    row->addWidget(field->Label());
    row->addWidget(field->Edit());
    return field;
}

namespace {

// The General page of building rows and tree zones: the average height, and the building percentage.
class FHeightPage : public FObjectTabPage {
public:
    // The percentage field is built only on request. For tree zones percent stays null, and
    // Transfer tests it before use.
    FHeightPage(FSegContDialog& owner, FPolylineObject* object, int resourceId, int labelId, bool percentage)
        : FObjectTabPage(owner, object, resourceId, IDC_NAME, 50) {
        height = AddFloatField(*this, Row(), 201, 11, labelId, "Avg. Height", 0.0f, 999999.0f);
        // textEdited comes from the user's typing and not from setText, so filling the field by
        // program does not mark the object as changed.
        connect(height->Edit(), &QLineEdit::textEdited, this, [this] { Changed(); });
        if (percentage) {
            Row()->addWidget(AddStatic(203, "Building Percentage (%):"));
            QLineEdit* edit = AddEdit(202, 7);
            percent = SetValidator(202, std::make_unique<FInt16RangeValidator>(20, 80, 7));
            Row()->addWidget(edit);
            connect(edit, &QLineEdit::textEdited, this, [this] { Changed(); });
        }
        Row()->addStretch(1);
    }
    // The cast picks the height member to move, since the two classes each have their own. An
    // object of another class leaves value null, and then only the name is moved.
    int Transfer(void* buffer, int direction) override {
        int moved = 0;
        if (object) {
            Float32Converter* value = nullptr;
            if (auto* b = dynamic_cast<FBuilding*>(object)) {
                value = &b->averageHeight;
                if (percent)
                    moved += EditTransfer(*percent->Edit(), percent->Validator(), &b->buildingPercentage,
                                          direction);
            } else if (auto* t = dynamic_cast<FTreeZone*>(object)) {
                value = &t->averageHeight;
            }
            if (value)
                moved += height->TransferValue(*value, UnitsOf(Owner()), direction);
        }
        return moved + FObjectTabPage::Transfer(buffer, direction);
    }

private:
    std::unique_ptr<FFloat32EditConverter> height;
    TValidatedEdit* percent = nullptr;
};

// Keeps type and flow resistivity in step: a named type dictates its table value and locks the
// edit, while "Custom" opens it for typing.
class FGroundZoneGeneralPage : public FObjectTabPage {
public:
    FGroundZoneGeneralPage(FSegContDialog& owner, FPolylineObject* object)
        : FObjectTabPage(owner, object, 19100, IDC_NAME, 20) {
        Row()->addWidget(AddStatic(204, "Type:"));
        type = AddComboBox(202, false);
        // Adding the names in table order is what lets the combo index serve as groundType without
        // a lookup.
        for (const char* name : kGroundTypeNames)
            type->addItem(name);
        Row()->addWidget(type);
        Row()->addWidget(AddStatic(205, "Flow Resistivity (cgs Rayls):"));
        flow = AddEdit(201, 10);
        validated = SetValidator(201, std::make_unique<FInt32RangeValidator>(20, 30000, 10));
        Row()->addWidget(flow);
        Row()->addStretch(1);
        connect(flow, &QLineEdit::textEdited, this, [this] { Changed(); });
        // activated reports only a choice made by the user. The setCurrentIndex call in Transfer
        // therefore does not reach TypeChanged, which would replace a stored custom value with the
        // table's 0.
        connect(type, &QComboBox::activated, this, [this](int position) { TypeChanged(position); });
    }
    int Transfer(void* buffer, int direction) override {
        int moved = 0;
        if (auto* zone = dynamic_cast<FGroundZone*>(object)) {
            // A named type's table value stands without the edit; only a custom value is typed and checked.
            if (direction == TRANSFER_SET || flow->isEnabled())
                moved += EditTransfer(*flow, validated->Validator(), &zone->flowResistivity, direction);
            // A stored type outside 0 to 8 is shown as the first entry, because the combo box has
            // no item for it.
            if (direction == TRANSFER_SET)
                type->setCurrentIndex(
                    zone->groundType >= 0 && zone->groundType < kGroundTypeCount ? zone->groundType : 0);
            else
                zone->groundType = int16(type->currentIndex());
            // Runs after both directions and goes by the zone's own type, so the edit is open
            // exactly when that type is 8.
            flow->setEnabled(zone->groundType == kCustomGround);
        }
        return moved + FObjectTabPage::Transfer(buffer, direction);
    }

private:
    // Writes the new resistivity to the zone at once, while groundType waits for the next Transfer
    // that reads the controls. Choosing "Lawn" (4) puts 300 in the zone and the edit and locks the
    // edit; choosing "Custom" (8) puts 0 there and unlocks it. A null zone or a position outside
    // the table changes nothing.
    void TypeChanged(int position) {
        auto* zone = dynamic_cast<FGroundZone*>(object);
        if (!zone || position < 0 || position >= kGroundTypeCount)
            return;
        // Needed explicitly, because the setText below does not emit textEdited.
        Changed();
        zone->flowResistivity = kGroundTypeFlowResistivity[position];
        flow->setText(QString::number(zone->flowResistivity));
        flow->setEnabled(position == kCustomGround);
    }

    QComboBox* type;
    QLineEdit* flow;
    TValidatedEdit* validated;
};

class FContourZoneGeneralPage : public FObjectTabPage {
public:
    // The name combo has id 201 on this page instead of IDC_NAME, so the other controls must keep
    // clear of 201. The contour zone's notes page uses the same name id.
    FContourZoneGeneralPage(FSegContDialog& owner, FPolylineObject* object)
        : FObjectTabPage(owner, object, 19700, 201, 20) {
        Row()->addWidget(AddStatic(203, "Contour Tolerance (dB):"));
        QLineEdit* edit = AddEdit(204, 6);
        tolerance = SetValidator(204, std::make_unique<FInt16RangeValidator>(0, 9999, 6));
        Row()->addWidget(edit);
        spacing = AddFloatField(*this, Row(), 205, 10, 207, "Minimum Grid Spacing", 0.0f, 99999.0f);
        height = AddFloatField(*this, Row(), 202, 10, 206, "Grid Height", 0.0f, 99999.0f);
        Row()->addStretch(1);
        for (QLineEdit* e : {edit, spacing->Edit(), height->Edit()})
            connect(e, &QLineEdit::textEdited, this, [this] { Changed(); });
    }
    int Transfer(void* buffer, int direction) override {
        int moved = 0;
        if (auto* zone = dynamic_cast<FContourZone*>(object)) {
            const int16 units = UnitsOf(Owner());
            // The tolerance is in decibels and moves as a plain integer; the spacing and the
            // height are lengths and are converted with the document's units.
            moved +=
                EditTransfer(*tolerance->Edit(), tolerance->Validator(), &zone->contourTolerance, direction);
            moved += spacing->TransferValue(zone->minimumGridSpacing, units, direction);
            moved += height->TransferValue(zone->gridHeight, units, direction);
        }
        return moved + FObjectTabPage::Transfer(buffer, direction);
    }

private:
    TValidatedEdit* tolerance;
    std::unique_ptr<FFloat32EditConverter> spacing;
    std::unique_ptr<FFloat32EditConverter> height;
};
} // namespace

// Pages.

FObjectTabPage::FObjectTabPage(FSegContDialog& dialog, FPolylineObject* shown, int resourceId, int nameId,
                               int nameLimit)
    : FChildTabDialog(&dialog, resourceId), object(shown), owner(dialog) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    row = layout;
    // Label ids are the control's id plus 1000, which keeps them apart from the control ids on the
    // same page.
    row->addWidget(AddStatic(nameId + 1000, "Name:"));
    nameCombo = AddComboBox(nameId, true);
    // By default Enter in an editable combo box adds the typed text as an item. That would shift
    // the list against the objects, and the index is what SelectObjectByIndex goes by.
    nameCombo->setInsertPolicy(QComboBox::NoInsert);
    // The limit counts one place more than can be typed: 50 admits 49 characters, 20 admits 19.
    nameCombo->lineEdit()->setMaxLength(nameLimit - 1);
    nameCombo->setMinimumContentsLength(16);
    row->addWidget(nameCombo);
    // editTextChanged also fires when the text is set by program. The line edit's modified flag is
    // true only after typing, so selecting or filling a name does not count as a change.
    connect(nameCombo, &QComboBox::editTextChanged, this, [this] {
        if (nameCombo->lineEdit()->isModified())
            Changed();
    });
    connect(nameCombo, &QComboBox::activated, this,
            [this](int position) { owner.SelectObjectByIndex(position, true); });
}

// A different object only replaces the pointer: comboIndex is then ignored, and the controls keep
// their old contents until a Transfer fills them. For the same object just the combo position is
// updated, and a negative index leaves it alone. A null or non-polyline object makes the page
// empty, and the base Transfer then returns 0.
void FObjectTabPage::SetObject(PtObject* shown, int comboIndex) {
    auto* polyline = dynamic_cast<FPolylineObject*>(shown);
    if (polyline != object) {
        object = polyline;
    } else if (comboIndex >= 0) {
        // Moving the index changes the edit text, so the combo's signals are held back while it
        // happens.
        const QSignalBlocker quiet(nameCombo);
        nameCombo->setCurrentIndex(comboIndex);
    }
}

int FObjectTabPage::Transfer(void*, int direction) {
    return object ? TransferObjectName(*this, object, nameCombo, direction) : 0;
}

FObjectNotesPage::FObjectNotesPage(FSegContDialog& dialog, FPolylineObject* shown, int resourceId, int nameId,
                                   int nameLimit, int notesId)
    : FObjectTabPage(dialog, shown, resourceId, nameId, nameLimit) {
    Row()->addWidget(AddStatic(notesId + 1000, "Notes:"));
    notes = new QPlainTextEdit(this);
    notes->setMaximumHeight(60);
    AddControl(notesId, notes);
    Row()->addWidget(notes, 1);
    // textChanged, unlike a line edit's textEdited, also fires for setPlainText. The filling flag
    // tells the page's own writes from the user's.
    connect(notes, &QPlainTextEdit::textChanged, this, [this] {
        if (filling)
            return;
        // The notes hold 199 characters.
        if (notes->toPlainText().size() > 199) {
            // Pasting 250 characters keeps the first 199. The nested textChanged returns early
            // because of the flag, so Changed runs once, after the cut. setPlainText sends the
            // cursor to the start, hence the move to the end.
            filling = true;
            notes->setPlainText(notes->toPlainText().left(199));
            notes->moveCursor(QTextCursor::End);
            filling = false;
        }
        Changed();
    });
}

PtString* FObjectNotesPage::NotesField() {
    return NotesOf(object);
}

// Cuts the text to 199 in both directions, matching the limit on typing. The notes are not
// included in the returned count, which is that of the name alone.
int FObjectNotesPage::Transfer(void* buffer, int direction) {
    if (PtString* text = NotesField()) {
        if (direction == TRANSFER_SET) {
            filling = true;
            notes->setPlainText(QString::fromStdString(std::string(text->c_str())).left(199));
            filling = false;
        } else {
            *text = PtString(notes->toPlainText().left(199).toStdString());
        }
    }
    return FObjectTabPage::Transfer(buffer, direction);
}

// The shared dialog.

namespace {
// The titles belong to sheet columns counted from 1, so X is column 2. A Z title is added only
// when three coordinates are shown.
std::vector<std::string> Titles(const char* zTitle, int shown) {
    std::vector<std::string> titles{"Pnt. #", "X", "Y"};
    if (shown == 3)
        titles.emplace_back(zTitle);
    return titles;
}
// Gives one width more than there are titles, the first being for column 0: three coordinates make
// five widths (4, 8, 12, 12, 12) for four titles.
std::vector<double> Widths(int shown) {
    std::vector<double> widths{4, 8};
    for (int i = 0; i < shown; ++i)
        widths.push_back(12);
    return widths;
}
} // namespace

// The number of coordinates shown and the number carried in a row's text are separate. Ground
// zones show two but carry three, so z still travels with the row text; contour zones use two for
// both.
FPointObjectDialog::FPointObjectDialog(FVEPDocument& document, int resourceId, const char* zTitle,
                                       int shownCoordinates, int rowCoords, const char* prefix)
    : FSegContDialog(document, nullptr, resourceId, 2, Titles(zTitle, shownCoordinates),
                     Widths(shownCoordinates)),
      rowCoordinates(rowCoords), printPrefix(prefix) {
    TabControl()->SetCaption(0, "General");
    TabControl()->SetCaption(1, "Notes");
    // Only coordinate columns get a header that can show units. With three coordinates these are
    // columns 2, 3 and 4; column 1 is the point number.
    for (int c = 2; c <= shownCoordinates + 1; ++c)
        headers.push_back(std::make_unique<FSpreadColumnHeader>(c, *Sheet()));
}

FPointObjectDialog::~FPointObjectDialog() = default;

std::string FPointObjectDialog::GetPrintTitle() {
    return printPrefix + ": <name>   ";
}

// The text is the counterpart of ParseRowText and must keep the same field order and units. With
// two coordinates, point 3 at 10 and 20.5 becomes "3", "10.000000" and "20.500000", separated by
// tabs and ended by a carriage return. A null point gives an empty string.
std::string FPointObjectDialog::GetRowText(FPoint* point, int) {
    if (!point)
        return std::string();
    const int16 units = UnitsOf(*this);
    char text[200];
    if (rowCoordinates == 2)
        std::snprintf(text, sizeof text, "%d\t%f\t%f\r", point->pointNumber, point->x.GetInUnits(units),
                      point->y.GetInUnits(units));
    else
        std::snprintf(text, sizeof text, "%d\t%f\t%f\t%f\r", point->pointNumber, point->x.GetInUnits(units),
                      point->y.GetInUnits(units), point->z.GetInUnits(units));
    return text;
}

// Empty text or a null point counts as success and changes nothing. All fields are parsed before
// the first one is stored, so a row that fails leaves the point as it was.
bool FPointObjectDialog::ParseRowText(const std::string& text, FPoint* point) {
    if (text.empty() || !point)
        return true;
    FRowFields fields;
    if (!ParseRowFields(text, rowCoordinates, fields))
        return false;
    point->pointNumber = int16(fields.number);
    const int16 units = UnitsOf(*this);
    // The order x, y, z matches that of the row text. Only the first fields.taken entries are
    // written, and the others keep their values.
    FCoordinate* coordinates[] = {&point->x, &point->y, &point->z};
    for (int i = 0; i < fields.taken; ++i)
        coordinates[i]->SetInUnits(units, fields.values[i]);
    return true;
}

// Used when there is no current object to make the point; a dialog whose objects hold another
// point class overrides it.
FPoint* FPointObjectDialog::MakePlainPoint() {
    return new FNamedPoint();
}

// Reads the open page back first, so the object already holds the typed values when it creates the
// point. The current object makes the point itself, which gives it the right class for that
// object.
FPoint* FPointObjectDialog::CreateNewPoint() {
    if (currentPage)
        currentPage->Transfer(nullptr, TRANSFER_GET);
    if (!current)
        return MakePlainPoint();
    FPreferences* preferences = GetVEPDocument()->GetPreferences();
    FPoint* point = current->CreatePoint(preferences, nullptr);
    // GetPreferences hands out a reference that has to be given back, and only after CreatePoint
    // has used it.
    if (preferences)
        preferences->Release();
    return point;
}

// The label depends on the unit system and not on a value, so a default coordinate is enough to
// ask for it.
void FPointObjectDialog::SetColumnUnits() {
    const char* unit = FCoordinate().GetUnitLabel(UnitsOf(*this));
    for (auto& header : headers)
        header->SetUnits(unit);
}

// Lets go of the old object before anything else, so without preferences the function ends with no
// new one made. A new object takes its defaults from the preferences and is then assigned to the
// document's database; a non-zero code is reported, and the object remains the current one.
void FPointObjectDialog::CreateNewObject() {
    ReleaseCurrentObject();
    FVEPDocument* doc = GetVEPDocument();
    FPreferences* preferences = doc->GetPreferences();
    if (!preferences)
        return;
    current = NewFromPreferences(*preferences);
    preferences->Release();
    if (current)
        if (int16 code = current->AssignToDatabase(doc->GetDatabase()))
            ReportDBError(Handle(), code, "UI\\SGCNTDLG", __LINE__);
}

// Gives the set of all objects of one class, owned by the caller, or null when the document has no
// database.
std::unique_ptr<PtSetBase> FPointObjectDialog::MakeAllSet(const PtClassInfo& cls) {
    PtBase* db = GetVEPDocument()->GetDatabase();
    if (!db)
        return nullptr;
    return std::make_unique<PtAllSetBase>(db, &cls);
}

// Building rows.

FBuildingDialog::FBuildingDialog(FVEPDocument& document)
    : FPointObjectDialog(document, IDD_BUILDING_INPUT, "Z (ground)", 3, 3, "Building") {}

std::unique_ptr<PtSetBase> FBuildingDialog::CreateNameSet() {
    return MakeAllSet(FBuilding::classInfo);
}

FPolylineObject* FBuildingDialog::NewFromPreferences(FPreferences& preferences) {
    return preferences.NewBuilding();
}

// The Notes tab hides the four titled columns, since the sheet has no part in it; any other index
// gives the General page and asks for no hidden columns. The other dialogs follow the same
// pattern.
FChildTabDialog* FBuildingDialog::CreateTabPage(int index) {
    if (index == 1) {
        HideColumns({1, 2, 3, 4});
        return new FObjectNotesPage(*this, current, 25200, IDC_NAME, 50, 204);
    }
    HideColumns({});
    return new FHeightPage(*this, current, 25100, 205, true);
}

// Tree zones.

FTreeDialog::FTreeDialog(FVEPDocument& document)
    : FPointObjectDialog(document, IDD_TREE_ZONE_INPUT, "Z (ground)", 3, 3, "Tree Zone") {}

std::unique_ptr<PtSetBase> FTreeDialog::CreateNameSet() {
    return MakeAllSet(FTreeZone::classInfo);
}

FPolylineObject* FTreeDialog::NewFromPreferences(FPreferences& preferences) {
    return preferences.NewTreeZone();
}

FChildTabDialog* FTreeDialog::CreateTabPage(int index) {
    if (index == 1) {
        HideColumns({1, 2, 3, 4});
        return new FObjectNotesPage(*this, current, 27200, IDC_NAME, 50, 207);
    }
    HideColumns({});
    return new FHeightPage(*this, current, 27100, 203, false);
}

// Ground zones.

FGroundZoneDialog::FGroundZoneDialog(FVEPDocument& document)
    : FPointObjectDialog(document, IDD_GROUND_ZONE_INPUT, "Z", 2, 3, "Ground Zone") {}

std::unique_ptr<PtSetBase> FGroundZoneDialog::CreateNameSet() {
    return MakeAllSet(FGroundZone::classInfo);
}

FPolylineObject* FGroundZoneDialog::NewFromPreferences(FPreferences& preferences) {
    return preferences.NewGroundZone();
}

// With no Z column shown there are three titled columns to hide, not four.
FChildTabDialog* FGroundZoneDialog::CreateTabPage(int index) {
    if (index == 1) {
        HideColumns({1, 2, 3});
        return new FObjectNotesPage(*this, current, 19300, IDC_NAME, 20, 203);
    }
    HideColumns({});
    return new FGroundZoneGeneralPage(*this, current);
}

// Terrain lines.

FElevationLineDialog::FElevationLineDialog(FVEPDocument& document)
    : FPointObjectDialog(document, IDD_TERRAIN_LINE_INPUT, "Z", 3, 3, "Elevation Line") {}

std::unique_ptr<PtSetBase> FElevationLineDialog::CreateNameSet() {
    return MakeAllSet(FElevationLine::classInfo);
}

FPolylineObject* FElevationLineDialog::NewFromPreferences(FPreferences& preferences) {
    return preferences.NewTerrainLine();
}

FChildTabDialog* FElevationLineDialog::CreateTabPage(int index) {
    if (index == 1) {
        HideColumns({1, 2, 3, 4});
        return new FObjectNotesPage(*this, current, 26400, IDC_NAME, 20, 205);
    }
    HideColumns({});
    // The name is the only general value of a terrain line, so the base page is used as it is.
    return new FObjectTabPage(*this, current, 26200, IDC_NAME, 20);
}

// Contour zones.

FContourZoneDialog::FContourZoneDialog(FVEPDocument& document)
    : FPointObjectDialog(document, IDD_CONTOUR_ZONE_INPUT, "Z", 2, 2, "Contour Zone") {}

std::unique_ptr<PtSetBase> FContourZoneDialog::CreateNameSet() {
    return MakeAllSet(FContourZone::classInfo);
}

FPolylineObject* FContourZoneDialog::NewFromPreferences(FPreferences& preferences) {
    return preferences.NewContourZone();
}

// Contour zones fall back to a bare FPoint where the other dialogs here use FNamedPoint.
FPoint* FContourZoneDialog::MakePlainPoint() {
    return new FPoint();
}

// Ignores the second argument and passes false on to the base in its place, whatever the caller
// asked for.
void FContourZoneDialog::SetDirty(bool isDirty, bool) {
    FSegContDialog::SetDirty(isDirty, false);
}

FChildTabDialog* FContourZoneDialog::CreateTabPage(int index) {
    if (index == 1) {
        HideColumns({1, 2, 3});
        return new FObjectNotesPage(*this, current, 19900, 201, 20, 203);
    }
    HideColumns({});
    return new FContourZoneGeneralPage(*this, current);
}

void InstallObjectInputDialogs() {
    // The strings are the keys by which the templates' descriptions find their dialogs, so
    // changing one here means changing the description too.
    InstallProgramViewClasses({{"Barrier Input", ViewClassOf<FBarrierDialog>()},
                               {"Receiver Input", ViewClassOf<FReceiverDialog>()}});
    InstallProgramViewClasses({{"Building Row Input", ViewClassOf<FBuildingDialog>()},
                               {"Tree Zone Input", ViewClassOf<FTreeDialog>()},
                               {"Ground Zone Input", ViewClassOf<FGroundZoneDialog>()},
                               {"Terrain Line Input", ViewClassOf<FElevationLineDialog>()},
                               {"Contour Zone Input", ViewClassOf<FContourZoneDialog>()}});
    InstallTrafficInputDialogs();
}
