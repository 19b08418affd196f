// The example's pages as File > Print gives them to a PDF file, each page read as a picture: every heading
// and every cell of its tables whole, the column headings on every page, the header's and the footer's
// fields apart, the plan's title block whole; and the same pages whichever fonts the machine has.
#include "FirstRunFixture.h"

#include "ChildProcess.h"
#include "ImageCompare.h"
#include "PrintedPages.h"

#include "NOBJECT/FPreferences.h"
#include "TABLES/FSpreadRow.h"
#include "TABLES/FTableView.h"
#include "UI/dialogs/FDesignPickers.h"
#include "UI/shell/FStartRuns.h"
#include "platform/gdi/ShippedFonts.h"
#include "platform/gui/TDialog.h"

#include <QDate>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// Texts compared as a reader reads them: a ligature the file sets is the letters it joins.
std::vector<std::string> WordsOf(const std::string& text) {
    std::vector<std::string> out;
    const QString normal = QString::fromStdString(text).normalized(QString::NormalizationForm_KC);
    for (const QString& w : normal.split(' ', Qt::SkipEmptyParts))
        out.push_back(w.toStdString());
    return out;
}
std::string Normal(const std::string& word) {
    return QString::fromStdString(word).normalized(QString::NormalizationForm_KC).toStdString();
}

// The words of the page's first (top) or last line, left to right.
std::vector<PrintedWord> EdgeLine(std::vector<PrintedWord> words, bool top) {
    std::vector<PrintedWord> line;
    if (words.empty())
        return line;
    const auto edge =
        std::min_element(words.begin(), words.end(), [&](const PrintedWord& a, const PrintedWord& b) {
            return top ? a.box.center().y() < b.box.center().y() : a.box.center().y() > b.box.center().y();
        });
    const double y = edge->box.center().y(), h = edge->box.height();
    for (const PrintedWord& w : words)
        if (std::abs(w.box.center().y() - y) < 0.4 * h)
            line.push_back(w);
    std::sort(line.begin(), line.end(),
              [](const PrintedWord& a, const PrintedWord& b) { return a.box.left() < b.box.left(); });
    return line;
}

std::string Joined(const std::vector<PrintedWord>& words, std::size_t from, std::size_t to) {
    std::string s;
    for (std::size_t i = from; i < to && i < words.size(); ++i)
        s += (s.empty() ? "" : " ") + Normal(words[i].text);
    return s;
}

// Takes the field's words from the line at at; a field shortened in its middle keeps its start and its
// end on each side of an ellipsis. False when the line does not hold the field there.
bool TakeField(const std::vector<PrintedWord>& line, std::size_t& at, const std::string& field,
               bool mayBeShortened, std::string& why) {
    std::string whole;
    for (const std::string& w : WordsOf(field))
        whole += (whole.empty() ? "" : " ") + w;
    for (std::size_t to = at + 1; to <= line.size(); ++to) {
        const std::string got = Joined(line, at, to);
        if (got == whole) {
            at = to;
            return true;
        }
        const std::string dots = "...";
        const std::size_t cut = got.find(dots);
        if (mayBeShortened && cut != std::string::npos && cut > 0 && cut + dots.size() < got.size()) {
            const std::string head = got.substr(0, cut), tail = got.substr(cut + dots.size());
            if (whole.rfind(head, 0) == 0 && whole.size() > head.size() + tail.size() &&
                whole.compare(whole.size() - tail.size(), tail.size(), tail) == 0) {
                at = to;
                return true;
            }
        }
    }
    why = "\"" + whole + "\" not found in \"" + Joined(line, at, line.size()) + "\"";
    return false;
}

// The fields of a header or footer line, in order and each apart from the next by at least a blank.
::testing::AssertionResult HoldsFields(const std::vector<PrintedWord>& line,
                                       const std::vector<std::pair<std::string, bool>>& fields) {
    std::size_t at = 0;
    double lastRight = -1e9;
    for (const auto& [field, shortened] : fields) {
        if (field.empty())
            continue;
        const std::size_t start = at;
        std::string why;
        if (!TakeField(line, at, field, shortened, why))
            return ::testing::AssertionFailure() << why;
        const double gap = line[start].box.left() - lastRight;
        if (gap < 0.25 * line[start].box.height())
            return ::testing::AssertionFailure() << "\"" << field << "\" runs into the field before it";
        lastRight = line[at - 1].box.right();
    }
    if (at != line.size())
        return ::testing::AssertionFailure()
               << "more on the line: \"" << Joined(line, at, line.size()) << "\"";
    return ::testing::AssertionSuccess();
}

