// The short usage of the window's program, which `pelk --help` shows
// instead of the window: on standard output on Linux, in a box on Windows,
// where a program with a window has no console.
#pragma once

#include <string>
#include <vector>

namespace pelk::ui {

// The caption of the box that shows the usage.
extern const char kUsageCaption[];  // "Pelk"

// Whether the program's arguments (without its name) ask for the usage:
// -h or --help, or the platform's own way (/? on Windows), anywhere.
bool asksForUsage(const std::vector<std::string>& arguments);

// What the program is, how to start it and where its options went, in lines
// that fit a terminal of 80 columns.
std::string usageText();
// The same for a message box, which breaks lines at its own width: a
// paragraph is one line.
std::string usageBoxText();

}  // namespace pelk::ui
