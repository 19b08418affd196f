#pragma once
// File > Set Print Scale of the graphical views: print fitted to the page or at so many feet per inch
// (metres per centimetre in metric runs), kept in the run; and the printer's total margins, kept in
// qar.ini as HMARGIN and VMARGIN in inches.

#include "NOBJECT/Float32Converter.h"
#include "platform/gui/TDialog.h"

#include <memory>

class FFloat32EditConverter;
class FPreferences;
class FVEPDocument;

inline constexpr int IDD_SET_PRINT_SCALE = 25793;

enum FSetPrintScaleControl {
    IDC_FIT_TO_PAGE = 302,
    IDC_FIXED_SCALE = 303,
    IDC_PRINT_SCALE = 304,
    IDC_PRINT_SCALE_UNIT = 305,
    IDC_HORIZONTAL_MARGIN = 306,
    IDC_HORIZONTAL_MARGIN_UNIT = 307,
    IDC_VERTICAL_MARGIN = 308,
    IDC_VERTICAL_MARGIN_UNIT = 309,
};

class FSetPrintScaleDialog : public TDialog {
public:
    FSetPrintScaleDialog(QWidget* parent, FVEPDocument& doc, int resourceId = IDD_SET_PRINT_SCALE);
    ~FSetPrintScaleDialog() override;
    void SetupWindow() override;
    void EvCommand(int id) override;
    bool CanClose() override;

private:
    void CmOk();
    void CmCancel();
    int16 UnitSystem() const;

    FVEPDocument& doc;
    FPreferences* preferences;
    std::unique_ptr<FFloat32EditConverter> scale;
    std::unique_ptr<FFloat32EditConverter> horizontal;
    std::unique_ptr<FFloat32EditConverter> vertical;
    Float32CentimetersInches horizontalMargin;
    Float32CentimetersInches verticalMargin;
    int16 helpShown = 0;
};

// Runs the dialog modally on the view's run; gives its closing id.
int RunPrintScaleDialog(QWidget* parent, FVEPDocument& run);
