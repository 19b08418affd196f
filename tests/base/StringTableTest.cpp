/*
 * Checks the table of numbered texts, from parsing its source form to the two ways of loading a
 * text into a limited buffer. Tables are built by Parse or Set and handed over by pointer as the
 * module to load from. A missing id is a null pointer from Find but an empty text from the
 * loaders.
 */
#include "platform/base/StringTable.h"
#include "platform/base/FResourceString.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(StringTable, ParsesIdsEscapesAndComments) {
    // A tab parts id from text. Id 11 ends in a carriage return that must not become part of its
    // text, and id 12 has a tab but nothing after it, which is an empty text and not an error.
    FStringTable t = FStringTable::Parse("# comment\n10\tplain\n11\ttwo\\nlines\\t\\\\\r\n\n12\t\n");
    ASSERT_NE(t.Find(10), nullptr);
    EXPECT_EQ(*t.Find(10), "plain");
    EXPECT_EQ(*t.Find(11), "two\nlines\t\\");
    EXPECT_EQ(*t.Find(12), "");
    EXPECT_EQ(t.Find(13), nullptr);
}

TEST(StringTable, RejectsMalformedLinesAndConflictingIds) {
    EXPECT_THROW(FStringTable::Parse("abc\ttext\n"), std::runtime_error);
    EXPECT_THROW(FStringTable::Parse("12 text\n"), std::runtime_error);
    EXPECT_THROW(FStringTable::Parse("1\ta\n1\tb\n"), std::runtime_error);
    EXPECT_THROW(FStringTable::Parse("1\tbad \\q escape\n"), std::runtime_error);
    // A repeated id is accepted as long as its text is the same.
    EXPECT_NO_THROW(FStringTable::Parse("1\tsame\n1\tsame\n"));
}

TEST(StringTable, ApplicationTableIsCompiledIn) {
    const std::string* text = ApplicationModule()->Find(25622);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, "An object has been deleted, but its link count is not zero.");
}

TEST(StringTable, LoadStringCutsToTheBuffer) {
    FStringTable t;
    t.Set(5, "abcdef");
    char buffer[4] = "zzz";
    EXPECT_EQ(LoadString(&t, 5, buffer, 4), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(LoadString(&t, 6, buffer, 4), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(FResourceString, LoadsAtMostSizeCharacters) {
    FStringTable t;
    t.Set(1, "0123456789");
    // Here the size counts characters without the terminator: 4 gives "0123", whereas LoadString
    // with 4 gives three characters.
    FResourceString s(&t, 4);
    EXPECT_STREQ(s.Load(1), "0123");
}

TEST(FResourceString, MissingIdOrNoBufferGivesEmptyEvenAfterAnEarlierText) {
    FStringTable t;
    t.Set(1, "earlier");
    FResourceString s(&t, 200);
    EXPECT_STREQ(s.Load(1), "earlier");
    EXPECT_STREQ(s.Load(2), "");

    FResourceString noModule(nullptr, 200);
    EXPECT_STREQ(noModule.Load(1), "");
    FResourceString noSize(&t, 0);
    EXPECT_STREQ(noSize.Load(1), "");
}