// Each non-blank cell of the sheet's rows, with the rows of the column headings marked.
struct SheetCell {
    int row;
    std::vector<std::string> words;
};

std::vector<SheetCell> CellsOf(FTableView& table, int& titleFirst) {
    TSpreadSheet& sheet = table.Sheet();
    sheet.HoldRows(1, sheet.GetMaxRows());
    std::vector<SheetCell> cells;
    for (int r = 1; r <= sheet.GetMaxRows(); ++r)
        for (int c = 1; c <= sheet.GetMaxCols(); ++c)
            if (sheet.GetColumnWidth(c) > 0 && !sheet.isColumnHidden(c - 1)) {
                std::vector<std::string> words = WordsOf(sheet.GetCellText(c, r));
                if (!words.empty())
                    cells.push_back({r, words});
            }
    sheet.RefreshVirtual();
    titleFirst = 0;
    for (int i = 0; i < table.HeadingRowCount() && !titleFirst; ++i)
        if (dynamic_cast<FColumnTitleRow*>(table.Rows()[i]))
            titleFirst = i + 1;
    return cells;
}

std::string FaultList(const std::vector<std::string>& faults) {
    std::string s;
    for (std::size_t i = 0; i < faults.size() && i < 12; ++i)
        s += "\n  " + faults[i];
    return s;
}

// The example's pages, each printed to its own file; the tables by the names the program gives them.
struct Printed {
    std::string file;
    std::string table; // empty for the plan
};
const std::vector<Printed> kPrinted = {{"plan.pdf", ""},
                                       {"barrier-descriptions.pdf", "Barrier Descriptions Table"},
                                       {"sound-levels.pdf", "Sound Levels"},
                                       {"vehicle-diagnosis.pdf", "Diagnosis by Vehicle Type"},
                                       {"barriers.pdf", "Barrier Input Table"}};

// A folder name of the run's path long enough that the footer must shorten the path.
const std::string kLongFolder =
    "runs-of-the-highway-on-ramp-and-neighbourhood-noise-study-kept-for-the-analysts-of-"
    "the-county-and-of-the-state-highway-agency";

} // namespace

class PrintedPagesTest : public FirstRunTest {
protected:
    // File > Print of the active window, the print dialog answered with its proposal.
    void PrintActiveTo(const std::string& pdf) {
        app->GetPrinter().SetOutputFile(pdf);
        WithModal<QPrintDialog>(24337, [](QPrintDialog& dialog) { dialog.accept(); });
        ASSERT_GT(app->GetPrinter().PagesPrinted(), 0) << pdf;
    }
    FTableView* Table(const std::string& name) {
        for (TView* v : app->CurrentRun()->GetViews())
            if (auto* t = dynamic_cast<FTableView*>(v); t && name == t->GetTableName())
                return t;
        return nullptr;
    }
    // The example copied to runPath and calculated; its plan, then the Barrier Descriptions of its design
    // (Barrier Analysis > Open), Sound Levels, Diagnosis by Vehicle Type and Barriers printed into folder.
    void PrintTheExample(const std::string& folder, const std::string& runPath) {
        FStartRuns start;
        start.example = ExampleRunDir();
        start.exampleCopy = runPath;
        ASSERT_EQ(OpenStartRuns(*app->GetDocManager(), start), 1);
        FPlanView* plan = PlanOf(app->CurrentRun());
        ASSERT_NE(plan, nullptr);
        PaintPlan(plan);
        ASSERT_NO_FATAL_FAILURE(PrintActiveTo(folder + "/plan.pdf"));
        Choose(137);
        ASSERT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().caption + ": " + boxes.Last().text
                                                       : "");
        // The input check's report came up over it: the plan is clicked.
        app->Frame()->GetClientWindow()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow*>(plan->parentWidget()));
        // Barrier Analysis > Open...
        WithModal<TDialog>(227, [](TDialog& d) {
            d.ControlAs<QLineEdit>(IDC_DESIGN_NAME)->setText("Wall Heights");
            QTest::mouseClick(d.ControlAs<QPushButton>(IDOK), Qt::LeftButton);
        });
        for (const Printed& p : kPrinted) {
            if (p.table.empty())
                continue;
            const int command = p.table == "Barrier Descriptions Table" ? 134
                                : p.table == "Sound Levels"             ? 131
                                : p.table == "Barrier Input Table"      ? 156
                                                                        : 275;
            Choose(command);
            QApplication::processEvents();
            ASSERT_NE(Table(p.table), nullptr) << p.table;
            ASSERT_NO_FATAL_FAILURE(PrintActiveTo(folder + "/" + p.file));
        }
    }
};

