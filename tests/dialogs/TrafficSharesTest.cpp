// The Ldn and Lden pages of the roadway and traffic-choice dialogs: they say that a percentage is a share of
// the ADT for one vehicle type in one period, add up what the sheet shares out as it is typed, and F1 shows
// the page that explains it with a worked example.
#include "DialogNames.h"
#include "TrafficDialogsFixture.h"

#include <QLabel>

#include "platform/gui/Help.h"

namespace {

struct SharesPage {
    const char* name;
    int command; // Input menu
    int16 descriptor;
    int tab;
    std::vector<int> columns; // day, (evening,) night
    std::vector<const char*> shares;
    const char* help;
};

void PrintTo(const SharesPage& c, std::ostream* os) {
    *os << c.name;
}

const SharesPage kPages[] = {
    {"RoadwayLdn", 65, kLdn, 1, {6, 7}, {"62", "38"}, "qar/29000.html"},
    {"RoadwayLden", 65, kLden, 1, {9, 10, 11}, {"50", "12", "38"}, "qar/29000.html"},
    {"TrafficChoiceLdn", 64, kLdn, 2, {6, 7}, {"62", "38"}, "qar/31000.html"},
    {"TrafficChoiceCNEL", 64, kLden, 3, {9, 10, 11}, {"50", "12", "38"}, "qar/31000.html"},
};

class TrafficShares : public TrafficDialogsTest, public ::testing::WithParamInterface<SharesPage> {};

} // namespace

TEST_P(TrafficShares, ThePageSaysWhatAPercentageIsAndAddsUpTheShares) {
    const SharesPage& p = GetParam();
    SetDescriptor(p.descriptor);
    FRoadway* road = AddRoadway("Main St", {0, 100});
    auto* dialog = OpenDialog<FSegContDialog>(p.command);
    ASSERT_NE(dialog, nullptr);
    Tab(*dialog, p.tab);
    ASSERT_NE(dialog->CurrentPage(), nullptr);
    auto* roadway = dynamic_cast<FRoadwayDialog*>(dialog);
    TSpreadSheet& sheet = roadway ? *roadway->TrafficSheet().Sheet() : *dialog->Sheet();
    ASSERT_GE(sheet.GetMaxRows(), 2);
    auto* total = dialog->CurrentPage()->ControlAs<QLabel>(IDC_SHARES_TOTAL);
    ASSERT_NE(total, nullptr);
    EXPECT_TRUE(total->isVisibleTo(dialog));
    EXPECT_EQ(total->text().toStdString(), "0");

    // The autos' shares of the day, (evening,) and night make the whole ADT; another type's share goes over.
    for (std::size_t i = 0; i < p.columns.size(); ++i)
        Type(sheet, p.columns[i], 1, p.shares[i]);
    EXPECT_EQ(total->text().toStdString(), "100");
    Type(sheet, p.columns.back(), 2, "5");
    EXPECT_EQ(total->text().toStdString(), "105");
    Type(sheet, p.columns.back(), 2, "0");
    EXPECT_EQ(total->text().toStdString(), "100");

    bool told = false;
    for (QLabel* label : dialog->CurrentPage()->findChildren<QLabel*>())
        told |= label->isVisibleTo(dialog) &&
                label->text().contains("share of the ADT for one vehicle type in one period");
    EXPECT_TRUE(told) << "the page says what a percentage is";

    const std::size_t before = help.calls.size();
    QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_F1);
    ASSERT_GT(help.calls.size(), before);
    const RecordingHelpService::Call& call = help.calls.back();
    EXPECT_EQ(HelpPageFor(call.file, call.command, call.data), p.help);
    EXPECT_EQ(dialog_names::Unnamed(p.help, dialog_names::NamesShown(dialog)), "");
    const std::string text = dialog_names::PageText(p.help);
    for (const char* part :
         {"each percentage is a share of the ADT (the average daily traffic) for one vehicle type in one period",
          "over every vehicle type and every period together, add up to 100 %",
          "the autos' row reads % Day 62, % Night 38, and the total is 100",
          "Ldn is 10 log10(4.42) = 6.45 dB above LAeq1h", "entered as 50, 12 and 38",
          "Lden is 10 log10(4.66) = 6.68 dB above LAeq1h",
          "\"the Ldn percentages of all vehicle types and periods must add up to 100 % of the ADT; they add up "
          "to\""})
        EXPECT_NE(text.find(part), std::string::npos) << p.help << " lacks: " << part;
    road->Release();
}

INSTANTIATE_TEST_SUITE_P(TrafficDialogs, TrafficShares, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<SharesPage>& info) { return info.param.name; });
