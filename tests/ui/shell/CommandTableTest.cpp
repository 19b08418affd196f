// The main menu as built, and the application's enablers in every state of a run.
#include "ShellRunFixture.h"

#include "CALCSND/CALCSND.h"

#include <QMenu>
#include <QMenuBar>

#include <map>
#include <sstream>

namespace {

// Menu 100: "> " a popup, then its items indented; an item is its id and text ("\t" before a shortcut),
// "[grayed]" when it starts greyed; "-" a separator.
constexpr const char* kMenu100 = R"(> &File
  24331 &New
  24332 &Open...
  24333 &Save
  24334 Save &As
  24339 &Close
  -
  > &Import
    52 Import &Borelux-2.0 Input Files
    51 Import &DXF File
  -
  24340 Print Pre&view... [grayed]
  24337 &Print... [grayed]
  24338 P&rint Setup... [grayed]
  297 S&et Print Scale... [grayed]
  -
  53 C&leanup Run...
  -
  24310 E&xit\tAlt+F4
> &Edit
  24321 &Undo\tAlt+BkSp [grayed]
  -
  24322 Cu&t\tShift+Del [grayed]
  24323 &Copy\tCtrl+Ins [grayed]
  24324 &Paste\tShift+Ins [grayed]
  -
  > &Select
    189 &Everything [grayed]
    -
    190 All &Inside Rectangle [grayed]
    191 All &Outside Rectangle [grayed]
    > All of One &Type
      192 All &Roadways [grayed]
      193 All Recei&vers [grayed]
      194 All &Barriers [grayed]
      195 All B&uilding Rows [grayed]
      196 All Terrain &Lines [grayed]
      197 All &Ground Zones [grayed]
      198 All &Tree Zones [grayed]
      290 All &Contour Zones [grayed]
      216 All &DXF Objects [grayed]
  > &Deselect
    200 &Everything [grayed]
    > All of One &Type
      202 All &Roadways [grayed]
      203 All Recei&vers [grayed]
      204 All &Barriers [grayed]
      205 All B&uilding Rows [grayed]
      206 All Terrain &Lines [grayed]
      207 All &Ground Zones [grayed]
      208 All &Tree Zones [grayed]
      289 All &Contour Zones [grayed]
      217 All &DXF Objects [grayed]
  -
  209 &Add Point within Segment [grayed]
  210 Su&bdivide Segment... [grayed]
  211 Co&mbine Two Objects... [grayed]
  296 Di&vide an Object in Two [grayed]
  298 Reverse Direction [grayed]
  -
  24325 Delete Entire &Object(s) [grayed]
  294 Delete Sta&rt Point [grayed]
  295 Delete E&nd Point [grayed]
  -
  153 &Insert Row
  293 Append Ro&w
  152 De&lete Row
  164 Collapse/&Expand Spread Sheet Columns
> &View
  > &New View
    60 &Plan
    -
    59 &Roadway Profile
    62 &Skew Section
    -
    58 P&erspective
  -
  119 &Show/Hide
  -
  54 Zoom &In
  55 Zoom &Out
  57 &Center View by Item
  > &Pan
    241 Pan &Left
    239 Pan &Right
    240 Pan &Up
    238 Pan &Down
  > &Rotate
    245 &Clockwise
    243 Coun&ter-clockwise
    244 &Up 
    242 &Down 
  -
  214 Fu&ll View [grayed]
  268 Re&draw View [grayed]
  312 R&ecalculate Full View [grayed]
  -
  24343 Move Tool &Bar
> &Setup
  172 &Run Identification
  150 &General
  149 &Defaults for Objects
  -
  > Register &Plan
    145 &Typed Coordinates [grayed]
    144 &Data Already Entered [grayed]
    143 &Match Line [grayed]
  > Register DXF &Background
    142 &Typed Coordinates [grayed]
  > Register Pro&file
    138 &Data Already Entered [grayed]
> &Input
  77 &User-defined Vehicles
  -
  65 &Roadways [grayed]
  66 Re&ceivers [grayed]
  67 &Barriers [grayed]
  68 Buil&ding Rows [grayed]
  69 Terrain &Lines [grayed]
  70 Ground &Zones [grayed]
  71 Tr&ee Zones [grayed]
  72 Co&ntour Zones [grayed]
  -
  299 Set Default &Object [grayed]
  -
  288 &Important Reflections
  287 &Structure Barriers
  300 &Adjustment Factors
  -
  74 In&put Check [grayed]
  -
  218 Find D&XF Path
  > Con&vert DXF Segments to
    221 &Roadway
    219 &Barrier
    222 B&uilding Row
    223 Terrain &Line
    224 &Ground Zone
    225 &Tree Zone
    220 Re&ceiver
  -
  286 Re-nu&mber QAR points
> &Calculate
  137 &Sound Levels
> &Barrier Analysis
  226 &New
  227 &Open...
  228 &Remember
  229 Remember &As...
  230 &Delete...
  -
  246 Ne&xt Segment
  247 Pre&vious Segment
  248 Perturb &Up
  249 Perturb Do&wn
  -
  187 &Line of Sight
> &Parallel Barriers
  261 &New
  260 &Open...
  259 &Remember
  258 Remember &As...
  257 &Delete...
  -
  255 Road&ways
  254 Cross &Section
  253 Analysis &Locations
  -
  252 &Calculate
> Co&ntours
  101 &Define Contour Levels...
  -
  234 Calculate Sound Le&vel Contour...
  235 Calculate &Noise Reduction Contour...
  236 Calculate Level Di&ff. Contour...
  109 &Recalculate Contours from Grid File...
  -
  110 Load &Grid File...
  115 S&ave Grid File...
  111 D&elete Grid File...
  -
  232 &Load Contour Set...
  266 &Save Contour Set...
  233 Dele&te Contour Set...
> &Tables
  > Sound-level &Input
    76 &Roadways
    276 Traffic for &QAR Vehicles
    277 Traffic for &User-defined Vehicles
    154 Re&ceivers
    156 &Barriers
    157 Buil&ding Rows
    158 Terrain &Lines
    159 Ground &Zone
    160 Tr&ee Zones
    285 Co&ntour Zones
    -
    155 Receiver &Adjustment Factors
    270 &Structure Barriers
    271 Barrier Noise Reduction Coe&fficients
  > Sound-level &Results
    131 &Sound Levels
    274 Diagnosis by &Barrier Segment
    275 Diagnosis by &Vehicle Type
  134 Barrier &Descriptions [grayed]
  128 Barrier &Segment Descriptions [grayed]
  > &Parallel Barriers
    282 &Roadways for QAR Vehicles
    306 Roadways for &User-defined Vehicles
    272 &Cross Section
    273 &Analysis Locations
  -
  292 &Hide Rows
  291 Show &All Rows
  -
  127 E&xport
> &Window
  24361 &Cascade [grayed]
  24362 &Tile Vertical [grayed]
  24363 Tile &Horizontal [grayed]
  24364 Arrange &Icons [grayed]
  24365 C&lose All [grayed]
> &Help
  24381 &Contents
  24384 &Menu Items
  24385 &Keyboard Shortcuts
  24388 KOLM &Policy
  -
  24382 &Using help
  24383 &Introducing QAR
  24389 &About QAR)";

