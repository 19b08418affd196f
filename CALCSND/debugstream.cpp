/*
 * Diagnostics text collects in a fixed buffer and reaches the list view only through
 * debugstream::Flush; flushing the ostream, as LineEnd does, moves nothing there. Text that
 * overruns the buffer between two rewinds is dropped. The list view comes from a replaceable
 * factory or directly from the caller, and without one Flush just discards the text.
 */
#include "CALCSND/debugstream.h"

namespace {

FDebugListViewFactory& ListViewFactory() {
    static FDebugListViewFactory factory;
    return factory;
}

} // namespace

FDebugListViewFactory SetDebugListViewFactory(FDebugListViewFactory factory) {
    FDebugListViewFactory previous = std::move(ListViewFactory());
    ListViewFactory() = std::move(factory);
    return previous;
}

FFixedStreamBuf::FFixedStreamBuf(char* buffer, std::size_t size) {
    setp(buffer, buffer + size);
}

FFixedStreamBuf::int_type FFixedStreamBuf::overflow(int_type ch) {
    // The buffer is full: the character is lost, but the stream stays usable.
    return traits_type::not_eof(ch);
}

memstream::memstream(char* buffer, std::size_t size) : std::ostream(nullptr), buf(buffer, size) {
    // The base is built before buf exists, so it starts without a buffer and with badbit set;
    // rdbuf attaches buf and clears that state.
    rdbuf(&buf);
}

void memstream::Rewind() {
    buf.Rewind();
    clear();
}

debugstream::debugstream(TDocument* document) : memstream(storage, kBufferSize) {
    if (document && ListViewFactory())
        target = ListViewFactory()(document);
    if (target)
        target->ClearLines();
}

debugstream::debugstream(IDebugListView* listView) : memstream(storage, kBufferSize), target(listView) {
    if (target)
        target->ClearLines();
}

void debugstream::Flush() {
    const std::string_view text = Text();
    if (target) {
        if (text.empty()) {
            target->AddLine(text);
        } else {
            std::size_t start = 0;
            // A final line end adds no extra entry: "a\n\nb\n" gives "a", an empty line and "b".
            while (start < text.size()) {
                const std::size_t end = text.find('\n', start);
                if (end == std::string_view::npos) {
                    target->AddLine(text.substr(start));
                    break;
                }
                target->AddLine(text.substr(start, end - start));
                start = end + 1;
            }
        }
    }
    Rewind();
}

std::ostream& LineEnd(std::ostream& os) {
    os << '\n';
    os.flush();
    return os;
}
