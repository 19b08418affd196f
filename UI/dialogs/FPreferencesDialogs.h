#pragma once
// The Setup dialogs: the run's settings in its one preferences object. The base owns OK, Cancel and Help:
// OK checks the fields, takes them over, stores the preferences and tells every view of the run what
// changed (52 units about to change, 51 units changed, 50 preferences changed); Cancel re-reads the
// preferences, so nothing of the dialog's work remains.

#include "NOBJECT/FPreferences.h"
#include "NOBJECT/document/FVEPDocument.h"
#include "platform/gui/TDialog.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class FFloat32EditConverter;
class FInt16EditConverter;
class QComboBox;

inline constexpr int IDD_GENERAL_PREFERENCES = 27600;
inline constexpr int IDD_INPUT_DEFAULTS = 27700;
inline constexpr int IDD_USER_PREFERENCES = 27800;
inline constexpr int IDC_HELP = 998;

class FPreferencesBaseDialog : public TDialog {
public:
    FPreferencesBaseDialog(QWidget* parent, FVEPDocument* document, int resourceId);
    ~FPreferencesBaseDialog() override;

    // Direction 1 moves the preferences into the controls, 0 the controls into the preferences; the
    // buffer is always null. Returns the bytes moved.
    virtual int TransferPreferences(void* buffer, int direction) = 0;
    bool CanClose() override;
    void EvCommand(int id) override;

    FPreferences* Preferences() const { return preferences; }
    FVEPDocument* Document() const { return document; }
    int16 UnitSystemAtOpen() const { return unitSystemAtOpen; }

protected:
    // The OK and Cancel buttons, and Help, at the bottom of layout's owner.
    void AddButtons(class QBoxLayout* layout);

private:
    void CmOk();
    void CmCancel();
    void CmHelp();
    // Tells the help engine to quit when this dialog asked it for a topic.
    void QuitHelp();
    static std::vector<std::uint8_t> PayloadOf(FPreferences& p);
    // Asks, naming the settings changed, whether valid levels calculated with the old ones may go.
    bool ConfirmDiscardingLevels();

    FVEPDocument* document;
    FPreferences* preferences = nullptr;
    int16 unitSystemAtOpen = 0;
    FLevelSettings levelSettingsAtOpen;
    std::vector<std::uint8_t> payloadAtOpen; // the preferences as stored when the dialog opened
    int16 helpShown = 0;
};

enum FGeneralPreferencesControl {
    IDC_TRAFFIC_ENTRY = 204,
    IDC_HUMIDITY = 205,
    IDC_TEMPERATURE = 206,
    IDC_GROUND_TYPE = 207,
    IDC_SUBSOURCE_HEIGHT = 208,
    IDC_DISTANCE_LIMIT = 209,
    IDC_UNITS = 210,
    IDC_SUBSOURCE_LABEL = 211,
    IDC_DISTANCE_LABEL = 212,
    IDC_TEMPERATURE_LABEL = 213,
};

class FGeneralPreferencesDialog : public FPreferencesBaseDialog {
public:
    FGeneralPreferencesDialog(QWidget* parent, FVEPDocument* document,
                              int resourceId = IDD_GENERAL_PREFERENCES);
    ~FGeneralPreferencesDialog() override;
    void SetupWindow() override;
    int TransferPreferences(void* buffer, int direction) override;
    int16 CurrentUnitSystem() const { return currentUnits; }

private:
    void UnitsChanged(int position);

    QComboBox* units;
    QComboBox* trafficEntry;
    QComboBox* groundType;
    class TValidatedEdit* humidity;
    std::unique_ptr<FInt16EditConverter> temperature;
    std::unique_ptr<FFloat32EditConverter> subsourceHeight;
    std::unique_ptr<FFloat32EditConverter> distanceLimit;
    int16 currentUnits = 0;
    bool transferring = false;
};

enum FUserPreferencesControl {
    IDC_POPUP_HELP = 210,
    IDC_ORGANIZATION = 211,
    IDC_PROJECT_CONTRACT = 212,
    IDC_ANALYSIS_BY = 213,
    IDC_RUN_TITLE = 214,
};

class FUserPreferencesDialog : public FPreferencesBaseDialog {
public:
    FUserPreferencesDialog(QWidget* parent, FVEPDocument* document, int resourceId = IDD_USER_PREFERENCES);
    void SetupWindow() override;
    int TransferPreferences(void* buffer, int direction) override;
};

enum FInputDefaultsControl {
    IDC_DEFAULT_ROADWAY = 203,
    IDC_DEFAULT_RECEIVER = 204,
    IDC_DEFAULT_TERRAIN_LINE = 205,
    IDC_DEFAULT_GROUND_ZONE = 206,
    IDC_DEFAULT_CONTOUR_ZONE = 207,
    IDC_DEFAULT_TREE_ZONE = 209,
    IDC_DEFAULT_BARRIER = 210,
    IDC_DEFAULT_BUILDING = 211,
};

inline constexpr const char* kProgramDefaults = "<program defaults>";

class FInputDefaultsDialog : public FPreferencesBaseDialog {
public:
    FInputDefaultsDialog(QWidget* parent, FVEPDocument* document, int resourceId = IDD_INPUT_DEFAULTS);
    void SetupWindow() override;
    int TransferPreferences(void* buffer, int direction) override;
};

// The runner of Setup > General (27600), Run Identification (27800), Defaults for Objects (27700) and
// Contours > Define Contour Levels (19500):
// builds the dialog on the run, runs it modally and destroys it.
void RunSetupDialog(QWidget* parent, FVEPDocument& run, int resourceId);
