/*
 * Implements the run's Setup dialogs on a common base that holds the run's preferences object and
 * handles OK, Cancel and Help. SetupWindow of a derived dialog fills its controls, and
 * TransferPreferences later moves the control values into that same object in memory. OK checks
 * the fields, transfers them, compares the result with a snapshot taken at opening, and only then
 * stores and notifies the views. Until the store succeeds the object can differ from the database,
 * so Cancel and a failed store read it back. RunSetupDialog picks the dialog class from the
 * resource id and runs it.
 */
#include "UI/dialogs/FPreferencesDialogs.h"

#include "UI/dialogs/FContourLevelsDialog.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBuilding.h"
#include "NOBJECT/FContourZone.h"
#include "NOBJECT/FDBError.h"
#include "NOBJECT/FElevationLine.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FPreferences.h"
#include "NOBJECT/FReceiver.h"
#include "NOBJECT/FRoadway.h"
#include "NOBJECT/FTreeZone.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "UI/dialogs/FEditConverter.h"
#include "UI/dialogs/FValidators.h"
#include "platform/base/FResourceString.h"
#include "platform/gui/Help.h"
#include "platform/gui/QtServices.h"
#include "platform/objdb/PtArchive.h"
#include "platform/objdb/PtBase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <string>
#include <vector>

namespace {
constexpr const char* kSource = "..\\UI\\PREFBASE";
constexpr const char* kHelpFile = "qar.hlp";
constexpr std::uint32_t kUnappliedQuestion = 25619;
// This question's text may hold one %s, which ConfirmDiscardingLevels replaces with the names of
// the changed settings.
constexpr std::uint32_t kLevelSettingsQuestion = 27610;

// The position in each of these lists is the code kept in the preferences, so the order must not
// change: groundTypeDefault 2 means "Hard Soil", and unitSystem 1 means "Metric".
constexpr const char* kGroundTypes[] = {"Pavement", "Water",       "Hard Soil",     "Loose Soil",
                                        "Lawn",     "Field Grass", "Granular Snow", "Powder Snow"};
constexpr const char* kTrafficEntryTypes[] = {"LAeq1h Hourly", "LAeq1h Percent", "Ldn", "Lden"};
constexpr const char* kUnitSystems[] = {"English", "Metric"};

void Fill(QComboBox* list, std::initializer_list<const char*> entries) {
    for (const char* e : entries)
        list->addItem(e);
}

std::string Text(unsigned id) {
    FResourceString s(ApplicationModule(), 512);
    return s.Load(id);
}

// The selected position as a stored code, or the code shown as the selection.
int TransferList(QComboBox* list, int16& code, int direction) {
    // A code outside the list, say 9 in a list of 8, is shown as no selection. With no selection
    // the other direction leaves the code alone, so an unknown stored value survives OK instead of
    // turning into entry 0.
    if (direction == TRANSFER_SET)
        list->setCurrentIndex(code >= 0 && code < list->count() ? code : -1);
    else if (list->currentIndex() >= 0)
        code = int16(list->currentIndex());
    // The size is the same in both directions, even when nothing was selected and the code stayed
    // as it was.
    return int(sizeof(int16));
}
} // namespace

// The run or its preferences may be null; the handlers and transfers test for that, and such a
// dialog opens with nothing to edit. The reference obtained from GetPreferences is kept until the
// destructor releases it.
FPreferencesBaseDialog::FPreferencesBaseDialog(QWidget* parent, FVEPDocument* doc, int resourceId)
    : TDialog(parent, resourceId), document(doc) {
    if (document)
        preferences = document->GetPreferences();
    // These three copies are what OK compares against. They must be taken before any control can
    // write into the preferences, since the dialog edits the run's own object and not a copy.
    if (preferences) {
        unitSystemAtOpen = preferences->unitSystem;
        levelSettingsAtOpen = preferences->LevelSettings();
        payloadAtOpen = PayloadOf(*preferences);
    }
}

// Gives back the reference taken in the constructor. Derived destructors have already run by then,
// so their converters are gone before the preferences are released.
FPreferencesBaseDialog::~FPreferencesBaseDialog() {
    if (preferences)
        preferences->Release();
}