TEST_F(PrintedPagesTest, TheExamplesTablesPrintWithEveryTextWholeAndTheirHeadingsOnEveryPage) {
    if (!PrintedPages::ToolsInstalled())
        GTEST_SKIP() << "pdftoppm or pdftotext is not installed";
    // A run in a folder of a long name: its path fills more than the footer's left part.
    const std::string runPath = runs / (kLongFolder + "/example-site");
    fs::create_directories(fs::path(runPath).parent_path());
    ASSERT_NO_FATAL_FAILURE(PrintTheExample(runs.path(), runPath));
    FPreferences* preferences = app->CurrentRun()->GetPreferences();
    ASSERT_NE(preferences, nullptr);
    const std::string project = preferences->projectContract.str();
    preferences->Release();
    bool shortened = false;
    for (const Printed& p : kPrinted) {
        if (p.table.empty())
            continue;
        SCOPED_TRACE(p.table);
        FTableView* table = Table(p.table);
        ASSERT_NE(table, nullptr);
        const PrintedPages pages(runs / p.file);
        ASSERT_TRUE(pages.Ok());
        int titleFirst = 0;
        const std::vector<SheetCell> cells = CellsOf(*table, titleFirst);
        ASSERT_GT(titleFirst, 0);
        std::multiset<std::string> printed;
        for (int page = 1; page <= pages.Count(); ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            // Every word whole, clear of the lines and of the other words.
            const std::vector<std::string> faults = pages.Faults(page);
            EXPECT_TRUE(faults.empty()) << FaultList(faults);
            // The header: the table's title on the left, the project on the right; the footer: the run's
            // path (shortened in its middle when it must be), the page number, the date.
            const std::vector<PrintedWord> words = pages.Words(page);
            const std::vector<PrintedWord> header = EdgeLine(words, true), footer = EdgeLine(words, false);
            EXPECT_TRUE(
                HoldsFields(header, {{table->GetHeadingPrefix() + " " + table->GetHeadingTitle(), false},
                                     {project, false}}));
            EXPECT_TRUE(HoldsFields(
                footer, {{runPath, true}, {std::to_string(page), false}, {TableDateText(), false}}));
            shortened = shortened || Joined(footer, 0, footer.size()).find("...") != std::string::npos;
            // The last row stands above the footer; the column headings are on the page.
            std::multiset<std::string> body;
            for (const PrintedWord& w : words) {
                if (w.box.center().y() > header.front().box.bottom() &&
                    w.box.center().y() < footer.front().box.top()) {
                    body.insert(Normal(w.text));
                    printed.insert(Normal(w.text));
                    EXPECT_LT(w.box.bottom(), footer.front().box.top()) << w.text;
                }
            }
            for (const SheetCell& c : cells) {
                if (c.row < titleFirst || c.row > table->HeadingRowCount())
                    continue;
                for (const std::string& w : c.words)
                    EXPECT_TRUE(body.count(w)) << "the column heading \"" << w << "\" is not on the page";
            }
        }
        // Every word of every cell is printed.
        for (const SheetCell& c : cells)
            for (const std::string& w : c.words)
                EXPECT_TRUE(printed.count(w)) << "row " << c.row << ": \"" << w << "\" is not printed";
    }
    EXPECT_TRUE(shortened) << "the long path is shortened in the footer";
}