// The expected menu is a raw string, so its shortcut mark is the two characters backslash and t. A
// real tab in an item's text is spelled the same way here, or the two could never compare equal:
// "E&xit", a tab and "Alt+F4" become E&xit\tAlt+F4. Other characters pass through unchanged.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\t' ? std::string("\\t") : std::string(1, c);
    return out;
}

// The table as the frame holds it, with the greyed flags.
void DumpTable(const std::vector<TMenuEntry>& entries, int depth, std::ostringstream& out) {
    // Entries are written in table order, so a moved item fails the comparison as surely as a
    // missing one.
    for (const TMenuEntry& e : entries) {
        // Two spaces a level, starting from none. "All &Roadways" sits under Edit, Select and All
        // of One Type, so it is written at depth 3 behind six spaces.
        out << std::string(2 * depth, ' ');
        if (e.kind == TMenuEntry::Popup) {
            out << "> " << e.text << '\n';
            // The children follow their popup's title line directly, one level deeper, which is
            // the nesting the expected text shows.
            DumpTable(e.children, depth + 1, out);
        } else if (e.kind == TMenuEntry::Separator) {
            out << "-\n";
        } else {
            // The greyed mark comes last on the line, after the shortcut, and is written for items
            // alone; a popup's own flag would not show in the dump.
            out << e.id << ' ' << Escaped(e.text) << (e.grayed ? " [grayed]" : "") << '\n';
        }
    }
}