// OK is the default button, so Enter triggers it. The row is appended to the layout as it stands,
// so derived constructors call this after adding their own groups.
void FPreferencesBaseDialog::AddButtons(QBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    QPushButton* ok = AddButton(IDOK, "OK");
    ok->setDefault(true);
    row->addWidget(ok);
    row->addWidget(AddButton(IDCANCEL, "Cancel"));
    row->addWidget(AddButton(IDC_HELP, "Help"));
    layout->addLayout(row);
}

void FPreferencesBaseDialog::QuitHelp() {
    // Clearing the flag makes a second call harmless, which matters because several closing paths
    // come through here, and help opened by something else is left alone.
    if (helpShown) {
        WinHelp(HandleOf(this), kHelpFile, HELP_QUIT, 0);
        helpShown = 0;
    }
}

// Help is told to quit even if a field is then refused. CmOk therefore makes its first check with
// TDialog::CanClose directly, so that a help topic stays open while the user corrects a field, and
// calls this version only when about to close.
bool FPreferencesBaseDialog::CanClose() {
    QuitHelp();
    return TDialog::CanClose();
}

// Routes the three buttons to their handlers, so the base class sees only the other ids and does
// not close the dialog on OK or Cancel by itself.
void FPreferencesBaseDialog::EvCommand(int id) {
    if (id == IDOK)
        CmOk();
    else if (id == IDCANCEL)
        CmCancel();
    else if (id == IDC_HELP)
        CmHelp();
    else
        TDialog::EvCommand(id);
}

// The order is: look for unapplied edits, check the fields, transfer, compare, ask, store,
// announce, close. Each early return before the store leaves the database as it was, and each
// except the unchanged case and the one without preferences leaves the dialog open.
void FPreferencesBaseDialog::CmOk() {
    if (!document || !preferences) {
        // The empty fields of a dialog without preferences are not checked: OK only closes it.
        QuitHelp();
        CloseWindow(IDOK);
        return;
    }
    if (document->FindUnappliedEdit(true, kUnappliedQuestion, nullptr))
        return;
    // A refused field must not reach the stored preferences.
    if (!TDialog::CanClose())
        return;
    // From here the shared object in memory holds the new values, while the database still has the
    // old ones until Store succeeds.
    TransferPreferences(nullptr, TRANSFER_GET);
    // Comparing the written-out bytes covers everything persist writes, without a list of fields
    // to maintain here. A value changed and then changed back counts as unchanged.
    if (PayloadOf(*preferences) == payloadAtOpen) {
        // Nothing to store: the run stays as it was, and no view hears of settings that did not change.
        if (CanClose())
            CloseWindow(IDOK);
        return;
    }
    // The question comes before Store, so a refusal leaves the stored preferences untouched. The
    // dialog stays open with the new values in memory: another OK transfers the fields again, and
    // Cancel re-reads the old ones. When resultsState is 0 no question is asked.
    const bool levelsChanged = preferences->LevelSettings() != levelSettingsAtOpen;
    if (levelsChanged && preferences->resultsState != 0 && !ConfirmDiscardingLevels())
        return;
    // A code other than 0 means the store failed. The dialog stays open with the user's entries
    // still in its controls, so OK can be tried again after the object has been re-read.
    if (int16 code = preferences->Store(3)) {
        // Nothing is announced and the run keeps its units: memory goes back to what is stored.
        ReportDBError(HandleOf(this), code, kSource, __LINE__);
        // The object may belong to no database, in which case there is nothing to re-read from.
        if (PtBase* db = preferences->DatabaseOf())
            if (int16 reread = db->Reread(preferences))
                ReportDBError(HandleOf(this), reread, kSource, __LINE__);
        return;
    }
    // The views hear the first notice while the run still has its old units and the second once
    // SetUnitSystem has switched it. Moving the switch outside this pair would let a view handle
    // one of the notices under the wrong units.
    const bool unitsChanged = unitSystemAtOpen != preferences->unitSystem;
    if (unitsChanged)
        document->NotifyViews(vnUnitsChanging);
    document->SetUnitSystem(preferences->unitSystem);
    if (unitsChanged)
        document->NotifyViews(vnUnitsChanged);
    // Levels calculated with other settings are discarded (the user was asked), before any view shows them
    // under the new ones.
    document->MarkChanged(false, true);
    // Runs for any change of the level settings, also when no question was needed, and before the
    // general notice below makes the views refresh.
    if (levelsChanged)
        document->DiscardValidResults(false);
    // Sent for every stored change, whether or not the units or level settings were among them.
    document->NotifyViews(vnPreferencesChanged);
    if (CanClose())
        CloseWindow(IDOK);
}

