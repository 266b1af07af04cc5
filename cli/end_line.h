// The last line of a call of several FILEs on standard error: how many were
// split, and each that was not, with its exit status and why in a few
// words. A user who split a day's raw files reads at the end which ones to
// look at again, however far the messages before it scrolled.
#pragma once

#include <string>

#include "call_report.h"

namespace pelk::cli {

// "2 of 3 raw files split; not split: card/rx3.raw (59: damaged block number
// at line 48,431)", or "" when the call had one FILE, or split every one.
std::string endLine(const CallReport& call);

}  // namespace pelk::cli