// The menus as built: every item is its command's action.
void DumpMenu(const QList<QAction*>& actions, int depth, std::ostringstream& out) {
    // Writes the same layout as DumpTable, so that both dumps can be held against one expected
    // text. No greyed mark is written, because here an action's enabled state changes with the
    // enablers and is tested separately.
    for (QAction* a : actions) {
        out << std::string(2 * depth, ' ');
        // The submenu is asked for first: an action that opens one is written by its title, and
        // its items by the recursive call, instead of as a command with an id.
        if (a->menu()) {
            out << "> " << a->menu()->title().toStdString() << '\n';
            DumpMenu(a->menu()->actions(), depth + 1, out);
        } else if (a->isSeparator()) {
            out << "-\n";
        } else {
            // The command id is read from the action's data. An action without a number there
            // would be written as 0 and fail the comparison.
            out << a->data().toInt() << ' ' << Escaped(a->text().toStdString()) << '\n';
        }
    }
}

// Turns the expected table text into the expected text of the built menus, which carries no marks.
// The text is taken by value, so the caller's string is untouched.
std::string WithoutGrayed(std::string text) {
    // The mark is nine characters long with its leading space, so "24321 &Undo\tAlt+BkSp [grayed]"
    // loses its tail and keeps no trailing blank. If the mark's spelling changes, the search text
    // here, the count of 9 and DumpTable must change together.
    for (std::size_t at; (at = text.find(" [grayed]")) != std::string::npos;)
        text.erase(at, 9);
    return text;
}

// Appends to the caller's vector in menu order, walking into popups at any depth. Only items are
// collected; a popup's own flag is passed over, as in DumpTable.
void CollectGrayed(const std::vector<TMenuEntry>& entries, std::vector<int>& ids) {
    for (const TMenuEntry& e : entries) {
        if (e.kind == TMenuEntry::Item && e.grayed)
            ids.push_back(e.id);
        CollectGrayed(e.children, ids);
    }
}

} // namespace

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class CommandTableTest : public ShellRunTest {};

TEST_F(CommandTableTest, MenuHundredIsBuiltExactlyWithItsGreyedItems) {
    std::ostringstream table, built;
    DumpTable(app->Frame()->MenuTable(), 0, table);
    DumpMenu(app->Frame()->menuBar()->actions(), 0, built);
    // The raw string ends without a line break while the dump ends each line with one, hence the
    // added "\n".
    EXPECT_EQ(table.str(), std::string(kMenu100) + "\n");
    // The built menus are compared separately from the table, so a fault in building them shows
    // even when the table itself is right.
    EXPECT_EQ(built.str(), WithoutGrayed(std::string(kMenu100) + "\n"));
    // With no run, every item the table greys is grey in the menus.
    std::vector<int> grayed;
    CollectGrayed(app->Frame()->MenuTable(), grayed);
    // Guards the loop below: were the flags lost from the table, the list would be empty and the
    // loop would pass without testing anything. The number has to be changed along with the marks
    // in the expected text.
    EXPECT_EQ(grayed.size(), 63u);
    // The enablers are run before the actions are read, so the loop sees what they answer with no
    // run open and not just the state the menus were built in.
    Actions().UpdateAll();
    for (int id : grayed)
        EXPECT_FALSE(Actions().Find(id)->isEnabled()) << id;
}