// Writes the preferences into a byte vector with the same persist method that defines their stored
// form. The result serves only for comparison and is not read back.
std::vector<std::uint8_t> FPreferencesBaseDialog::PayloadOf(FPreferences& p) {
    std::vector<std::uint8_t> bytes;
    PtArchive writer(bytes);
    p.persist(writer);
    return bytes;
}

// Compares the settings now in memory with those at opening, so it must run after the transfer.
// Only OK in the message box returns true; closing it any other way counts as a refusal.
bool FPreferencesBaseDialog::ConfirmDiscardingLevels() {
    const FLevelSettings now = preferences->LevelSettings();
    std::vector<std::string> names;
    if (now.trafficEntryType != levelSettingsAtOpen.trafficEntryType)
        names.push_back("the Traffic Entry Type (the noise descriptor)");
    if (now.relativeHumidity != levelSettingsAtOpen.relativeHumidity)
        names.push_back("the Relative Humidity");
    if (now.temperature != levelSettingsAtOpen.temperature)
        names.push_back("the Temperature");
    if (now.groundTypeDefault != levelSettingsAtOpen.groundTypeDefault)
        names.push_back("the Default Ground Type");
    std::string changed;
    // Joins the names as a sentence would. Three names give no separator, then ", ", then " and ",
    // as in "A, B and C"; two names give "A and B", and one name stands alone.
    for (std::size_t i = 0; i < names.size(); ++i)
        changed += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    std::string text = Text(kLevelSettingsQuestion);
    // Only the first %s is replaced. A text without one is shown unchanged, so a differing
    // resource string does no harm.
    if (const std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, changed);
    return MessageBox(HandleOf(this), text, windowTitle().toStdString(), MB_OKCANCEL | MB_ICONEXCLAMATION) ==
           IDOK;
}

// The re-read is needed even if OK was never pressed, because switching units in the General
// dialog already writes into the preferences. The fields are not checked, so a wrong entry cannot
// hold the dialog open, and a failed re-read is reported but does not stop the closing.
void FPreferencesBaseDialog::CmCancel() {
    QuitHelp();
    if (preferences)
        if (PtBase* db = preferences->DatabaseOf())
            if (int16 code = db->Reread(preferences))
                ReportDBError(HandleOf(this), code, kSource, __LINE__);
    CloseWindow(IDCANCEL);
}

void FPreferencesBaseDialog::CmHelp() {
    // The dialog's resource id doubles as its help topic number. The flag is set only if the help
    // call succeeded, so QuitHelp later has something to close.
    helpShown =
        WinHelp(HandleOf(this), kHelpFile, HELP_CONTEXT, static_cast<unsigned long>(GetResourceId())) ? 1 : 0;
}

