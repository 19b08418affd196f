// The result tables as File > Print puts them on paper, read back from the PDF's word boxes: the
// dwelling-unit block of Sound Levels whole under its own titles, each receiver's rows of a diagnosis on
// one page with its name; and the note of a table whose calculation was stopped.
#include "ResultTablesFixture.h"

#include "CALCSND/CALCSND.h"
#include "PrintDialogAnswer.h"
#include "PrintedPages.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

bool IsNumber(const std::string& text) {
    double v = 0;
    char rest = 0;
    return std::sscanf(text.c_str(), "%lf%c", &v, &rest) == 1;
}

// "R07": the receivers of these tests.
std::string ReceiverName(int k) {
    char name[16];
    std::snprintf(name, sizeof name, "R%02d", k);
    return name;
}

} // namespace

class PrintedResultTables : public ResultTableTest {
protected:
    // File > Print of the active table into pdf, the print dialog answered with its proposal.
    void PrintTo(const std::string& pdf) {
        app->GetPrinter().SetOutputFile(pdf);
        ASSERT_TRUE(PrintAcceptingTheDialog([&] { Choose(CM_TABLE_PRINT); }));
    }
    // Receivers R01.. along the road's side, each with stored results of its own.
    std::vector<FReceiver*> AddReceiversWithResults(int count) {
        std::vector<FReceiver*> out;
        for (int k = 1; k <= count; ++k) {
            FReceiver* r = AddReceiverAt(ReceiverName(k).c_str(), 0, 100.0f + float(k), int16(k % 3 + 1));
            StoreResults(r, 1e7f * float(k), 1e6f * float(k), {1e6f, 2e5f, 3e5f, 4e4f, 5e3f});
            out.push_back(r);
        }
        return out;
    }
    // The highest receiver whose name is on the first page.
    static int LastOnFirstPage(const PrintedPages& pages) {
        int last = 0;
        for (const PrintedWord& w : pages.Words(1))
            if (w.text.size() == 3 && w.text[0] == 'R' && IsNumber(w.text.substr(1)))
                last = std::max(last, std::stoi(w.text.substr(1)));
        return last;
    }
    void Release(std::vector<FReceiver*>& receivers) {
        for (FReceiver* r : receivers)
            r->Release();
        receivers.clear();
    }
};

// A site whose dwelling-unit block falls at the foot of the first page: the block goes whole to the next
// page under its own titles, with no receiver heading over it, and every figure stands under its title.
TEST_F(PrintedResultTables, TheDwellingUnitBlockIsPrintedWholeUnderItsOwnTitles) {
    if (!PrintedPages::ToolsInstalled())
        GTEST_SKIP() << "pdftoppm or pdftotext is not installed";
    std::vector<FReceiver*> receivers = AddReceiversWithResults(70);
    SetResultsState(2);
    auto* table = OpenFor<FSoundResultsByReceiverTable>(nullptr);
    ASSERT_NE(table, nullptr);
    const std::string probe = runs / "probe.pdf";
    ASSERT_NO_FATAL_FAILURE(PrintTo(probe));
    const int onFirst = LastOnFirstPage(PrintedPages(probe));
    ASSERT_GT(onFirst, 10);
    ASSERT_LT(onFirst, 68);
    // As many receivers as leave two rows of the first page to the block.
    for (std::size_t k = std::size_t(onFirst - 2); k < receivers.size(); ++k) {
        receivers[k]->results.SetTarget(nullptr);
        ASSERT_EQ(receivers[k]->Store(3), PtOK);
    }
    doc->NotifyViews(vnSoundLevelsCalculated);
    const std::string pdf = runs / "levels.pdf";
    ASSERT_NO_FATAL_FAILURE(PrintTo(pdf));
    const PrintedPages pages(pdf);
    ASSERT_GE(pages.Count(), 2);
    int sums = 0;
    for (int page = 1; page <= pages.Count(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const auto lines = LinesOf(pages.Words(page));
        // The block's lines on the page: its three title lines, then the three summaries.
        int titles = -1;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& first = lines[i].front().text;
            if (first == "Dwelling") {
                titles = int(i);
                continue;
            }
            if (first != "All")
                continue;
            ++sums;
            ASSERT_GE(titles, 0) << "a summary without the block's titles above it";
            // The lines between: "Min Avg Max", "dB dB dB", then the summaries only.
            ASSERT_GE(int(i), titles + 3);
            const auto& minAvgMax = lines[std::size_t(titles + 1)];
            ASSERT_EQ(minAvgMax.size(), 3u);
            EXPECT_EQ(minAvgMax[0].text + minAvgMax[1].text + minAvgMax[2].text, "MinAvgMax");
            for (std::size_t k = std::size_t(titles + 3); k < i; ++k)
                EXPECT_EQ(lines[k].front().text, "All")
                    << "a line between the block's titles and its figures";
            // Each of the minimum, the average and the maximum under its own title.
            std::vector<PrintedWord> figures;
            for (const PrintedWord& w : lines[i])
                if (IsNumber(w.text))
                    figures.push_back(w);
            ASSERT_EQ(figures.size(), 4u);
            // A title starts its column, and the figures stand right in theirs: each between its title's
            // start and the next title's.
            for (std::size_t f = 1; f < 4; ++f) {
                const double x = figures[f].box.center().x();
                EXPECT_GT(x, minAvgMax[f - 1].box.left())
                    << figures[f].text << " under " << minAvgMax[f - 1].text;
                if (f < 3) {
                    EXPECT_LT(x, minAvgMax[f].box.left())
                        << figures[f].text << " under " << minAvgMax[f - 1].text;
                }
            }
        }
        if (titles >= 0) {
            EXPECT_NE(titles, int(lines.size()) - 2) << "the block's titles stand alone at the page's foot";
        }
    }
    EXPECT_EQ(sums, 3);
    Release(receivers);
}

