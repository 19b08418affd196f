/*
 * Lets the user choose which objects, names and point numbers are shown, by editing one filter's
 * flags through a grid of check boxes. The constructor builds three columns from kRows,
 * SetupWindow enables and fills the boxes, and EvCommand writes them back to the edited filter on
 * OK. The offered filter limits what the click handlers may enable. Receivers and contours exclude
 * each other, so the handlers on one side disable the boxes of the other. Both filters are held by
 * pointer and have to outlive the dialog.
 */
#include "UI/views/FFilterDialog.h"

#include "platform/base/WinTypes.h"
#include "platform/gui/Help.h"
#include "platform/gui/QtServices.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Positions in kRows, counted from 0. SetupWindow and SetColumn find the two exclusive rows by
// them, so a change to the table's order has to be made here too.
constexpr int kReceiverRow = 2;
constexpr int kContourRow = 10;
} // namespace

// Flags: 1-9 the object kinds, 11 contours, 12 the DXF background, 13-21 the names, 22-30 the numbers.
const std::array<FFilterDialog::Row, 11> FFilterDialog::kRows{{
    {"Barriers", 200, 208, 214, 1, 13, 22},
    {"Roadways", 224, 207, 213, 2, 14, 23},
    {"Receivers", 223, 206, 212, 3, 15, 24},
    {"Terrain Lines", 221, 205, 211, 4, 16, 25},
    {"Ground Zones", 222, 204, 210, 5, 17, 26},
    {"Tree Zones", 203, 209, 215, 6, 18, 27},
    {"Building Rows", 201, 219, 217, 7, 19, 28},
    {"Contour Zones", 202, 218, 216, 8, 20, 29},
    {"DXF Objects", 233, 235, 236, 9, 21, 30},
    {"DXF Background", 234, 0, 0, 12, 0, 0},
    {"Contour ", 237, 0, 0, 11, 0, 0},
}};

FFilterDialog::FFilterDialog(QWidget* parent, int resourceId, FViewFilter* editedFilter,
                             const FViewFilter* offeredFilter)
    : TDialog(parent, resourceId), edited(editedFilter), offered(offeredFilter) {
    setWindowTitle("Show/Hide QAR Objects");
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    layout->addLayout(columns);
    // The member pointer selects which of a row's three box ids a column uses, so one loop can
    // build all the columns.
    const struct {
        const char* title;
        int Row::*box;
        int setAll, clearAll;
    } kColumns[] = {{"Show Objects", &Row::objectBox, IDC_SETALLOBJECTS, IDC_CLEARALLOBJECTS},
                    {"Show Text", &Row::textBox, IDC_SETALLTEXT, IDC_CLEARALLTEXT},
                    {"Show Point Numbers", &Row::numberBox, IDC_SETALLNUMBERS, IDC_CLEARALLNUMBERS}};
    for (const auto& column : kColumns) {
        auto* group = new QGroupBox(column.title, this);
        auto* grid = new QVBoxLayout(group);
        for (const Row& row : kRows) {
            const int id = row.*(column.box);
            // An id of 0 means that the row has no box in this column, as with the DXF background,
            // which has neither names nor numbers.
            if (!id)
                continue;
            QCheckBox* box = AddCheckBox(id, column.box == &Row::objectBox ? row.label : "");
            // Boxes outside the first column have no caption, so this name tells them apart for
            // assistive tools, for example "Barriers Show Text".
            box->setAccessibleName(QString("%1 %2").arg(row.label, column.title));
            grid->addWidget(box);
        }
        grid->addStretch();
        for (auto [id, text] :
             {std::pair{column.setAll, "Set All"}, std::pair{column.clearAll, "Clear All"}}) {
            QCheckBox* button = AddCheckBox(id, text);
            grid->addWidget(button);
        }
        columns->addWidget(group);
    }
    // Every box that acts when clicked: the column buttons and the receiver and contour boxes.
    for (int id : std::initializer_list<int>{
             IDC_SETALLOBJECTS, IDC_CLEARALLOBJECTS, IDC_SETALLTEXT, IDC_CLEARALLTEXT, IDC_SETALLNUMBERS,
             IDC_CLEARALLNUMBERS, IDC_RECEIVERS, IDC_RECEIVERTEXT, IDC_RECEIVERNUMBERS, IDC_CONTOURS})
        connect(ControlAs<QCheckBox>(id), &QCheckBox::clicked, this, [this, id] { EvCommand(id); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* ok = AddButton(IDOK, "OK");
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    buttons->addWidget(AddButton(IDC_HELP, "Help"));
    layout->addLayout(buttons);

    SetCommand(IDC_SETALLOBJECTS, [this] { SetAllObjects(); });
    SetCommand(IDC_CLEARALLOBJECTS, [this] { ClearAllObjects(); });
    SetCommand(IDC_SETALLTEXT, [this] { SetAllText(); });
    SetCommand(IDC_CLEARALLTEXT, [this] { ClearAllText(); });
    SetCommand(IDC_SETALLNUMBERS, [this] { SetAllNumbers(); });
    SetCommand(IDC_CLEARALLNUMBERS, [this] { ClearAllNumbers(); });
    for (int id : std::initializer_list<int>{IDC_RECEIVERS, IDC_RECEIVERTEXT, IDC_RECEIVERNUMBERS})
        SetCommand(id, [this] { UpdateContoursBox(); });
    SetCommand(IDC_CONTOURS, [this] { UpdateReceiverBoxes(); });
    SetCommand(IDC_HELP, [this] {
        // Remembers whether help was opened, so that CanClose sends HELP_QUIT only when there is
        // something to close.
        helpOpen =
            WinHelp(HandleOf(this), "qar.hlp", HELP_CONTEXT, static_cast<unsigned long>(GetResourceId())) ? 1
                                                                                                          : 0;
    });
}

void FFilterDialog::SetupWindow() {
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        const Row& row = kRows[i];
        bool enable = Offered(row);
        // The exclusion is read from the edited filter, not from the boxes, because Transfer fills
        // those only at the end of this method.
        if (i == kReceiverRow)
            enable = enable && !edited->ShowContours();
        if (i == kContourRow)
            enable = enable && !edited->ShowReceivers();
        for (int id : {row.objectBox, row.textBox, row.numberBox})
            if (id)
                EnableControl(id, enable);
    }
    Transfer(true);
}

// Copies flags to boxes or back, pairing each box with its flag from the same row: for barriers,
// box 200 with flag 1, 208 with 13 and 214 with 22. Disabled boxes are copied like the others.
void FFilterDialog::Transfer(bool toBoxes) {
    for (const Row& row : kRows)
        for (auto [box, flag] :
             {std::pair{row.objectBox, row.objectFlag}, std::pair{row.textBox, row.textFlag},
              std::pair{row.numberBox, row.numberFlag}}) {
            if (!box)
                continue;
            if (toBoxes)
                Check(box, edited->Flag(flag) != 0);
            else
                edited->SetFlag(flag, Checked(box) ? 1 : 0);
        }
}

bool FFilterDialog::AnyReceiverBox() const {
    // The names or numbers of receivers count as much as the receivers themselves, so one of them
    // alone is enough to block contours.
    return Checked(IDC_RECEIVERS) || Checked(IDC_RECEIVERTEXT) || Checked(IDC_RECEIVERNUMBERS);
}

// Ticks or clears one column. Setting passes over rows that are not offered, while the clearing
// methods pass onlyOffered as false and so reach those rows too.
void FFilterDialog::SetColumn(int Row::*box, bool on, bool onlyOffered) {
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        const Row& row = kRows[i];
        const int id = row.*box;
        if (!id || (onlyOffered && !Offered(row)))
            continue;
        if (on && i == kReceiverRow && Checked(IDC_CONTOURS))
            continue;
        // The receiver row comes before the contour row, so with neither side ticked Set All ticks
        // receivers at row 2 and then finds them here at row 10, leaving contours off.
        if (on && i == kContourRow && AnyReceiverBox())
            continue;
        Check(id, on);
    }
}