FGeneralPreferencesDialog::FGeneralPreferencesDialog(QWidget* parent, FVEPDocument* doc, int resourceId)
    : FPreferencesBaseDialog(parent, doc, resourceId) {
    setWindowTitle("General");
    auto* layout = new QVBoxLayout(this);
    // Adds a titled box to the dialog's main layout and returns the form inside it, so the groups
    // appear in the order of these calls.
    const auto group = [&](const char* title) {
        auto* box = new QGroupBox(title, this);
        auto* form = new QFormLayout(box);
        layout->addWidget(box);
        return form;
    };
    QFormLayout* unitsGroup = group("Input and Display Units");
    units = AddComboBox(IDC_UNITS, false);
    unitsGroup->addRow("Units:", units);
    QFormLayout* trafficGroup = group("Traffic Entry Type");
    trafficEntry = AddComboBox(IDC_TRAFFIC_ENTRY, false);
    trafficGroup->addRow("Type:", trafficEntry);

    QFormLayout* propagation = group("Propagation Parameters");
    // The humidity is a plain checked edit limited to 0 to 9999, while the temperature and the two
    // distances go through converters that take the unit system at each transfer.
    AddEdit(IDC_HUMIDITY, 7);
    humidity = SetValidator(IDC_HUMIDITY, std::make_unique<FInt16RangeValidator>(0, 9999, 6));
    humidity->Validator().transferOption = true;
    propagation->addRow("Relative Humidity (%):", Control(IDC_HUMIDITY));
    // The converter is given the id of this label along with the edit, and hands both widgets back
    // for the form row.
    AddStatic(IDC_TEMPERATURE_LABEL, "Temp.");
    temperature = std::make_unique<FInt16EditConverter>(*this, IDC_TEMPERATURE, 7, IDC_TEMPERATURE_LABEL,
                                                        std::make_unique<FInt16RangeValidator>(-999, 999, 6));
    propagation->addRow(temperature->Label(), temperature->Edit());
    groundType = AddComboBox(IDC_GROUND_TYPE, false);
    propagation->addRow("Default Ground Type:", groundType);

    QFormLayout* lineOfSight = group("Line-of-Sight Check");
    AddStatic(IDC_SUBSOURCE_LABEL, "Subsource Height");
    subsourceHeight =
        std::make_unique<FFloat32EditConverter>(*this, IDC_SUBSOURCE_HEIGHT, 11, IDC_SUBSOURCE_LABEL,
                                                std::make_unique<FFloat32RangeValidator>(0.0f, 99999.0f, 10));
    lineOfSight->addRow(subsourceHeight->Label(), subsourceHeight->Edit());
    AddStatic(IDC_DISTANCE_LABEL, "Distance Limit");
    distanceLimit =
        std::make_unique<FFloat32EditConverter>(*this, IDC_DISTANCE_LIMIT, 11, IDC_DISTANCE_LABEL,
                                                std::make_unique<FFloat32RangeValidator>(0.0f, 99999.0f, 10));
    lineOfSight->addRow(distanceLimit->Label(), distanceLimit->Edit());
    AddButtons(layout);

    // Set before the signal is connected, so that UnitsChanged has the units of the preferences to
    // compare against.
    if (Preferences())
        currentUnits = Preferences()->unitSystem;
    connect(units, &QComboBox::currentIndexChanged, this, [this](int position) { UnitsChanged(position); });
}

// Defined here because the header only forward-declares the converter classes, and unique_ptr
// needs the complete types to delete them.
FGeneralPreferencesDialog::~FGeneralPreferencesDialog() = default;

void FGeneralPreferencesDialog::SetupWindow() {
    FPreferencesBaseDialog::SetupWindow();
    // Adding the first entry to an empty Qt combo box selects it and emits currentIndexChanged.
    // The flag keeps UnitsChanged from taking that for a choice by the user and converting fields
    // that are still empty.
    transferring = true;
    Fill(trafficEntry,
         {kTrafficEntryTypes[0], kTrafficEntryTypes[1], kTrafficEntryTypes[2], kTrafficEntryTypes[3]});
    Fill(units, {kUnitSystems[0], kUnitSystems[1]});
    for (const char* name : kGroundTypes)
        groundType->addItem(name);
    transferring = false;
    // The lists must be filled by now, since TransferList shows a code as no selection when its
    // position does not exist yet.
    if (Document() && Preferences())
        TransferPreferences(nullptr, TRANSFER_SET);
}

// Moves every field of this dialog in one direction and adds up the sizes. Without a run or
// preferences it moves nothing and returns 0.
int FGeneralPreferencesDialog::TransferPreferences(void*, int direction) {
    FPreferences* p = Preferences();
    if (!Document() || !p)
        return 0;
    transferring = true;
    // The units go first, in both directions, because the converters below need currentUnits to
    // match what the fields show or are about to show. The flag keeps setting the units list from
    // starting a conversion midway.
    int size = TransferList(units, p->unitSystem, direction);
    currentUnits = p->unitSystem;
    size += EditTransfer(*humidity->Edit(), humidity->Validator(), &p->relativeHumidity, direction);
    size += temperature->TransferValue(p->temperature, currentUnits, direction);
    size += distanceLimit->TransferValue(p->distanceLimit, currentUnits, direction);
    size += subsourceHeight->TransferValue(p->subsourceHeight, currentUnits, direction);
    size += TransferList(trafficEntry, p->trafficEntryType, direction);
    size += TransferList(groundType, p->groundTypeDefault, direction);
    transferring = false;
    return size;
}

