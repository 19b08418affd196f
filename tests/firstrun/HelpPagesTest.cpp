// Every command of the menus, tool bar and accelerators, and every dialog and view, reaches a help page of
// its own by the context it asks the help engine for; every link of the pages leads to a page.
#include "FirstRunFixture.h"

#include "platform/gui/ResourceTables.h"

#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

void AddMenuIds(const std::vector<TMenuEntry>& entries, std::set<int>& ids) {
    for (const TMenuEntry& e : entries) {
        if (e.kind == TMenuEntry::Item)
            ids.insert(e.id);
        AddMenuIds(e.children, ids);
    }
}

std::set<int> CommandIds() {
    std::set<int> ids;
    AddMenuIds(ParseMenuTable(MenuResource(100)), ids);
    for (const TToolEntry& t : ParseToolBarTable(ToolBarResource()))
        if (t.kind != TToolEntry::Separator)
            ids.insert(t.id);
    for (const TAccelerator& a : ParseAcceleratorTable(AcceleratorResource(100)))
        ids.insert(a.id);
    return ids;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The help contexts the windows' sources ask for: every dialog's resource id (the IDD_ constants), the
// views' contexts, the pop-up topics of picks in the views and of the dialogs' steps, and every context
// number written into a help call.
std::map<int, std::string> WindowContexts() {
    std::map<int, std::string> contexts;
    const std::regex constant(R"((IDD_[A-Z0-9_]+) = (\d+))");
    const std::regex view(R"(int GetHelpContext\(\) override \{ return (\d+); \})");
    const std::regex pick(R"(BeginReferencePick\([^;]*?(\d{3,5})\))");
    // A context number written into a help call, or the pop-up of a dialog's step.
    const std::regex asked(R"(HELP_CONTEXT(?:POPUP)?,\s*(\d{2,5})\))");
    const std::regex popup(R"(PopupHelp\((\d{2,5})\))");
    for (const char* room : {"UI", "TABLES"})
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(QAR_SOURCE_DIR) / room)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".h" && ext != ".cpp")
                continue;
            const std::string text = Read(entry.path());
            const std::string where = entry.path().filename().string();
            for (std::sregex_iterator m(text.begin(), text.end(), constant), end; m != end; ++m)
                contexts[std::stoi((*m)[2])] = (*m)[1].str() + " in " + where;
            for (std::sregex_iterator m(text.begin(), text.end(), view), end; m != end; ++m)
                contexts[std::stoi((*m)[1])] = "the view of " + where;
            for (std::sregex_iterator m(text.begin(), text.end(), pick), end; m != end; ++m)
                contexts[std::stoi((*m)[1])] = "a pick in " + where;
            for (std::sregex_iterator m(text.begin(), text.end(), asked), end; m != end; ++m)
                contexts[std::stoi((*m)[1])] = "a help call in " + where;
            for (std::sregex_iterator m(text.begin(), text.end(), popup), end; m != end; ++m)
                contexts[std::stoi((*m)[1])] = "a pop-up in " + where;
        }
    // Dialogs built on a resource number without a constant of its own.
    contexts[26800] = "the Show/Hide dialog";
    contexts[19500] = "the contour levels dialog";
    return contexts;
}

} // namespace

TEST_F(FirstRunTest, EveryCommandChosenWithF1HeldShowsAPageOfItsOwn) {
    const std::set<int> ids = CommandIds();
    ASSERT_GT(ids.size(), 150u);
    QTest::keyPress(app->Frame(), Qt::Key_F1);
    help.calls.clear();
    std::string missing;
    for (int id : ids) {
        const std::size_t before = help.calls.size();
        app->Frame()->Router().Execute(id);
        ASSERT_EQ(help.calls.size(), before + 1) << id << " ran instead of showing its help";
        const RecordingHelpService::Call& call = help.calls.back();
        EXPECT_EQ(call.data, static_cast<unsigned long>(id));
        if (HelpPageFor(call.file, call.command, call.data) != "qar/" + std::to_string(id) + ".html")
            missing += " " + std::to_string(id);
    }
    QTest::keyRelease(app->Frame(), Qt::Key_F1);
    EXPECT_EQ(missing, "") << "commands without a help page (resources/help/qar/<id>.html)";
}

TEST_F(FirstRunTest, EveryDialogAndViewHasAPageForItsHelpContext) {
    const std::map<int, std::string> contexts = WindowContexts();
    ASSERT_GT(contexts.size(), 25u);
    std::string missing;
    for (const auto& [context, what] : contexts)
        if (HelpPageFor("qar.hlp", HELP_CONTEXT, static_cast<unsigned long>(context)) !=
            "qar/" + std::to_string(context) + ".html")
            missing += "\n  " + std::to_string(context) + " (" + what + ")";
    EXPECT_EQ(missing, "") << "help contexts without a page (resources/help/qar/<context>.html)";
}

// The commands that start a procedure with the mouse, and the registration dialogs, show a pop-up page of
// their own while the run asks for pop-up help (it does unless told otherwise).
TEST_F(FirstRunTest, EveryPopUpOfACommandOrDialogHasAPageOfItsOwn) {
    FPlanView* plan = PlanOf(OpenTheStartRuns());
    ASSERT_NE(plan, nullptr);
    PaintPlan(plan);
    help.calls.clear();
    for (int command : {261, 62, 144}) { // Parallel Barriers > New, View > New View > Skew Section, a pick
        Choose(command);
        QTest::keyClick(plan, Qt::Key_Escape);
    }
    for (int command : {145, 143}) { // Setup > Register Plan > Typed Coordinates, Match Line
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        Choose(command);
    }
    std::set<unsigned long> shown;
    std::string missing;
    for (const RecordingHelpService::Call& call : help.calls) {
        if (call.command != HELP_CONTEXTPOPUP)
            continue;
        shown.insert(call.data);
        if (HelpPageFor(call.file, call.command, call.data) != "qar/" + std::to_string(call.data) + ".html")
            missing += " " + std::to_string(call.data);
    }
    EXPECT_EQ(shown, (std::set<unsigned long>{183, 184, 185, 263, 304}));
    EXPECT_EQ(missing, "") << "pop-ups without a page of their own";
}

TEST_F(FirstRunTest, EveryPageIsCompiledInAndEveryLinkLeadsToAPage) {
    const std::regex link(R"re(href="([^"]+)")re");
    for (const char* folder : {"qar", "kolm"})
        for (const auto& entry :
             fs::directory_iterator(fs::path(QAR_SOURCE_DIR) / "resources/help" / folder)) {
            const std::string name = std::string(folder) + "/" + entry.path().filename().string();
            const std::string_view page = HelpResource(name);
            EXPECT_FALSE(page.empty()) << name << " is not compiled in";
            const std::string text(page);
            EXPECT_NE(text.find("<title>"), std::string::npos) << name;
            for (std::sregex_iterator m(text.begin(), text.end(), link), end; m != end; ++m)
                EXPECT_FALSE(HelpResource(std::string(folder) + "/" + (*m)[1].str()).empty())
                    << name << " links to " << (*m)[1];
        }
}