TEST_F(PrintedPagesTest, TheExamplesPlanPrintsEveryLineOfItsTitleBlockWhole) {
    if (!PrintedPages::ToolsInstalled())
        GTEST_SKIP() << "pdftoppm or pdftotext is not installed";
    ASSERT_NO_FATAL_FAILURE(PrintTheExample(runs.path(), runs / "example-site"));
    FVEPDocument* run = app->CurrentRun();
    FPreferences* p = run->GetPreferences();
    ASSERT_NE(p, nullptr);
    const QDate today = QDate::currentDate();
    const std::string date =
        std::to_string(today.day()) + " " +
        QLocale(QLocale::English).monthName(today.month(), QLocale::ShortFormat).toStdString() + " " +
        std::to_string(today.year());
    // The lines of the block as the run holds them, and the legend of a plan.
    const std::vector<std::string> lines = {p->runTitle.str(),
                                            "Sheet 1 of 1",
                                            date,
                                            p->organization.str(),
                                            "Plan View",
                                            "Project/Contract No. " + p->projectContract.str(),
                                            "Run name: " + run->GetTitle(),
                                            "QAR 1.0b",
                                            "Analysis By: " + p->analysisBy.str(),
                                            "Roadway:",
                                            "Receiver:",
                                            "Barrier:",
                                            "Building Row:",
                                            "Terrain Line:",
                                            "Ground Zone:",
                                            "Tree Zone:",
                                            "dashed polygon",
                                            "Contour Zone:",
                                            "Parallel Barrier:",
                                            "Skew Section:"};
    p->Release();
    const PrintedPages pages(runs / "plan.pdf");
    ASSERT_TRUE(pages.Ok());
    const int last = pages.Count();
    std::vector<PrintedWord> words = pages.Words(last);
    std::sort(words.begin(), words.end(), [](const PrintedWord& a, const PrintedWord& b) {
        return std::abs(a.box.center().y() - b.box.center().y()) < 0.4 * a.box.height()
                   ? a.box.left() < b.box.left()
                   : a.box.center().y() < b.box.center().y();
    });
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const std::vector<std::string> want = WordsOf(line);
        // The line's words one after the other on one printed line.
        bool found = false;
        for (std::size_t i = 0; i + want.size() <= words.size() && !found; ++i) {
            bool match = true;
            for (std::size_t k = 0; k < want.size() && match; ++k)
                match = Normal(words[i + k].text) == want[k] &&
                        std::abs(words[i + k].box.center().y() - words[i].box.center().y()) <
                            0.4 * words[i].box.height();
            if (!match)
                continue;
            found = true;
            for (std::size_t k = 0; k < want.size(); ++k) {
                const PrintedWord& w = words[i + k];
                EXPECT_TRUE(pages.Whole(w)) << "\"" << w.text << "\" is cut";
                EXPECT_FALSE(pages.Crossed(w)) << "a line of the block runs through \"" << w.text << "\"";
                for (const PrintedWord& other : words)
                    if (&other != &w && PrintedPages::Overlap(w, other))
                        ADD_FAILURE() << "\"" << w.text << "\" is printed over \"" << other.text << "\"";
            }
        }
        EXPECT_TRUE(found) << "not printed on the last sheet";
    }
}

// Prints the example's pages for the test below, in a process of its own that has no fonts but the
// program's: run only when that test starts it.
TEST_F(PrintedPagesTest, PrintsTheExampleForAProcessThatComparesThem) {
    const char* folder = std::getenv("QAR_PRINTED_PAGES_TO");
    const char* runPath = std::getenv("QAR_PRINTED_PAGES_RUN");
    if (!folder || !runPath)
        GTEST_SKIP() << "started by ThePagesDoNotDependOnTheFontsTheMachineHas";
    ASSERT_NO_FATAL_FAILURE(PrintTheExample(folder, runPath));
    // The families this process knows, each by the face it resolves to.
    std::ofstream families(std::string(folder) + "/families.txt");
    for (const QString& f : QFontDatabase::families())
        families << QFontInfo(QFont(f)).family().toStdString() << "\n";
}

