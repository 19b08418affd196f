#pragma once
// The tab strip: tabs counted from 0, captions that can change, and a tab-clicked event. Setting the current
// tab from the program (to put the strip back after a refused switch) fires no event.

#include <QProgressBar>
#include <QTabBar>

#include <functional>
#include <string>

class TTabStrip : public QTabBar {
public:
    explicit TTabStrip(QWidget* parent = nullptr);
    void SetTabCount(int count);
    int GetTabCount() const { return count(); }
    void SetCaption(int tab, const std::string& caption);
    std::string GetCaption(int tab) const;
    void SetCurrentTab(int tab);
    int GetCurrentTab() const { return currentIndex(); }
    std::function<void(int tab)> onTabClicked;

private:
    bool programmatic = false;
};

// The gauge: minimum, maximum (set the maximum first), value, shown at once.
class TGauge : public QProgressBar {
public:
    explicit TGauge(QWidget* parent = nullptr);
    void SetMin(int value);
    void SetMax(int value);
    void SetValue(int value);
};
