/*
 * Builds the closing summary from a CallReport. It counts the FILEs that split and lists every
 * other one with its printable path. Each listed FILE gets the text of whyNotSplit, prefixed with
 * the status exitStatusOf gives it.
 */
#include "end_line.h"

#include "fatal_causes.h"

namespace pelk::cli {

namespace {

// "59: damaged block number at line 48,431", "not begun".
std::string whyNotSplit(const FileReport& file) {
  std::string why;
  switch (file.outcome) {
    case Outcome::kRefused:
      why = "begins with a data block";
      break;
    case Outcome::kFatal:
      why = briefWords(*file.fatal);
      break;
    case Outcome::kInterrupted:
      why = "interrupted at line " + groupedDigits(file.stoppedAt.line);
      break;
    case Outcome::kNotTried:
      // Returns before the status prefix, because exitStatusOf gives no status for a FILE not
      // begun.
      return "not begun";
    case Outcome::kSplit:
      break;
  }
  return std::to_string(*exitStatusOf(file)) + ": " + why;
}

}  // namespace

std::string endLine(const CallReport& call) {
  // With one FILE or none, the messages before this already tell everything, so the line is left
  // empty.
  if (call.files.size() < 2) return "";
  std::size_t split = 0;
  std::string notSplit;
  for (const FileReport& file : call.files) {
    if (file.outcome == Outcome::kSplit) {
      ++split;
      continue;
    }
    notSplit +=
        (notSplit.empty() ? "" : ", ") + printable(file.path) + " (" + whyNotSplit(file) + ")";
  }
  if (notSplit.empty()) return "";
  // In a dry run, "would" goes before both verbs: "1 of 2 raw files would split; would not split:
  // ...".
  const char* would = call.dryRun ? "would " : "";
  return std::to_string(split) + " of " + std::to_string(call.files.size()) + " raw files " +
         would + "split; " + would + "not split: " + notSplit;
}

}  // namespace pelk::cli