namespace {
// The popups of the built menus whose items share an Alt+letter, one a line: a letter two items of one
// menu have reaches neither of them from the keyboard.
void SharedLetters(const QList<QAction*>& actions, const std::string& path, std::string& out) {
    // A new map for each menu: the same letter may be used again in another menu or in a submenu,
    // since only items shown together compete for it.
    std::map<QChar, QString> seen;
    for (QAction* a : actions) {
        if (a->isSeparator())
            continue;
        // A popup competes for letters with the plain items beside it, so its title is examined in
        // the same way as their text.
        const QString text = a->menu() ? a->menu()->title() : a->text();
        // Stopping one short of the end keeps text[i + 1] in range and passes over an ampersand
        // that ends the text. An item without an ampersand, such as "Reverse Direction", claims no
        // letter.
        for (int i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != '&')
                continue;
            // Case is folded because the keyboard does not tell the letters apart: "&Save" and
            // "Clo&se" in one menu would both claim s.
            const QChar letter = text[i + 1].toLower();
            if (auto it = seen.find(letter); it != seen.end())
                out += path + ": \"" + it->second.toStdString() + "\" and \"" + text.toStdString() + "\"\n";
            // The later item replaces the earlier one, so with three items on one letter the third
            // is reported against the second, giving two lines in all.
            seen[letter] = text;
            // Only the first marked letter of an item counts.
            break;
        }
        if (a->menu())
            SharedLetters(a->menu()->actions(), path + " > " + a->menu()->title().toStdString(), out);
    }
}
} // namespace

TEST_F(CommandTableTest, NoTwoItemsOfAMenuShareTheirLetter) {
    std::string shared;
    SharedLetters(app->Frame()->menuBar()->actions(), "menu bar", shared);
    // Comparing with an empty string, not testing for emptiness alone, makes a failure print each
    // clashing pair with its menu path.
    EXPECT_EQ(shared, "");
}

namespace {
// What a command's enabling depends on. The first three each match a flag of State below; Always
// needs none. A new rule needs a flag there and a branch in the matrix test, whose last branch
// takes whatever is left as ResultsExist.
enum Rule { RunOpen, CalculationAllowed, ResultsExist, Always };
// The application's commands and their rules.
const std::map<int, Rule> kRules = {{65, RunOpen},
                                    {66, RunOpen},
                                    {67, RunOpen},
                                    {68, RunOpen},
                                    {69, RunOpen},
                                    {70, RunOpen},
                                    {71, RunOpen},
                                    {72, RunOpen},
                                    {77, RunOpen},
                                    {64, RunOpen},
                                    {60, RunOpen},
                                    {58, RunOpen},
                                    {150, RunOpen},
                                    {172, RunOpen},
                                    {149, RunOpen},
                                    {101, RunOpen},
                                    {76, RunOpen},
                                    {276, RunOpen},
                                    {277, RunOpen},
                                    {154, RunOpen},
                                    {156, RunOpen},
                                    {157, RunOpen},
                                    {158, RunOpen},
                                    {159, RunOpen},
                                    {160, RunOpen},
                                    {285, RunOpen},
                                    {155, RunOpen},
                                    {270, RunOpen},
                                    {271, RunOpen},
                                    {134, RunOpen},
                                    {128, RunOpen},
                                    {262, RunOpen},
                                    {24334, RunOpen},
                                    {24339, RunOpen},
                                    {137, CalculationAllowed},
                                    {131, ResultsExist},
                                    {274, ResultsExist},
                                    {275, ResultsExist},
                                    {24343, Always},
                                    {24381, Always},
                                    {24384, Always},
                                    {24385, Always},
                                    {24388, Always},
                                    {24382, Always},
                                    {24383, Always},
                                    {24389, Always},
                                    {309, Always},
                                    {310, Always},
                                    {311, Always},
                                    {24310, Always},
                                    {24331, Always},
                                    {24332, Always}};

// One situation of the program and the answers expected in it; the name only labels failures.
struct State {
    const char* name;
    // The flags are given separately since none follows from another: an empty run allows no
    // calculation, and a running calculation stops a second one while the run stays open.
    bool run, calculation, results;
};
} // namespace

