/*
 * Keeps the records of an input file in lists that own them and cuts its lines into tokens.
 * Append, Count and At all walk the links from the head. Tokenize overwrites separators with NULs
 * in the caller's string and keeps only spans into it, so that string must stay alive and
 * unchanged while Token is used.
 */
#include "UI/imports/FBoreFile.h"

void FBoreListBase::Append(FBoreLink* link) {
    if (!link)
        return;
    link->next = nullptr;
    FBoreLink** end = &first;
    while (*end)
        end = &(*end)->next;
    *end = link;
}

int FBoreListBase::Count() const {
    int n = 0;
    for (FBoreLink* l = first; l; l = l->next)
        ++n;
    return n;
}

FBoreLink* FBoreListBase::At(int index) const {
    if (index < 0)
        return nullptr;
    FBoreLink* l = first;
    while (l && index-- > 0)
        l = l->next;
    return l;
}

void FBoreListBase::DeleteAll() {
    while (first) {
        FBoreLink* next = first->next;
        delete first;
        first = next;
    }
}

void Tokenizer::Tokenize(std::string& text) {
    buffer = &text;
    const auto isIn = [](const std::string& set, char c) {
        return c != '\0' && set.find(c) != std::string::npos;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isIn(quotes, c)) {
            // A quote without a partner acts as a plain separator, and the rest of the line is
            // split as usual.
            text[i] = '\0';
            const std::size_t close = text.find(c, i + 1);
            if (close == std::string::npos)
                continue;
            text[close] = '\0';
            // Only trailing separators go: "Main St " in quotes becomes Main St, its inner blank
            // kept.
            for (std::size_t j = close; j > i + 1 && isIn(delimiters, text[j - 1]); --j)
                text[j - 1] = '\0';
            i = close;
        } else if (isIn(delimiters, c)) {
            text[i] = '\0';
        }
    }
    tokens.clear();
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\0') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] != '\0')
            ++end;
        tokens.push_back({i, end - i});
        i = end;
    }
    index = 0;
    current = Token(0);
}

std::string Tokenizer::Token(int n) const {
    if (!buffer || n < 0 || n >= TokenCount())
        return {};
    return buffer->substr(tokens[std::size_t(n)].start, tokens[std::size_t(n)].length);
}

// False for a quoted first token, which starts at 1 behind its erased quote.
bool Tokenizer::AtColumnOne(int n) const {
    return n >= 0 && n < TokenCount() && tokens[std::size_t(n)].start == 0;
}

void Tokenizer::GetToken(int n) {
    if (n < 0 || n >= TokenCount())
        return;
    index = n;
    current = Token(n);
}

void Tokenizer::NextToken() {
    if (index + 1 < TokenCount()) {
        GetToken(index + 1);
    } else {
        // Past the end the current token is empty, so IsToken matches no real word.
        index = TokenCount();
        current.clear();
    }
}