// Converts the three fields with units when the user picks another system, using the preferences'
// own members as the place between reading and showing. The unitSystem member itself is not
// touched until OK, so currentUnits is what tells which units the fields are in.
void FGeneralPreferencesDialog::UnitsChanged(int position) {
    FPreferences* p = Preferences();
    // Leaves out changes made by the dialog's own filling, a cleared selection (-1), and a choice
    // equal to the units already shown.
    if (transferring || !p || position < 0 || position == currentUnits)
        return;
    const int16 next = int16(position);
    // Each value is read in the units it was shown in and shown again in the new ones; the humidity has
    // no unit.
    distanceLimit->TransferValue(p->distanceLimit, currentUnits, TRANSFER_GET);
    distanceLimit->TransferValue(p->distanceLimit, next, TRANSFER_SET);
    subsourceHeight->TransferValue(p->subsourceHeight, currentUnits, TRANSFER_GET);
    subsourceHeight->TransferValue(p->subsourceHeight, next, TRANSFER_SET);
    temperature->TransferValue(p->temperature, currentUnits, TRANSFER_GET);
    temperature->TransferValue(p->temperature, next, TRANSFER_SET);
    // Updated last, since each read above still needs the old units.
    currentUnits = next;
}

FUserPreferencesDialog::FUserPreferencesDialog(QWidget* parent, FVEPDocument* doc, int resourceId)
    : FPreferencesBaseDialog(parent, doc, resourceId) {
    setWindowTitle("Run Identification");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The rows here and the pairs in TransferPreferences are in different orders; the control id
    // is what ties a field to its text.
    for (auto [id, label] :
         {std::pair{IDC_RUN_TITLE, "Run Title:"}, std::pair{IDC_ORGANIZATION, "Organization:"},
          std::pair{IDC_PROJECT_CONTRACT, "Project/Contract:"}, std::pair{IDC_ANALYSIS_BY, "Analysis By:"}})
        form->addRow(label, AddEdit(id, 200));
    layout->addLayout(form);
    auto* other = new QGroupBox("Other Preferences", this);
    auto* otherLayout = new QVBoxLayout(other);
    otherLayout->addWidget(AddCheckBox(IDC_POPUP_HELP, "Popup Help"));
    layout->addWidget(other);
    AddButtons(layout);
}

void FUserPreferencesDialog::SetupWindow() {
    FPreferencesBaseDialog::SetupWindow();
    if (Document() && Preferences())
        TransferPreferences(nullptr, TRANSFER_SET);
}

// Copies the four texts and the popup help flag. The size counts fixed field widths and not the
// text lengths: 4 times 200 plus 2 bytes for the flag gives 802.
int FUserPreferencesDialog::TransferPreferences(void*, int direction) {
    FPreferences* p = Preferences();
    if (!Document() || !p)
        return 0;
    constexpr int kLimit = 199;
    int size = 0;
    for (auto [id, text] :
         {std::pair{IDC_ORGANIZATION, &p->organization}, std::pair{IDC_RUN_TITLE, &p->runTitle},
          std::pair{IDC_PROJECT_CONTRACT, &p->projectContract}, std::pair{IDC_ANALYSIS_BY, &p->analysisBy}}) {
        // A stored text longer than 199 bytes is shown cut to that length.
        if (direction == TRANSFER_SET)
            SetDlgItemText(id, std::string(text->c_str()).substr(0, kLimit));
        else
            *text = GetDlgItemText(id).c_str();
        size += kLimit + 1;
    }
    // Any value other than 0 shows as checked, but only 1 or 0 is written back.
    if (direction == TRANSFER_SET)
        CheckDlgButton(IDC_POPUP_HELP, p->popupHelp != 0);
    else
        p->popupHelp = IsDlgButtonChecked(IDC_POPUP_HELP) ? 1 : 0;
    return size + int(sizeof(int16));
}

