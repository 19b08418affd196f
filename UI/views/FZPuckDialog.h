#pragma once
// The puck keypad: a small modal dialog in which the elevation of the point just digitized is typed on
// the puck's keys. Digits shift in from the right with two decimals always shown.

#include "UI/views/FDigitizerWindow.h"
#include "platform/gui/TDialog.h"

#include <memory>

class FCoordinate;
class FFloat32EditConverter;
class FPreferences;
class FVEPDocument;

inline constexpr int IDD_ZPUCK = 25794;
inline constexpr int IDC_ZVALUE = 317;
inline constexpr int IDC_ZLABEL = 318;

class FZPuckDialog : public TDialog, public FDigitizerWindow {
public:
    // value: the caller's coordinate, kept in feet, shown in the run's unit.
    FZPuckDialog(QWidget* parent, FCoordinate* value, FVEPDocument* document, int resourceId = IDD_ZPUCK);
    ~FZPuckDialog() override;

    void SetupWindow() override;
    bool CanClose() override;
    void EvCommand(int id) override;
    // Moves the value between the caller's coordinate and the edit (direction 1 shows it).
    int Transfer(int direction);

    void AppendDigit(int digit);
    void Backspace();
    void ClearEntry();
    void CmOk();
    void CmCancel();
    void CmHelp();

    void PuckButton0(int32, int32) override { AppendDigit(0); }
    void PuckButton1(int32, int32) override { AppendDigit(1); }
    void PuckButton2(int32, int32) override { AppendDigit(2); }
    void PuckButton3(int32, int32) override { AppendDigit(3); }
    void PuckButton4(int32, int32) override { AppendDigit(4); }
    void PuckButton5(int32, int32) override { AppendDigit(5); }
    void PuckButton6(int32, int32) override { AppendDigit(6); }
    void PuckButton7(int32, int32) override { AppendDigit(7); }
    void PuckButton8(int32, int32) override { AppendDigit(8); }
    void PuckButton9(int32, int32) override { AppendDigit(9); }
    void PuckButton11(int32, int32) override { Backspace(); }
    void PuckButton12(int32, int32) override { ClearEntry(); }
    void PuckButton14(int32, int32) override { CmOk(); }

    std::string EditText() const;

private:
    void SetEditText(const std::string& text);

    std::unique_ptr<FFloat32EditConverter> converter;
    FVEPDocument* document;
    FPreferences* preferences = nullptr;
    FCoordinate* value;
    // The edit's own copy of the value, so Cancel leaves the caller's untouched.
    std::unique_ptr<FCoordinate> edited;
    int16 helpOpen = 0;
};
