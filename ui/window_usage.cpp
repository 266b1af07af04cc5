#include "window_usage.h"

#include "system.h"

namespace pelk::ui {

const char kUsageCaption[] = "Pelk";

bool asksForUsage(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "-h" || argument == "--help" || asksForHelp(argument)) return true;
  }
  return false;
}

std::string usageText() {
  std::string helpOptions = asksForHelp("/?") ? "-h, --help, /?" : "-h, --help";
  return "Usage: pelk [FILE]\n"
         "Opens the window of Pelk, which splits a receiver raw file into one file per\n"
         "method and survey line, written beside the raw file. With FILE, the window\n"
         "opens that raw file at once, as Open RAW does, and Enter splits it.\n"
         "\n"
         "The window takes no options: its check boxes choose what a split keeps.\n"
         "To split on the command line, with options, use pelk-split (pelk-split --help).\n"
         "\n"
         "  " +
         helpOptions + "  show this help and exit\n";
}

}  // namespace pelk::ui
