// How many columns a terminal draws a character in.
#pragma once

namespace pelk::cli {

// Two for an East Asian wide or fullwidth character (emoji drawn double
// among them), none for a combining mark or a zero-width character, one
// for anything else; one for -1, a byte that is no part of valid UTF-8.
int characterColumns(long codePoint);

}  // namespace pelk::cli
