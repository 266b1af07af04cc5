// How the engine reports to the user: a list of status lines that only
// grows. Each front end implements it (the window's list, standard output).
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

// How far a running split has come.
struct SplitProgress {
  std::uint64_t bytesRead = 0;    // of the raw file, read ahead of the split
  std::uint64_t rawFileSize = 0;  // as it was when the file was opened
  int outputFiles = 0;            // output files opened so far
};

class StatusList {
 public:
  virtual ~StatusList() = default;
  virtual void appendStatusLine(const std::string& text) = 0;
  // Shows the lines appended so far at once, even while a split runs.
  virtual void repaintMainWindow() = 0;
  // Called while a split runs, each time another piece of the raw file has
  // been read (every 64 KiB), however the file is cut into lines and blocks.
  // Cheap to call: a front end that shows progress or keeps a window painted
  // looks at the clock here and does its work only a few times a second.
  // It must not run user input: the split is still going on.
  virtual void splitProgress(const SplitProgress& progress) { (void)progress; }
};

}  // namespace pelk
