#pragma once
// Text streams of the calculation's diagnostics: memstream writes into a buffer its caller supplies and
// never grows; debugstream keeps 256 characters and hands them, line by line, to a list view of the run.

#include <functional>
#include <ostream>
#include <streambuf>
#include <string_view>

class TDocument;

// What a debugstream writes to: the lines of a list view window of the run.
class IDebugListView {
public:
    virtual ~IDebugListView() = default;
    virtual void ClearLines() = 0;
    // Appends one line at the end of the list.
    virtual void AddLine(std::string_view line) = 0;
    // The text shown after the run's name in the list's caption.
    virtual void SetTitleText(std::string_view) {}
};

// Makes the list view for a run document (nullptr: none). The window system installs the real one.
using FDebugListViewFactory = std::function<IDebugListView*(TDocument* document)>;
// Installs a factory and returns the previous one.
FDebugListViewFactory SetDebugListViewFactory(FDebugListViewFactory factory);

// A fixed buffer as a stream buffer: text beyond its end is dropped.
class FFixedStreamBuf : public std::streambuf {
public:
    FFixedStreamBuf(char* buffer, std::size_t size);
    std::string_view Text() const { return std::string_view(pbase(), std::size_t(pptr() - pbase())); }
    void Rewind() { setp(pbase(), epptr()); }

protected:
    int_type overflow(int_type ch) override;
};

// An output string stream over the caller's buffer.
class memstream : public std::ostream {
public:
    memstream(char* buffer, std::size_t size);
    memstream(const memstream&) = delete;
    memstream& operator=(const memstream&) = delete;

    std::string_view Text() const { return buf.Text(); }
    // Starts again at the buffer's beginning.
    void Rewind();

private:
    FFixedStreamBuf buf;
};

class debugstream : public memstream {
public:
    static constexpr std::size_t kBufferSize = 256;

    // With a run document, opens the document's list view and empties it; without one, text is dropped.
    explicit debugstream(TDocument* document);
    // Writes to a given list view (nullptr: none), which is emptied.
    explicit debugstream(IDebugListView* target);

    // Hands the buffered text to the list view, one entry per line (an empty buffer gives one empty
    // entry), then rewinds.
    void Flush();
    void Clear() { Rewind(); }
    IDebugListView* Target() const { return target; }

private:
    char storage[kBufferSize];
    IDebugListView* target = nullptr;
};

// Writes a line end to a stream, flushes it and returns it.
std::ostream& LineEnd(std::ostream& os);