// Takes one application through the life of a run, from none open to closed again, and holds the
// whole rule table against each stage. The stages build on one another, so their order matters.
TEST_F(CommandTableTest, EnablerMatrixFollowsTheRunAndItsResults) {
    const auto check = [&](const State& s) {
        // The program's state has changed since the last check, and the loops below read the
        // actions' stored state, so it is refreshed first.
        Actions().UpdateAll();
        for (auto [id, rule] : kRules) {
            const bool want = rule == Always               ? true
                              : rule == RunOpen            ? s.run
                              : rule == CalculationAllowed ? s.calculation
                                                           : s.results;
            // 64 and the help button 262 have no menu item: the router's answer is what the senders see.
            const bool got = Actions().Find(id) ? Enabled(id) : Router().QueryEnable(id).enabled;
            // An expectation that does not stop the test, so one failing state lists all its wrong
            // commands together.
            EXPECT_EQ(got, want) << s.name << ": command " << id;
        }
        // Commands of the views stay grey while no view handles them.
        for (int id : {189, 54, 119, 226, 252, 234, 127, 24321, 24340})
            EXPECT_FALSE(Actions().Find(id)->isEnabled()) << s.name << ": command " << id;
    };
    check({"no run", false, false, false});
    FVEPDocument* run = NewRun("site");
    ASSERT_NE(run, nullptr);
    // Having a run is not enough to calculate: with no receiver or roadway in it, command 137
    // stays grey while the RunOpen commands come on.
    check({"empty run", true, false, false});
    // A fatal failure inside a helper ends only the helper; the wrapper ends this test too, so
    // later checks do not run on a half-filled run.
    ASSERT_NO_FATAL_FAILURE(AddReceiverAndRoadway(*run));
    check({"run with a receiver and a roadway", true, true, false});
    {
        // The guard marks a calculation as running for this block only. Its release at the closing
        // brace matters, because the next checks expect calculation to be allowed again.
        FCalculationBusy busy;
        ASSERT_TRUE(busy.Acquired());
        check({"calculation running", true, false, false});
    }
    // Results count as present for any state but 0, so 1 and 2 both enable commands 131, 274 and
    // 275. Calculating stays allowed in all three.
    for (int16 state : {0, 1, 2}) {
        ASSERT_NO_FATAL_FAILURE(SetPreferences(*run, state, 0));
        check({state == 0   ? "results state 0"
               : state == 1 ? "results state 1"
                            : "results state 2",
               true, true, state != 0});
    }
    // Save follows the run's changes.
    EXPECT_FALSE(Enabled(24333));
    // Save has no place in the rule table because it depends on the run's unsaved changes, which
    // State does not describe. It is tested both ways, so an enabler stuck on or off is caught.
    run->SetDirty(true);
    EXPECT_TRUE(Enabled(24333));
    // This also leaves the run with no unsaved changes when it is closed on the next line.
    run->SetDirty(false);
    Choose(24339); // File > Close
    EXPECT_EQ(app->CurrentRun(), nullptr);
    // The run was closed with results state 2, so this shows that the result commands do not keep
    // an answer from a run that has gone. The expectations are those of the very first check.
    check({"run closed", false, false, false});
}

TEST_F(CommandTableTest, PreferencesThatCannotBeReadAreReportedOnceNotOnEveryRefresh) {
    FVEPDocument* run = NewRun("site");
    ASSERT_NE(run, nullptr);
    // The document stays open and current while its database is closed, so the enablers still find
    // a run but fail when they read its preferences.
    ASSERT_EQ(run->GetDatabase()->CloseDatabase(), PtOK); // the run's database goes away under it
    // Forgets any boxes recorded so far, so that the count below belongs to the refreshes alone.
    boxes.ClearRecord();
    // Three refreshes stand for the repeated ones of normal use. A report on each would make the
    // count 3, and no report at all would make it 0.
    Actions().UpdateAll();
    Actions().UpdateAll();
    Actions().UpdateAll();
    EXPECT_EQ(boxes.Count(), 1u);
    // Unreadable preferences are treated as no results, so the command is grey rather than left as
    // it was.
    EXPECT_FALSE(Enabled(131));
}