namespace {
// The names of a set, straight into a list.
class FComboNames final : public FNameList {
public:
    // Lets the document fill a combo box through the FNameList interface. The list is borrowed and
    // must outlive this object, which holds for the short-lived use in SetupWindow.
    explicit FComboNames(QComboBox* list) : list(list) {}
    void Clear() override { list->clear(); }
    void Add(const char* name) override { list->addItem(QString::fromUtf8(name)); }

private:
    QComboBox* list;
};

// One row of the defaults: its list, the run's set, the template and the look-up by name.
struct FDefaultRow {
    int id;
    const char* label;
    std::function<PtAllSetBase*(FVEPDocument&)> set;
    // Returns a reference into the preferences, so setting a target through it changes them
    // directly.
    std::function<PtOnDemandBase&(FPreferences&)> field;
    // The object found comes with a reference that the caller must release, as TransferPreferences
    // does.
    std::function<PtObject*(FVEPDocument&, const char*)> find;
};

// Turns each typed pointer into the common PtObject base, so that all rows share one look-up
// signature. A null result stays null.
template <class T> PtObject* Found(T* object) {
    return object;
}

// The one table that links a control to its set, template and look-up; a new kind of default
// object needs a row here and its id in the list in TransferPreferences. It is built on the first
// call and shared afterwards, and its order is the order of the form rows.
const std::vector<FDefaultRow>& DefaultRows() {
    static const std::vector<FDefaultRow> rows = {
        {IDC_DEFAULT_ROADWAY, "Roadway:", [](FVEPDocument& d) { return d.Roadways(); },
         [](FPreferences& p) -> PtOnDemandBase& { return p.roadwayTemplate; },
         [](FVEPDocument& d, const char* n) { return Found(d.FindRoadwayByName(n)); }},
        {IDC_DEFAULT_RECEIVER, "Receiver:", [](FVEPDocument& d) { return d.Receivers(); },
         [](FPreferences& p) -> PtOnDemandBase& { return p.receiverTemplate; },
         [](FVEPDocument& d, const char* n) { return Found(d.FindReceiverByName(n)); }},
        {IDC_DEFAULT_BARRIER, "Barrier:", [](FVEPDocument& d) { return d.Barriers(); },
         [](FPreferences& p) -> PtOnDemandBase& { return p.barrierTemplate; },
         [](FVEPDocument& d, const char* n) { return Found(d.FindBarrierByName(n)); }},
        {IDC_DEFAULT_BUILDING, "Building Row:", [](FVEPDocument& d) { return d.Buildings(); },
         [](FPreferences& p) -> PtOnDemandBase& { return p.buildingTemplate; },
         [](FVEPDocument& d, const char* n) { return Found(d.FindBuildingByName(n)); }},
        {IDC_DEFAULT_TERRAIN_LINE, "Terrain Line:", [](FVEPDocument& d) { return d.ElevationLines(); },
         [](FPreferences& p) -> PtOnDemandBase& { return p.terrainLineTemplate; },
         [](FVEPDocument& d, const char* n) { return Found(d.FindElevationLineByName(n)); }},
        {IDC_DEFAULT_GROUND_ZONE, "Ground Zone:", [](FVEPDocument& d) { return d.GroundZones(); },
         [](FPreferences& p) -> PtOnDemandBase& { return p.groundZoneTemplate; },
         [](FVEPDocument& d, const char* n) { return Found(d.FindGroundZoneByName(n)); }},
        {IDC_DEFAULT_TREE_ZONE, "Tree Zone:", [](FVEPDocument& d) { return d.TreeZones(); },
         [](FPreferences& p) -> PtOnDemandBase& { return p.treeZoneTemplate; },
         [](FVEPDocument& d, const char* n) { return Found(d.FindTreeZoneByName(n)); }},
        {IDC_DEFAULT_CONTOUR_ZONE, "Contour Zone:", [](FVEPDocument& d) { return d.ContourZones(); },
         [](FPreferences& p) -> PtOnDemandBase& { return p.contourZoneTemplate; },
         [](FVEPDocument& d, const char* n) { return Found(d.FindContourZoneByName(n)); }},
    };
    return rows;
}

// An id missing from the table yields the first row, the roadway, and not an error, so callers
// must pass ids that the table holds.
const FDefaultRow& RowOf(int id) {
    for (const FDefaultRow& r : DefaultRows())
        if (r.id == id)
            return r;
    return DefaultRows().front();
}

// The template's name, or the empty text when it has none or cannot be read.
std::string TemplateName(PtOnDemandBase& field) {
    if (!field.HasTarget())
        return {};
    // The template is loaded just long enough to read its name, and unloaded only if this call
    // loaded it. An object already in use elsewhere therefore stays loaded.
    const bool wasLoaded = field.IsLoaded();
    if (!wasLoaded && field.LoadTarget() != PtOK)
        return {};
    PtString name;
    if (PtObject* object = field.Loaded())
        object->ReportName(&name);
    if (!wasLoaded)
        field.UnloadTarget();
    return name.c_str();
}
} // namespace