// A receiver's rows of the diagnosis by vehicle type stay on one page, and every page's first row carries
// its receiver's name.
TEST_F(PrintedResultTables, EachReceiversDiagnosisStaysOnOnePageWithItsName) {
    if (!PrintedPages::ToolsInstalled())
        GTEST_SKIP() << "pdftoppm or pdftotext is not installed";
    std::vector<FReceiver*> receivers = AddReceiversWithResults(48);
    SetResultsState(2);
    ASSERT_NE(OpenFor<FSoundResultsByVehicleTable>(nullptr), nullptr);
    const std::string pdf = runs / "vehicles.pdf";
    ASSERT_NO_FATAL_FAILURE(PrintTo(pdf));
    const PrintedPages pages(pdf);
    ASSERT_GE(pages.Count(), 3);
    std::map<std::string, int> pageOf;
    for (int page = 1; page <= pages.Count(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const auto lines = LinesOf(pages.Words(page));
        // The body: below the last line of the headings' units, above the footer.
        std::size_t units = 0;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            for (const PrintedWord& w : lines[i])
                units = w.text == "dBA" ? i : units;
        ASSERT_GT(units, 0u);
        ASSERT_LT(units + 2, lines.size());
        EXPECT_EQ(lines[units + 1].front().text[0], 'R')
            << "the page's first row \"" << lines[units + 1].front().text << "\" carries no receiver's name";
        // Each receiver's five rows: its name line and the four vehicle types after it.
        std::string current;
        int rows = 0;
        for (std::size_t i = units + 1; i + 1 < lines.size(); ++i) {
            const std::string& first = lines[i].front().text;
            if (first[0] == 'R' && first.size() == 3) {
                EXPECT_TRUE(current.empty() || rows == 5) << current << " has " << rows << " rows here";
                current = first;
                rows = 1;
                pageOf[first] = page;
            } else {
                ++rows;
            }
        }
        EXPECT_EQ(rows, 5) << current << " has " << rows << " rows on the page";
    }
    EXPECT_EQ(pageOf.size(), receivers.size());
    Release(receivers);
}

// A calculation stopped after two of twenty receivers: the result tables say how many hold no results,
// until Calculate completes the run.
TEST_F(ResultTableTest, ATableOfAStoppedCalculationSaysHowManyReceiversHoldNoResults) {
    AddRoad();
    std::vector<FReceiver*> receivers;
    for (int k = 1; k <= 20; ++k)
        receivers.push_back(AddReceiverAt(("R" + std::to_string(k)).c_str(), float(k * 40 - 400), 80.0f));
    StoreResults(receivers[0], 1e7f, 1e6f);
    StoreResults(receivers[1], 1e7f, 1e6f);
    SetResultsState(1);
    const std::string said = " Calculation stopped: 18 of 20 receivers hold no results. Calculate Sound "
                             "Levels to complete them.";
    // The sheet row of the note, 0 for none.
    const auto note = [&](FTableView& t) {
        int found = 0;
        for (int i = t.HeadingRowCount(); i < t.Rows().Count(); ++i)
            if (RowCells(t, i)[0] == said)
                found = i + 1;
        return found;
    };
    auto* levels = OpenFor<FSoundResultsByReceiverTable>(nullptr);
    auto* vehicles = OpenFor<FSoundResultsByVehicleTable>(nullptr);
    auto* segments = OpenFor<FSoundResultsByBarrierTable>(nullptr);
    ASSERT_NE(levels, nullptr);
    ASSERT_NE(vehicles, nullptr);
    ASSERT_NE(segments, nullptr);
    // Under the two receivers' rows, above the dwelling-unit block.
    EXPECT_EQ(note(*levels), levels->HeadingRowCount() + 3);
    ASSERT_GT(levels->Rows().Count(), levels->HeadingRowCount() + 4);
    EXPECT_NE(dynamic_cast<FDwellingTitleLine*>(levels->Rows()[levels->HeadingRowCount() + 4]), nullptr);
    EXPECT_GT(note(*vehicles), 0);
    EXPECT_GT(note(*segments), 0);
    EXPECT_EQ(MissingResultsText(1, 1), "Calculation stopped: 1 of 1 receiver holds no results. Calculate "
                                        "Sound Levels to complete them.");

    ASSERT_NO_FATAL_FAILURE(Calculate());
    for (FTableView* t : {static_cast<FTableView*>(levels), static_cast<FTableView*>(vehicles),
                          static_cast<FTableView*>(segments)})
        EXPECT_EQ(note(*t), 0) << t->GetTableName();
    EXPECT_EQ(RowCells(*levels, levels->HeadingRowCount() + 19)[0], " R20");
    for (FReceiver* r : receivers)
        r->Release();
}
