// The progress of a long split, drawn over and over on one line of standard
// error: percent of the raw file read, MB/s, output files so far.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "status_list.h"

namespace pelk::cli {

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  // Files up to this size split too fast to need a progress line.
  static constexpr std::uint64_t kMinFileSize = 4000000;
  // How often the line is drawn again.
  static constexpr Clock::duration kRedrawEvery = std::chrono::milliseconds(250);

  // `enabled` false: nothing is ever drawn (not a terminal, or --quiet).
  ProgressLine(std::FILE* terminal, bool enabled) : terminal_(terminal), enabled_(enabled) {}
  ~ProgressLine() { erase(); }

  // A new raw file begins; `label` names it on the line.
  void start(const std::string& label);
  // Draws the line when the file is large and the last drawing is old
  // enough.
  void update(const SplitProgress& progress);
  // Takes the line away, so that other text can be written.
  void erase();

  // The line's text; exposed for the tests.
  static std::string format(const std::string& label, const SplitProgress& progress,
                            double seconds);

 private:
  std::FILE* terminal_;
  bool enabled_;
  std::string label_;
  Clock::time_point started_;
  Clock::time_point drawn_;
  std::size_t shown_ = 0;  // characters on the line now
};

}  // namespace pelk::cli
