/*
 * Splits text into tokens and reads option tokens into a map. tokenize is a single pass that
 * remembers where the current token began and which quote is open. parseOptions works on tokens
 * already split, carries an option that lacks its argument over to the next token, and passes
 * values through stripQuotes unless the quote set is empty.
 */
#include "platform/CommandLine.h"

namespace ph {

StringList tokenize(const string& text, string separators, const string& quotes,
                    bool trimUnterminated)
{
    // A character in both sets counts as a quote only; separators is a by-value copy, so the
    // caller's string stays intact.
    for (char q : quotes) {
        string::size_type at;
        while ((at = separators.find(q)) != string::npos)
            separators.erase(at, 1);
    }
    auto isSeparator = [&separators](char ch) { return separators.find(ch) != string::npos; };
    auto isQuote = [&quotes](char ch) { return quotes.find(ch) != string::npos; };

    StringList tokens;
    std::size_t begin = 0;
    char open = 0;
    bool quotedStart = false;
    for (std::size_t j = 0; j < text.size(); ++j) {
        const char ch = text[j];
        if (!open && isSeparator(ch)) {
            // Runs of separators give no empty tokens, whereas an empty pair of quotes does give
            // one.
            if (j > begin)
                tokens.push_back(text.substr(begin, j - begin));
            begin = j + 1;
        } else if (!open && isQuote(ch)) {
            open = ch;
            // Only a quote that opens a token is dropped. "a b" in quotes gives a b, but x"a b"
            // keeps its quotes. Either way the closing quote ends the token, so text right behind
            // it starts a new one.
            if (j == begin) {
                quotedStart = true;
                begin = j + 1;
            }
        } else if (open && ch == open) {
            if (quotedStart)
                tokens.push_back(text.substr(begin, j - begin));
            else
                tokens.push_back(text.substr(begin, j + 1 - begin));
            open = 0;
            quotedStart = false;
            begin = j + 1;
        }
    }
    if (begin < text.size()) {
        std::size_t end = text.size();
        if (open && trimUnterminated)
            while (end > begin && isSeparator(text[end - 1]))
                --end;
        tokens.push_back(text.substr(begin, end - begin));
    }
    return tokens;
}

string stripQuotes(const string& value, const string& quotes)
{
    const std::size_t length = value.size();
    if (length <= 2)
        return value;
    for (std::size_t i = 0; i < (length - 1) / 2; ++i) {
        const char q = value[i];
        if (quotes.find(q) == string::npos)
            continue;
        for (std::size_t k = length - 1; k >= 1; --k)
            if (value[k] == q)
                return value.substr(1, length - 2);
        return value;
    }
    return value;
}

int parseOptions(OptionMap& options, StringList& positional, const StringList& tokens,
                 const string& shortOptions, const string& quotes)
{
    int count = 0;
    auto store = [&](const string& name, const string& value) {
        options.emplace(name, value);  // the first occurrence wins
        ++count;
    };
    auto unquote = [&quotes](const string& value) {
        return quotes.empty() ? value : stripQuotes(value, quotes);
    };

    string pending;
    for (const string& t : tokens) {
        // This test comes first, so the argument is taken whole even when it starts with a dash or
        // is "--".
        if (!pending.empty()) {
            store(pending, unquote(t));
            pending.clear();
            continue;
        }
        // Tokens after the terminator are not read at all, not even as positional ones. Past this
        // test a token starting with a dash has a second character, which makes t[1] below valid.
        if (t == "-" || t == "--")
            break;
        if (t.empty() || t[0] != '-') {
            positional.push_back(t);
            continue;
        }
        if (t[1] == '-') {
            // The first equals sign splits, so --a=b=c stores b=c under a.
            const std::size_t eq = t.find('=');
            if (eq != string::npos)
                store(t.substr(2, eq - 2), unquote(t.substr(eq + 1)));
            else
                store(t.substr(2), "true");
            continue;
        }
        // Flags may share one dash. With "nl:e:", -nl5 stores n as "true" and l as "5"; an option
        // with an argument uses up the rest of the token.
        for (std::size_t k = 1; k < t.size(); ++k) {
            const char letter = t[k];
            // The colon is only a marker in shortOptions, so it must not match as a letter.
            const std::size_t at = letter == ':' ? string::npos : shortOptions.find(letter);
            if (at == string::npos) {
                store("?", "true");
                continue;
            }
            const bool takesArgument = at + 1 < shortOptions.size() && shortOptions[at + 1] == ':';
            if (!takesArgument) {
                store(string(1, letter), "true");
                continue;
            }
            if (k + 1 < t.size())
                store(string(1, letter), unquote(t.substr(k + 1)));
            else
                pending = string(1, letter);
            break;
        }
    }
    if (!pending.empty()) {
        store(":", "true");
        return -1;
    }
    return count;
}

}  // namespace ph
