#pragma once
// The three hosted controls of the dialogs, placed in a dialog under their control ids: the spreadsheet,
// the tab strip and the gauge. Rows and columns of the sheet count from 1, row 0 holding the titles.

class TDialog;
class TGauge;
class TSpreadSheet;
class TTabStrip;

TSpreadSheet* AddSpreadSheet(TDialog& dialog, int id);
// The strip starts with its first tab current.
TTabStrip* AddTabStrip(TDialog& dialog, int id, int tabCount);
TGauge* AddGauge(TDialog& dialog, int id);