FInputDefaultsDialog::FInputDefaultsDialog(QWidget* parent, FVEPDocument* doc, int resourceId)
    : FPreferencesBaseDialog(parent, doc, resourceId) {
    setWindowTitle("Default Input Objects");
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(this);
    auto* form = new QFormLayout(box);
    // The lists are not editable, so the user can only pick a name that SetupWindow put in.
    for (const FDefaultRow& row : DefaultRows()) {
        QComboBox* list = AddComboBox(row.id, false);
        list->setMaxVisibleItems(12);
        form->addRow(row.label, list);
    }
    layout->addWidget(box);
    AddButtons(layout);
}

void FInputDefaultsDialog::SetupWindow() {
    FPreferencesBaseDialog::SetupWindow();
    FVEPDocument* doc = Document();
    if (!doc)
        return;
    // The entry for the program defaults goes in after the names, because the filling may clear
    // the list through FComboNames, and at position 0, which the selection below relies on.
    for (const FDefaultRow& row : DefaultRows()) {
        auto* list = ControlAs<QComboBox>(row.id);
        FComboNames names(list);
        doc->FillNameList(row.set(*doc), names);
        list->insertItem(0, kProgramDefaults);
    }
    FPreferences* p = Preferences();
    for (const FDefaultRow& row : DefaultRows()) {
        auto* list = ControlAs<QComboBox>(row.id);
        if (!p) {
            list->setCurrentIndex(-1);
            continue;
        }
        // No target selects position 0, the program defaults. Otherwise the name must match a list
        // entry exactly, including case; if it does not, or the template could not be read,
        // findText gives -1 and nothing is selected.
        PtOnDemandBase& field = row.field(*p);
        const int at = field.HasTarget() ? list->findText(QString::fromUtf8(TemplateName(field).c_str()),
                                                          Qt::MatchFixedString | Qt::MatchCaseSensitive)
                                         : 0;
        list->setCurrentIndex(at);
    }
}

// Works only from the controls into the preferences, because SetupWindow makes the selections
// itself. It returns 0 in every case, so the result says nothing about whether a template changed.
int FInputDefaultsDialog::TransferPreferences(void*, int direction) {
    FVEPDocument* doc = Document();
    FPreferences* p = Preferences();
    if (direction == TRANSFER_SET || !doc || !p)
        return 0;
    constexpr int kTextLimit = 99;
    for (int id :
         {IDC_DEFAULT_BARRIER, IDC_DEFAULT_BUILDING, IDC_DEFAULT_CONTOUR_ZONE, IDC_DEFAULT_TERRAIN_LINE,
          IDC_DEFAULT_GROUND_ZONE, IDC_DEFAULT_RECEIVER, IDC_DEFAULT_TREE_ZONE, IDC_DEFAULT_ROADWAY}) {
        const FDefaultRow& row = RowOf(id);
        const std::string text = GetDlgItemText(id).substr(0, kTextLimit);
        PtOnDemandBase& field = row.field(*p);
        // The fixed entry removes the template. For any other text the object is looked up by
        // name, and if none is found the present template stays.
        if (text == kProgramDefaults) {
            field.SetTarget(nullptr);
        } else if (PtObject* found = row.find(*doc, text.c_str())) {
            // The target is set before the reference from the look-up is released, so the object
            // cannot go away in between.
            field.SetTarget(found);
            found->Release();
        }
    }
    return 0;
}

// An id that matches none of the four dialogs does nothing. The result of Execute is not needed,
// since the preferences dialogs store or undo their changes themselves before they close.
void RunSetupDialog(QWidget* parent, FVEPDocument& run, int resourceId) {
    std::unique_ptr<FPreferencesBaseDialog> dialog;
    if (resourceId == IDD_GENERAL_PREFERENCES)
        dialog = std::make_unique<FGeneralPreferencesDialog>(parent, &run, resourceId);
    else if (resourceId == IDD_USER_PREFERENCES)
        dialog = std::make_unique<FUserPreferencesDialog>(parent, &run, resourceId);
    else if (resourceId == IDD_INPUT_DEFAULTS)
        dialog = std::make_unique<FInputDefaultsDialog>(parent, &run, resourceId);
    else if (resourceId == IDD_CONTOUR_LEVELS)
        dialog = std::make_unique<FContourLevelsDialog>(parent, &run, resourceId);
    if (dialog)
        dialog->Execute();
}
