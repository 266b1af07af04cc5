// The report of one call of pelk-split for programs (--json): one JSON
// document on standard output, made from the call's report (call_report.h).
// The format is told in pelk-split(1); fields may be added to it, and those
// there keep their names and meanings.
#pragma once

#include <string>

#include "call_report.h"
#include "fatal_error.h"

namespace pelk::cli {

// A fatal error's plain words as pelk-split tells them: with the option
// that gets past it, where one does.
std::string commandLineWords(const FatalError& fatal);

// The whole document, ending in a line feed.
std::string jsonDocument(const CallReport& report);

}  // namespace pelk::cli