void FFilterDialog::SetAllObjects() {
    SetColumn(&Row::objectBox, true, true);
    // The column buttons are check boxes, so both are unticked again after the action and stand
    // ready for the next click.
    Check(IDC_CLEARALLOBJECTS, false);
    Check(IDC_SETALLOBJECTS, false);
}

void FFilterDialog::ClearAllObjects() {
    SetColumn(&Row::objectBox, false, false);
    Check(IDC_CLEARALLOBJECTS, false);
    Check(IDC_SETALLOBJECTS, false);
}

void FFilterDialog::SetAllText() {
    SetColumn(&Row::textBox, true, true);
    Check(IDC_CLEARALLTEXT, false);
    Check(IDC_SETALLTEXT, false);
    // The receiver text box may just have been ticked, which decides whether contours can be
    // chosen.
    UpdateContoursBox();
}

void FFilterDialog::ClearAllText() {
    SetColumn(&Row::textBox, false, false);
    Check(IDC_CLEARALLTEXT, false);
    Check(IDC_SETALLTEXT, false);
    // With the receiver names cleared, contours become available again if no other receiver box is
    // ticked and they are offered.
    UpdateContoursBox();
}

void FFilterDialog::SetAllNumbers() {
    SetColumn(&Row::numberBox, true, true);
    Check(IDC_CLEARALLNUMBERS, false);
    Check(IDC_SETALLNUMBERS, false);
    UpdateContoursBox();
}

void FFilterDialog::ClearAllNumbers() {
    SetColumn(&Row::numberBox, false, false);
    Check(IDC_CLEARALLNUMBERS, false);
    Check(IDC_SETALLNUMBERS, false);
    UpdateContoursBox();
}

// Contours stay disabled when no receiver box is ticked but the offered filter lacks them; nothing
// is enabled that was not offered.
void FFilterDialog::UpdateContoursBox() {
    if (AnyReceiverBox())
        EnableControl(IDC_CONTOURS, false);
    else if (offered->ShowContours())
        EnableControl(IDC_CONTOURS, true);
}

// The counterpart of UpdateContoursBox: a ticked contour box disables all three receiver boxes,
// and clearing it enables them again only if receivers are offered.
void FFilterDialog::UpdateReceiverBoxes() {
    for (int id : std::initializer_list<int>{IDC_RECEIVERS, IDC_RECEIVERTEXT, IDC_RECEIVERNUMBERS}) {
        if (Checked(IDC_CONTOURS))
            EnableControl(id, false);
        else if (offered->ShowReceivers())
            EnableControl(id, true);
    }
}

bool FFilterDialog::CanClose() {
    // Help is closed before the base class is asked, so it goes away even if the base class then
    // refuses to close.
    if (helpOpen) {
        WinHelp(HandleOf(this), "qar.hlp", HELP_QUIT, 0);
        helpOpen = 0;
    }
    return TDialog::CanClose();
}

void FFilterDialog::EvCommand(int id) {
    if (id == IDOK) {
        // The filter is written only after CanClose agrees, so a refused OK leaves it unchanged,
        // as Cancel does.
        if (CanClose()) {
            Transfer(false);
            CloseWindow(IDOK);
        }
    } else if (id == IDCANCEL) {
        if (CanClose())
            CloseWindow(IDCANCEL);
    } else {
        TDialog::EvCommand(id);
    }
}
