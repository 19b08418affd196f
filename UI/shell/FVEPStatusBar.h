#pragma once
// The main window's status bar: the object types the active view shows, the cursor position in the run's
// units, and a message field; menu and button hints show while a menu is open or the mouse is over a button.

#include <array>
#include <string>

class FCoordinate;
class QLabel;
class QStatusBar;
class QWidget;

// The object types a view shows, as the indicators need them.
struct FObjectIndicators {
    bool roadways = false, receivers = false, barriers = false, buildingRows = false, terrainLines = false,
         groundZones = false, treeZones = false, contourZones = false;
    bool parallelMode = false;
};

class FVEPStatusBar {
public:
    // The eleven indicators, by the number of their bitmap.
    static constexpr std::array<int, 11> kIndicatorIds{179, 178, 180, 181, 175, 177, 176, 237, 301, 302, 303};

    explicit FVEPStatusBar(QStatusBar& bar);
    ~FVEPStatusBar();

    void ShowViewFilter(const FObjectIndicators& filter);
    void HideObjectIndicators();
    void ShowCoordinates(const FCoordinate& x, const FCoordinate& y, bool plan, int unitSystem);
    void SetCoordinateLabels(bool plan);
    void SetMessageText(const std::string& text);

    // What the fields show, left to right (for tests and the screenshot).
    std::string LabelText() const;
    std::string FirstCoordinateText() const;
    std::string SecondCoordinateText() const;
    std::string UnitText() const;
    std::string MessageText() const;
    // The bitmap numbers of the indicators shown, left to right.
    std::string ShownIndicators() const;

private:
    QLabel* Indicator(int id) const;
    QStatusBar& bar;
    QWidget* fields;
    QLabel* label;
    QLabel* first;
    QLabel* second;
    QLabel* unit;
    QLabel* message;
    std::array<QLabel*, 11> indicators{};
};

extern FVEPStatusBar* theStatusBar;
