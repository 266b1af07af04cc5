// How the engine reports to the user: a list of status lines that only
// grows. Each front end implements it (the window's list, standard output).
#pragma once

#include <string>

namespace pelk {

class StatusList {
 public:
  virtual ~StatusList() = default;
  virtual void appendStatusLine(const std::string& text) = 0;
  // Shows the lines appended so far at once, even while a split runs.
  virtual void repaintMainWindow() = 0;
};

}  // namespace pelk
