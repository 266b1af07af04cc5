// pelk-split cut short by the user (Ctrl+C, kill, the terminal or console
// going away): what it says, what it ends with, and what the report holds.
// The split itself stops between two blocks (Engine); this is the telling.
#pragma once

#include <string>
#include <vector>

#include "call_report.h"
#include "dry_run.h"
#include "fatal_error.h"
#include "standard_output.h"

namespace pelk::cli {

// 128 + the signal's number, as a shell shows a command a signal ended:
// 130 for Ctrl+C.
int interruptedExitStatus(int signal);

// "interrupted at line L of FILE: " and what to do: split again when the
// split wrote (what it left is told apart), nothing when it only looked.
std::string interruptedText(const std::string& file, const RawPlace& stoppedAt, bool wrote);

// Tells on standard error where the split of `file` stopped.
void tellInterruption(const std::string& file, const RawPlace& stoppedAt, bool wrote,
                      StandardOutput& status);

// Whether the look at the FILEs before a split of several was cut short:
// then nothing is split.
bool checkStopped(const std::vector<SplitPreview>& previews);

// The report of a call whose look at its FILEs was cut short: the FILE it
// stopped in is interrupted, having written nothing, the others not tried.
void reportStoppedCheck(const std::vector<std::string>& files,
                        const std::vector<SplitPreview>& previews, int signal, CallReport& report,
                        StandardOutput& status);

}  // namespace pelk::cli
