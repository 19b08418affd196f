/*
 * Wraps Qt's tab bar and progress bar. Tab changes arrive at one currentChanged handler, and a
 * flag raised around the program's own changes keeps those from reaching onTabClicked.
 */
#include "platform/sheet/TTabStrip.h"

TTabStrip::TTabStrip(QWidget* parent) : QTabBar(parent) {
    setShape(QTabBar::RoundedSouth);
    connect(this, &QTabBar::currentChanged, this, [this](int tab) {
        if (!programmatic && onTabClicked && tab >= 0)
            onTabClicked(tab);
    });
}

void TTabStrip::SetTabCount(int n) {
    // Adding the first tab or removing the current one makes QTabBar emit currentChanged, so the
    // flag has to cover both loops.
    programmatic = true;
    while (count() > n && count() > 0)
        removeTab(count() - 1);
    while (count() < n)
        addTab(QString());
    programmatic = false;
}

void TTabStrip::SetCaption(int tab, const std::string& caption) {
    if (tab >= 0 && tab < count())
        setTabText(tab, QString::fromStdString(caption));
}

std::string TTabStrip::GetCaption(int tab) const {
    return tab >= 0 && tab < count() ? tabText(tab).toStdString() : std::string();
}

void TTabStrip::SetCurrentTab(int tab) {
    programmatic = true;
    setCurrentIndex(tab);
    programmatic = false;
}

TGauge::TGauge(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setValue(0);
}

void TGauge::SetMin(int v) {
    setMinimum(v);
}
void TGauge::SetMax(int v) {
    setMaximum(v);
}
void TGauge::SetValue(int v) {
    setValue(v);
    // Paints at once, so progress shows even while a busy caller keeps the event loop from
    // running.
    repaint();
}
