#pragma once
// The input dialogs of the run's simpler objects: building rows, tree zones, ground zones, terrain lines
// and contour zones. Each has a General and a Notes page and a sheet of its points; Notes hides the sheet.

#include "UI/dialogs/input/FSegContDialog.h"

#include <memory>

class FFloat32EditConverter;
class QPlainTextEdit;

inline constexpr int IDD_BUILDING_INPUT = 25000;
inline constexpr int IDD_TREE_ZONE_INPUT = 27000;
inline constexpr int IDD_GROUND_ZONE_INPUT = 19000;
inline constexpr int IDD_TERRAIN_LINE_INPUT = 26000;
inline constexpr int IDD_CONTOUR_ZONE_INPUT = 19600;

// The ground types in code order and the flow resistivity each stands for; "Custom" takes the user's.
inline constexpr int kGroundTypeCount = 9;
extern const char* const kGroundTypeNames[kGroundTypeCount];
extern const int32 kGroundTypeFlowResistivity[kGroundTypeCount];

// A page of an object dialog: the name combo, and what the page adds.
class FObjectTabPage : public FChildTabDialog {
public:
    FObjectTabPage(FSegContDialog& owner, FPolylineObject* object, int resourceId, int nameId, int nameLimit);
    void SetObject(PtObject* object, int comboIndex) override;
    int Transfer(void* buffer, int direction) override;
    FPolylineObject* Object() const { return object; }
    QComboBox* NameCombo() const { return nameCombo; }

protected:
    FSegContDialog& Owner() const { return owner; }
    // A row of the page's controls.
    class QHBoxLayout* Row() const {
        return row;
    }
    void Changed() { owner.SetDirty(true, true); }

    FPolylineObject* object;

private:
    FSegContDialog& owner;
    QHBoxLayout* row;
    QComboBox* nameCombo;
};

// The run's unit system, and a float field with its unit label placed in a page's row.
int16 UnitsOf(FSegContDialog& dialog);
std::unique_ptr<FFloat32EditConverter> AddFloatField(FObjectTabPage& page, class QHBoxLayout* row, int editId,
                                                     int textLimit, int labelId, const char* label, float min,
                                                     float max);

// The Notes page: the name and a multi-line notes edit of 199 characters.
class FObjectNotesPage : public FObjectTabPage {
public:
    FObjectNotesPage(FSegContDialog& owner, FPolylineObject* object, int resourceId, int nameId,
                     int nameLimit, int notesId);
    int Transfer(void* buffer, int direction) override;
    QPlainTextEdit* Notes() const { return notes; }

protected:
    // The object's notes the page edits.
    virtual PtString* NotesField();

private:
    QPlainTextEdit* notes;
    bool filling = false;
};

// What the five dialogs share: the point sheet of number, X, Y (and Z), and the rows' texts.
class FPointObjectDialog : public FSegContDialog {
public:
    // shownCoordinates: the coordinate columns of the sheet; rowCoordinates: those the row texts carry.
    FPointObjectDialog(FVEPDocument& document, int resourceId, const char* zTitle, int shownCoordinates,
                       int rowCoordinates, const char* printPrefix);
    ~FPointObjectDialog() override;

    std::string GetPrintTitle() override;
    std::string GetRowText(FPoint* point, int row) override;
    bool ParseRowText(const std::string& text, FPoint* point) override;
    FPoint* CreateNewPoint() override;
    void SetColumnUnits() override;

protected:
    // A point when there is no current object.
    virtual FPoint* MakePlainPoint();
    // The preferences' new object of the kind.
    virtual FPolylineObject* NewFromPreferences(FPreferences& preferences) = 0;
    void CreateNewObject() override;
    std::unique_ptr<PtSetBase> MakeAllSet(const PtClassInfo& cls);

private:
    int rowCoordinates;
    std::string printPrefix;
    std::vector<std::unique_ptr<FSpreadColumnHeader>> headers;
};

class FBuildingDialog : public FPointObjectDialog {
public:
    explicit FBuildingDialog(FVEPDocument& document);
    int16 GetObjectKind() override { return kViewBuildingRow; }
    const char* GetDialogTitle() override { return "Building Row Input"; }
    std::unique_ptr<PtSetBase> CreateNameSet() override;
    FChildTabDialog* CreateTabPage(int index) override;

protected:
    FPolylineObject* NewFromPreferences(FPreferences& preferences) override;
};

class FTreeDialog : public FPointObjectDialog {
public:
    explicit FTreeDialog(FVEPDocument& document);
    int16 GetObjectKind() override { return kViewTreeZone; }
    const char* GetDialogTitle() override { return "Tree Zone Input"; }
    std::unique_ptr<PtSetBase> CreateNameSet() override;
    FChildTabDialog* CreateTabPage(int index) override;

protected:
    FPolylineObject* NewFromPreferences(FPreferences& preferences) override;
};

class FGroundZoneDialog : public FPointObjectDialog {
public:
    explicit FGroundZoneDialog(FVEPDocument& document);
    int16 GetObjectKind() override { return kViewGroundZone; }
    const char* GetDialogTitle() override { return "Ground Zone Input"; }
    std::unique_ptr<PtSetBase> CreateNameSet() override;
    FChildTabDialog* CreateTabPage(int index) override;

protected:
    FPolylineObject* NewFromPreferences(FPreferences& preferences) override;
};

class FElevationLineDialog : public FPointObjectDialog {
public:
    explicit FElevationLineDialog(FVEPDocument& document);
    int16 GetObjectKind() override { return kViewTerrainLine; }
    const char* GetDialogTitle() override { return "Terrain Line Input"; }
    std::unique_ptr<PtSetBase> CreateNameSet() override;
    FChildTabDialog* CreateTabPage(int index) override;

protected:
    FPolylineObject* NewFromPreferences(FPreferences& preferences) override;
};

class FContourZoneDialog : public FPointObjectDialog {
public:
    explicit FContourZoneDialog(FVEPDocument& document);
    int16 GetObjectKind() override { return kViewContourZone; }
    const char* GetDialogTitle() override { return "Contour Zone Input"; }
    std::unique_ptr<PtSetBase> CreateNameSet() override;
    FChildTabDialog* CreateTabPage(int index) override;
    // No change made here alters the calculated sound levels.
    void SetDirty(bool dirty, bool affectsResults) override;

protected:
    FPolylineObject* NewFromPreferences(FPreferences& preferences) override;
    FPoint* MakePlainPoint() override;
};
