/*
 * Checks the status bar alone, on a bare QStatusBar with no application object behind it. Each
 * test builds its own bar, changes it and reads the labels, units, message and indicators back as
 * text.
 */
#include "UI/shell/FVEPStatusBar.h"

#include "NOBJECT/Float32Converter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStatusBar>

namespace {
QApplication& App() {
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    // One application per process, whichever test makes it first.
    static QApplication* app = qApp ? qApp : new QApplication(argc, argv);
    return *app;
}
} // namespace

TEST(FVEPStatusBar, FieldsAndCoordinatesInTheRunsUnits) {
    App();
    QStatusBar qt;
    FVEPStatusBar bar(qt);
    EXPECT_EQ(bar.LabelText(), "Objects Shown:");
    EXPECT_EQ(bar.FirstCoordinateText(), "X: ");
    EXPECT_EQ(bar.SecondCoordinateText(), "Y: ");
    bar.ShowCoordinates(FCoordinate(10.0f), FCoordinate(-2.5f), true, 0);
    EXPECT_EQ(bar.FirstCoordinateText(), "X:  10.0");
    EXPECT_EQ(bar.SecondCoordinateText(), "Y:  -2.5");
    EXPECT_EQ(bar.UnitText(), FCoordinate(10.0f).GetUnitLabel(0));
    // The false selects the labels H and Z. With units 1 the same 10.0 shows as 3.0, which fits
    // feet turned into metres (3.048), with one decimal and padded to five characters.
    bar.ShowCoordinates(FCoordinate(10.0f), FCoordinate(0.0f), false, 1);
    EXPECT_EQ(bar.FirstCoordinateText(), "H:   3.0");
    EXPECT_EQ(bar.SecondCoordinateText(), "Z:   0.0");
    EXPECT_EQ(bar.UnitText(), FCoordinate(10.0f).GetUnitLabel(1));
    // Changing the labels also clears the numbers and the unit.
    bar.SetCoordinateLabels(false);
    EXPECT_EQ(bar.FirstCoordinateText(), "H: ");
    EXPECT_EQ(bar.UnitText(), "");
    bar.SetMessageText("Pick the first point");
    EXPECT_EQ(bar.MessageText(), "Pick the first point");
}

TEST(FVEPStatusBar, IndicatorsFollowTheFilterInOrder) {
    App();
    QStatusBar qt;
    FVEPStatusBar bar(qt);
    FObjectIndicators all;
    all.roadways = all.receivers = all.barriers = all.buildingRows = all.terrainLines = all.groundZones =
        all.treeZones = all.contourZones = true;
    bar.ShowViewFilter(all);
    EXPECT_EQ(bar.ShownIndicators(), "181 180 179 178 177 176 175 237");
    FObjectIndicators parallel;
    // With parallelMode set, roadways and barriers appear as 302 and 303 in place of numbers from
    // the full list above.
    parallel.roadways = parallel.barriers = parallel.parallelMode = true;
    bar.ShowViewFilter(parallel);
    EXPECT_EQ(bar.ShownIndicators(), "302 303");
    bar.HideObjectIndicators();
    EXPECT_EQ(bar.ShownIndicators(), "");
    bar.HideObjectIndicators(); // harmless when none is shown
}
