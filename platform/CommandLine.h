#pragma once
// The command-line tokeniser and the getopt-style option parser.
//
// On Linux the program entry hands argv[1..] to parseOptions as the token list: the shell has
// already split and unquoted the command line, and re-joining and re-tokenising it would split
// an argument such as -e "a = 1". tokenize serves the script function split_string.

#include "platform/String.h"

#include <map>

namespace ph {

using OptionMap = std::map<string, string>;

// Splits text at separator characters; a token that starts with a quote character runs to the
// matching quote, which is dropped; separators inside quotes belong to the token. With
// trimUnterminated, trailing separators of a token whose quote never closes are dropped.
StringList tokenize(const string& text, string separators, const string& quotes,
                    bool trimUnterminated);

// Reads tokens against a short-option string ("nl:e:": n is a flag, l and e take an
// argument); "--name=value" and "--name" are long options. Flags get the value "true"; the
// first value of a repeated option is kept; letters outside that string are stored as
// "?". Parsing stops at "-" or "--". Returns the number of values stored (repeats included),
// or -1 when the last option still waits for its argument (":" is then stored).
int parseOptions(OptionMap& options, StringList& positional, const StringList& tokens,
                 const string& shortOptions, const string& quotes);

// Removes one pair of enclosing quote characters from an option value.
string stripQuotes(const string& value, const string& quotes);

}  // namespace ph
