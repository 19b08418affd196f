// The stored form of fields: a text or a list carries its length first, and a length that runs past the
// end of a payload is refused, the field left empty, never read beyond the bytes there are.

#include "platform/objdb/PtArchive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> Payload(std::uint32_t length, const std::string& text) {
    std::vector<std::uint8_t> bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(std::uint8_t(length >> shift));
    for (char c : text)
        bytes.push_back(std::uint8_t(c));
    return bytes;
}

TEST(PtArchiveLengths, AWrittenTextIsItsLengthThenItsCharacters) {
    std::vector<std::uint8_t> bytes;
    std::string text = "Route 9";
    std::int16_t count = 5;
    PtArchive writer(bytes);
    writer(text, count);
    EXPECT_EQ(bytes.size(), 4 + text.size() + sizeof count);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 11), Payload(7, "Route 9"));

    std::string back;
    std::int16_t n = 0;
    PtArchive reader(bytes.data(), bytes.size(), nullptr);
    reader(back, n);
    EXPECT_FALSE(reader.Failed());
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(back, text);
    EXPECT_EQ(n, 5);
}

struct LengthCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool refused;
    std::string text;
};

TEST(PtArchiveLengths, ALengthPastThePayloadIsRefusedAndTheTextLeftEmpty) {
    const LengthCase cases[] = {
        {"exactly the bytes there are", Payload(3, "abc"), false, "abc"},
        {"an empty text", Payload(0, ""), false, ""},
        {"one past the end", Payload(4, "abc"), true, ""},
        {"the largest length", Payload(0xFFFFFFFFu, "abc"), true, ""},
        {"the length itself cut short", {3, 0}, true, ""},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "not read";
        PtArchive reader(c.bytes.data(), c.bytes.size(), nullptr);
        reader(text);
        EXPECT_EQ(reader.Failed(), c.refused);
        EXPECT_EQ(text, c.text);
        // A list after a refused field stays unread, too.
        std::vector<std::int32_t> list = {7};
        reader(list);
        if (c.refused) {
            EXPECT_TRUE(list.empty());
        }
    }
}

TEST(PtArchiveLengths, AListLongerThanThePayloadIsRefused) {
    // Two four-byte numbers there, three claimed.
    const std::vector<std::uint8_t> bytes = {3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    std::vector<std::int32_t> list;
    PtArchive reader(bytes.data(), bytes.size(), nullptr);
    reader(list);
    EXPECT_TRUE(reader.Failed());

    const std::vector<std::uint8_t> fits = {2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    PtArchive good(fits.data(), fits.size(), nullptr);
    good(list);
    EXPECT_FALSE(good.Failed());
    EXPECT_EQ(list, (std::vector<std::int32_t>{1, 2}));
}

} // namespace
