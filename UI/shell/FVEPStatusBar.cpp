/*
 * Fills a Qt status bar with one row: a caption, object indicators, two coordinates, their unit
 * and a message. The constructor builds the widgets once and leaves the indicators hidden and out
 * of the layout; ShowViewFilter then inserts those a view needs, while the other setters only
 * rewrite label texts. The widgets belong to their Qt parents, not to this object. The object
 * built last is reachable through theStatusBar until it is destroyed.
 */
#include "UI/shell/FVEPStatusBar.h"

#include "NOBJECT/Float32Converter.h"
#include "UI/shell/FShellIcons.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>

#include <cstdio>

FVEPStatusBar* theStatusBar = nullptr;

namespace {

// An indicator: the face of its object type's creation button, drawn at the screen's pixel density.
class FIndicator : public QLabel {
public:
    FIndicator(int id, QWidget* parent) : QLabel(parent), icon(ShellIcon(id)) {
        // ShownIndicators reads the number back from this name.
        setObjectName(QString::number(id));
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Two pixels off each side of the 20 by 20 label leave 16 by 16 for the icon.
        icon.paint(&p, rect().adjusted(2, 2, -2, -2));
    }

private:
    QIcon icon;
};

QLabel* Field(QWidget* parent, int chars, bool recessed, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    // A minimum only: 11 characters averaging 7 pixels give 11 * 7 + 6 = 83.
    l->setMinimumWidth(QFontMetrics(l->font()).averageCharWidth() * chars + 6);
    if (recessed)
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return l;
}

QWidget* Separator(QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setFixedWidth(6);
    return w;
}

} // namespace

FVEPStatusBar::FVEPStatusBar(QStatusBar& b) : bar(b), fields(new QWidget(&b)) {
    QFont font = fields->font();
    font.setPointSize(10);
    // The font must be set before the labels are made, because Field measures with the font a
    // label inherits from this parent.
    fields->setFont(font);
    auto* layout = new QHBoxLayout(fields);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Separator(fields));
    label = Field(fields, 10, false, "Objects Shown:");
    layout->addWidget(label);
    layout->addWidget(Separator(fields));
    for (std::size_t i = 0; i < kIndicatorIds.size(); ++i) {
        auto* ind = new FIndicator(kIndicatorIds[i], fields);
        // It is not in the layout yet, so without this it would appear together with the row, at
        // the row's top left corner.
        ind->hide();
        indicators[i] = ind;
    }
    first = Field(fields, 11, true, "X: ");
    second = Field(fields, 11, true, "Y: ");
    unit = Field(fields, 2, false, "");
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(unit);
    layout->addWidget(Separator(fields));
    message = Field(fields, 40, true, "");
    layout->addWidget(message, 1);
    bar.addWidget(fields, 1);
    // A hint takes the whole bar while it shows: the fields go, whether or not the bar was on the screen
    // when the hint came, so the hint is never painted over them.
    QObject::connect(&bar, &QStatusBar::messageChanged, fields,
                     [this](const QString& text) { fields->setVisible(text.isEmpty()); });
    theStatusBar = this;
}

FVEPStatusBar::~FVEPStatusBar() {
    // A bar built later may have taken the pointer over and must keep it when this one goes.
    if (theStatusBar == this)
        theStatusBar = nullptr;
}

// Relies on indicators being filled in the order of kIndicatorIds. ShowViewFilter uses the result
// unchecked, so each number it passes must be in that array.
QLabel* FVEPStatusBar::Indicator(int id) const {
    for (std::size_t i = 0; i < kIndicatorIds.size(); ++i)
        if (kIndicatorIds[i] == id)
            return indicators[i];
    return nullptr;
}

void FVEPStatusBar::HideObjectIndicators() {
    auto* layout = static_cast<QHBoxLayout*>(fields->layout());
    for (QLabel* ind : indicators) {
        // Leaving the layout does not hide a widget, so both calls are needed; the indicator stays
        // a child of fields for reuse.
        layout->removeWidget(ind);
        ind->hide();
    }
}

void FVEPStatusBar::ShowViewFilter(const FObjectIndicators& f) {
    HideObjectIndicators();
    auto* layout = static_cast<QHBoxLayout*>(fields->layout());
    const int afterLabel = layout->indexOf(label) + 1;
    // Each insertion goes to the same place and pushes the earlier ones right, so the calls below
    // run from the rightmost type to the leftmost. With ground zones, receivers and roadways on
    // and parallelMode off, 176, 180 and 181 go in by turns and the bar reads 181 180 176.
    const auto insert = [&](bool shown, int id) {
        if (!shown)
            return;
        QLabel* ind = Indicator(id);
        layout->insertWidget(afterLabel, ind);
        ind->show();
    };
    insert(f.contourZones, 237);
    insert(f.treeZones, 175);
    insert(f.groundZones, 176);
    insert(f.terrainLines, 177);
    insert(f.buildingRows, 178);
    insert(f.barriers, f.parallelMode ? 303 : 179);
    insert(f.receivers, f.parallelMode ? 301 : 180);
    insert(f.roadways, f.parallelMode ? 302 : 181);
}

void FVEPStatusBar::ShowCoordinates(const FCoordinate& x, const FCoordinate& y, bool plan, int unitSystem) {
    const int16 system = static_cast<int16>(unitSystem);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s: %5.1f", plan ? "X" : "H", x.GetInUnits(system));
    first->setText(buffer);
    std::snprintf(buffer, sizeof buffer, "%s: %5.1f", plan ? "Y" : "Z", y.GetInUnits(system));
    second->setText(buffer);
    // One unit field serves both coordinates, so its text is taken from x alone.
    unit->setText(QString::fromUtf8(x.GetUnitLabel(system)));
}

// Replaces the whole texts, so the last numbers and their unit disappear too.
void FVEPStatusBar::SetCoordinateLabels(bool plan) {
    first->setText(plan ? "X: " : "H: ");
    second->setText(plan ? "Y: " : "Z: ");
    unit->setText("");
}

void FVEPStatusBar::SetMessageText(const std::string& text) {
    message->setText(QString::fromStdString(text));
}

std::string FVEPStatusBar::LabelText() const {
    return label->text().toStdString();
}
std::string FVEPStatusBar::FirstCoordinateText() const {
    return first->text().toStdString();
}
std::string FVEPStatusBar::SecondCoordinateText() const {
    return second->text().toStdString();
}
std::string FVEPStatusBar::UnitText() const {
    return unit->text().toStdString();
}
std::string FVEPStatusBar::MessageText() const {
    return message->text().toStdString();
}

std::string FVEPStatusBar::ShownIndicators() const {
    std::string out;
    auto* layout = static_cast<QHBoxLayout*>(fields->layout());
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* w = layout->itemAt(i)->widget();
        // Separators and text fields match no indicator and drop out. isHidden tests the
        // indicator's own flag, so the answer stays the same while a hint hides the row.
        for (QLabel* ind : indicators)
            if (w == ind && !ind->isHidden()) {
                if (!out.empty())
                    out += ' ';
                out += ind->objectName().toStdString();
            }
    }
    return out;
}
