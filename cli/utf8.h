// UTF-8 text as a terminal shows it and as a report carries it. File names
// are bytes on Linux and need not be UTF-8: a byte that is no part of a
// valid sequence stands for itself.
#pragma once

#include <string>

namespace pelk::cli {

// How many columns `text` (UTF-8) takes on a terminal: each character as
// characterColumns() counts it, a byte that is no part of valid UTF-8 one.
int displayColumns(const std::string& text);

// The longest end of `text` that takes at most `columns` columns, cut
// between whole characters.
std::string lastColumns(const std::string& text, int columns);

// How many bytes the character that begins at `at` in `text` takes: one for
// a byte that begins no valid sequence.
std::size_t characterSize(const std::string& text, std::size_t at);

// Whether `text` is valid UTF-8 throughout.
bool isValidUtf8(const std::string& text);

// `text` with every byte that is no part of valid UTF-8 replaced by U+FFFD.
std::string replacedUtf8(const std::string& text);

}  // namespace pelk::cli