namespace {

// A font of the machine that is not one of the program's, for a machine whose font of the program's
// family name is another face; empty when it has none.
std::string AnotherFace() {
    QProcess list;
    list.start("fc-list", {"--format", "%{file}\\n", ":lang=en:fontformat=TrueType:weight=80:slant=0"});
    if (!list.waitForFinished(30000) || list.exitCode() != 0)
        return {};
    QStringList files = QString::fromLocal8Bit(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    files.removeIf([](const QString& f) { return f.contains("dejavu", Qt::CaseInsensitive); });
    files.sort();
    // A sans-serif face when there is one, so that the letters are there and only their shapes differ.
    for (const QString& f : files)
        if (QFileInfo(f).fileName().contains("Sans"))
            return f.toStdString();
    return files.isEmpty() ? std::string() : files.front().toStdString();
}

} // namespace

TEST_F(PrintedPagesTest, ThePagesDoNotDependOnTheFontsTheMachineHas) {
    if (!PrintedPages::ToolsInstalled())
        GTEST_SKIP() << "pdftoppm or pdftotext is not installed";
    const std::string runPath = runs / "example-site";
    // The same pages printed by a second start of this program with other fonts on the machine, through
    // a font configuration of its own.
    const auto printElsewhere = [&](const std::string& name, const std::string& fonts) {
        const std::string folder = runs / name, config = runs / (name + ".conf");
        fs::create_directories(folder);
        std::ofstream(config) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                 "<fontconfig><cachedir>"
                              << runs / (name + "-font-cache") << "</cachedir>" << fonts << "</fontconfig>\n";
        fs::remove_all(runPath);
        ChildProcess other(
            {"/proc/self/exe", "--gtest_filter=PrintedPagesTest.PrintsTheExampleForAProcessThatComparesThem"},
            {"FONTCONFIG_FILE=" + config, "QAR_PRINTED_PAGES_TO=" + folder,
             "QAR_PRINTED_PAGES_RUN=" + runPath});
        ASSERT_TRUE(other.Started());
        other.CloseInput();
        ASSERT_EQ(other.Wait(std::chrono::seconds(120)), 0) << name;
    };
    std::vector<std::string> elsewhere;
    // A machine with no fonts: a configuration that names no folder of fonts.
    ASSERT_NO_FATAL_FAILURE(printElsewhere("bare", ""));
    elsewhere.push_back("bare");
    // A machine whose font of the program's family name is another face: a face of this machine named so.
    if (const std::string face = AnotherFace(); !face.empty()) {
        const fs::path folder = runs / "other-face-fonts";
        fs::create_directories(folder);
        fs::copy_file(face, folder / fs::path(face).filename());
        ASSERT_NO_FATAL_FAILURE(printElsewhere(
            "other-face", "<dir>" + folder.string() +
                              "</dir><match target=\"scan\"><edit name=\"family\" mode=\"assign_replace\">"
                              "<string>" +
                              ShippedFontFamily("").toStdString() + "</string></edit></match>"));
        elsewhere.push_back("other-face");
    } else {
        std::cout << "[ NOTE     ] this machine has no font of its own to name as the program's\n";
    }

    // The first process had the program's own fonts alone; this one has the machine's as well.
    std::ifstream list(runs / "bare/families.txt");
    std::set<std::string> theirs;
    for (std::string f; std::getline(list, f);)
        theirs.insert(f);
    const QStringList shipped = ShippedFontFamilies();
    EXPECT_FALSE(theirs.empty());
    for (const std::string& f : theirs)
        EXPECT_TRUE(shipped.contains(QString::fromStdString(f))) << f << " is not one of the program's fonts";
    if (QFontDatabase::families().size() <= qsizetype(theirs.size()))
        std::cout
            << "[ NOTE     ] this machine has no fonts of its own: both prints had the program's alone\n";

    // From a fresh copy at the same place, as those processes had it: a calculation is kept in its copy.
    fs::remove_all(runPath);
    ASSERT_NO_FATAL_FAILURE(PrintTheExample(runs.path(), runPath));
    for (const std::string& other : elsewhere)
        for (const Printed& p : kPrinted) {
            SCOPED_TRACE(other + "/" + p.file);
            const PrintedPages mine(runs / p.file), theirPages(runs / (other + "/" + p.file));
            ASSERT_TRUE(mine.Ok());
            ASSERT_EQ(mine.Count(), theirPages.Count());
            for (int page = 1; page <= mine.Count(); ++page) {
                const std::string name = fs::path(p.file).stem().string() + "-" + std::to_string(page);
                QImage difference;
                const int differ = DifferingPixels(mine.Page(page), theirPages.Page(page), 24, &difference);
                if (differ > 0) {
                    mine.Page(page).save(QString::fromStdString(name + "-here.png"));
                    theirPages.Page(page).save(QString::fromStdString(name + "-" + other + ".png"));
                    difference.save(QString::fromStdString(name + "-" + other + "-difference.png"));
                }
                EXPECT_EQ(differ, 0) << "page " << page << " differs; see " << name << "-" << other
                                     << "-difference.png";
            }
        }
}
