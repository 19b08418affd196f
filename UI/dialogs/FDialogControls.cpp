/*
 * Creates a spreadsheet, tab strip or gauge as a child of a dialog, tags it with its control id as
 * a Qt property and registers it with the dialog under that id.
 */
#include "UI/dialogs/FDialogControls.h"

#include "platform/gui/TDialog.h"
#include "platform/sheet/TSpreadSheet.h"
#include "platform/sheet/TTabStrip.h"

TSpreadSheet* AddSpreadSheet(TDialog& dialog, int id) {
    auto* sheet = new TSpreadSheet(&dialog);
    sheet->setProperty("controlId", id);
    dialog.AddControl(id, sheet);
    return sheet;
}

TTabStrip* AddTabStrip(TDialog& dialog, int id, int tabCount) {
    auto* strip = new TTabStrip(&dialog);
    strip->setProperty("controlId", id);
    strip->SetTabCount(tabCount);
    // An empty strip has no first tab to make current.
    if (tabCount > 0)
        strip->SetCurrentTab(0);
    dialog.AddControl(id, strip);
    return strip;
}

TGauge* AddGauge(TDialog& dialog, int id) {
    auto* gauge = new TGauge(&dialog);
    gauge->setProperty("controlId", id);
    dialog.AddControl(id, gauge);
    return gauge;
}
