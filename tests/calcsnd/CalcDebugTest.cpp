/*
 * Checks the message box that interrupts a calculation and the streams that carry its debug text.
 * A scripted box plays the user, so the text shown and the button returned can both be compared. A
 * recording list view plays the window: text collects in a debugstream until Flush splits it into
 * lines and hands them over, so the view is read after a flush.
 */
#include "CALCSND/geometry/CalcBreak.h"
#include "CALCSND/debugstream.h"

#include "platform/base/ScriptedServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(CalcBreak, ShowsTheBoxAndAnswersWithTheButtonChosen) {
    struct Case {
        HWND owner;
        int answer;
        bool stops;
    };
    // The address of a local makes a distinct non-null handle. It is only compared with the
    // recorded owner, so no real window is needed.
    int window = 0;
    const HWND owned = reinterpret_cast<HWND>(&window);
    for (const Case& c :
         {Case{owned, IDOK, false}, Case{nullptr, IDCANCEL, true}, Case{nullptr, IDOK, false}}) {
        ScriptedMessageBox boxes;
        boxes.Answer(c.answer);
        const int answer = CalcBreak(c.owner, "Reflector missed left leg", "..\\CALCSND\\INTERSCT", 412);
        ASSERT_EQ(1u, boxes.Count());
        const FRecordedMessageBox& box = boxes.Last();
        EXPECT_EQ("Calc break", box.caption);
        EXPECT_EQ("Reflector missed left leg\nline 412 of ..\\CALCSND\\INTERSCT", box.text);
        // Buttons and icon lie in separate bit fields of the style, so each is masked out before
        // comparing; further style flags would not fail the test.
        EXPECT_EQ(MB_OKCANCEL, box.style & MB_TYPEMASK);
        EXPECT_EQ(MB_ICONSTOP, box.style & MB_ICONMASK);
        EXPECT_EQ(c.owner, box.owner);
        // Cancel returns (the program goes on) and tells the caller to stop.
        EXPECT_EQ(c.answer, answer);
        EXPECT_EQ(c.stops, CalcBreakStops(answer));
    }
}

namespace {

class RecordingListView : public IDebugListView {
public:
    void ClearLines() override {
        lines.clear();
        ++clears;
    }
    void AddLine(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
    int clears = 0;
};

} // namespace

TEST(DebugStream, FlushHandsOverOneEntryPerLine) {
    RecordingListView view;
    view.lines = {"old"};
    debugstream stream(&view);
    // Attaching to a view clears it once, so entries left from earlier output are gone before the
    // first text arrives.
    EXPECT_EQ(1, view.clears);
    EXPECT_TRUE(view.lines.empty());

    stream << "a\nb";
    stream.Flush();
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), view.lines);

    // A final newline ends its line and starts no further one: "a\n" gives the single entry "a",
    // where "a\nb" gave two.
    stream << 'a' << '\n';
    stream.Flush();
    EXPECT_EQ((std::vector<std::string>{"a", "b", "a"}), view.lines);

    // An empty buffer, and a second flush without new text, add one empty entry each.
    stream.Flush();
    stream.Flush();
    EXPECT_EQ((std::vector<std::string>{"a", "b", "a", "", ""}), view.lines);

    stream << "dropped";
    // Clear drops text that is still in the buffer. Without it the last entry would read
    // "droppedkept 42".
    stream.Clear();
    stream << "kept " << 42;
    stream.Flush();
    EXPECT_EQ("kept 42", view.lines.back());
}

TEST(DebugStream, KeepsTwoHundredFiftySixCharactersAndStaysUsable) {
    RecordingListView view;
    debugstream stream(&view);
    // Of 300 characters the first 256 are kept and 44 are lost, yet the stream must stay good, or
    // the later "next" would be ignored.
    stream << std::string(300, 'x');
    EXPECT_TRUE(stream.good());
    stream.Flush();
    ASSERT_EQ(1u, view.lines.size());
    EXPECT_EQ(std::string(256, 'x'), view.lines[0]);
    stream << "next";
    stream.Flush();
    EXPECT_EQ("next", view.lines.back());
}

TEST(DebugStream, WithoutTargetTextIsDropped) {
    // The cast chooses the constructor, since a plain nullptr would fit the list view pointer and
    // the document pointer alike.
    debugstream stream(static_cast<IDebugListView*>(nullptr));
    stream << "nothing\n";
    stream.Flush();
    EXPECT_EQ(nullptr, stream.Target());

    // A run document reaches its list view through the installed factory.
    RecordingListView view;
    int document = 0;
    TDocument* const run = reinterpret_cast<TDocument*>(&document);
    TDocument* asked = nullptr;
    // The factory captures locals by reference, so the previous one has to be put back before the
    // test returns.
    FDebugListViewFactory previous = SetDebugListViewFactory([&](TDocument* d) -> IDebugListView* {
        asked = d;
        return &view;
    });
    {
        debugstream forRun(run);
        EXPECT_EQ(run, asked);
        forRun << "line";
        forRun.Flush();
    }
    SetDebugListViewFactory(previous);
    EXPECT_EQ((std::vector<std::string>{"line"}), view.lines);
    debugstream noDocument(static_cast<TDocument*>(nullptr));
    EXPECT_EQ(nullptr, noDocument.Target());
}

TEST(DebugStream, MemstreamWritesIntoTheCallersBuffer) {
    char buffer[8];
    // All eight bytes take text, so the result ends by count and not by a terminator. "89" no
    // longer fits and is dropped, and after Rewind the next text starts at the front again.
    memstream stream(buffer, sizeof buffer);
    stream << "0123456789";
    EXPECT_EQ("01234567", stream.Text());
    stream.Rewind();
    stream << 1.5;
    EXPECT_EQ("1.5", stream.Text());
    std::ostringstream os;
    LineEnd(os << "row");
    EXPECT_EQ("row\n", os.str());
}
