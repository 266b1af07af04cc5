/*
 * Decides whether the window's program was asked for its usage, and builds that usage from one
 * template in two shapes: a line break inside each paragraph for a terminal, or a space for a
 * message box. Only the paragraph ends stay newlines in both.
 */
#include "window_usage.h"

#include "system.h"

namespace pelk::ui {

const char kUsageCaption[] = "Pelk";

bool asksForUsage(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    // Any argument counts, wherever it stands: "pelk data.raw -h" shows the usage and opens no
    // file.
    if (argument == "-h" || argument == "--help" || asksForHelp(argument)) return true;
  }
  return false;
}

namespace {

// `lineBreak` ends the lines inside a paragraph.
std::string usage(const char* lineBreak) {
  // This probes whether the platform reads /? as help. The listed options then match what
  // asksForUsage accepts.
  std::string helpOptions = asksForHelp("/?") ? "-h, --help, /?" : "-h, --help";
  return std::string("Usage: pelk [FILE]\n") +
         "Opens the window of Pelk, which splits a receiver raw file into one file per" +
         lineBreak + "method and survey line, written beside the raw file (where its folder is" +
         lineBreak + "write-protected, into a folder that the window asks for). With FILE, the" +
         lineBreak +
         "window opens that raw file at once, as Open RAW does, and Enter splits it.\n" + "\n" +
         "The window takes no options: its check boxes choose what a split keeps." + lineBreak +
         "To split on the command line, with options, use pelk-split (pelk-split --help).\n" +
         "\n" + "  " + helpOptions + "  show this help and exit\n";
}

}  // namespace

std::string usageText() {
  return usage("\n");
}

std::string usageBoxText() {
  // The spaces join each paragraph into one line, which the box wraps at its own width.
  return usage(" ");
}

}  // namespace pelk::ui
