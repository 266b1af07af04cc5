// A status list that remembers its lines, for the tests.
#pragma once

#include <string>
#include <vector>

#include "status_list.h"

namespace pelk::testing {

class RecordingStatus : public StatusList {
 public:
  void appendStatusLine(const std::string& text) override { lines.push_back(text); }
  void repaintMainWindow() override { ++repaints; }

  std::vector<std::string> lines;
  int repaints = 0;
};

}  // namespace pelk::testing
