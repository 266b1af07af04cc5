// pelk-split's standard output: the status lines, the dry run's tables and
// the JSON report, written so that a closed pipe or a full disk stops no
// split.
#pragma once

#include <string>

#include "progress_line.h"
#include "status_list.h"
#include "system.h"

namespace pelk::cli {

// Writes `text` to standard output as it is; false when the system refused
// some of it.
bool writeStandardOutput(const std::string& text);

// Says once, on standard error, that `what` ("the status lines", "the
// help") could not all be written to standard output, and the system's
// reason `error` (an errno).
void tellStandardOutputLost(const char* what, int error);

// The status lines go to standard output. It is a report, not the product:
// when it cannot be written (a closed pipe, a full disk) the split goes on
// to its end, and the loss is told once at the end.
class StandardOutput : public StatusList {
 public:
  // `statusLines`: the split's status lines are shown; `otherLines`:
  // headings and tables are. `system` names the outputs of keys.
  StandardOutput(const System& system, ProgressLine& progress, bool statusLines, bool otherLines)
      : system_(system), progress_(progress), statusLines_(statusLines), otherLines_(otherLines) {}

  // A status line names outputs by their keys' bytes.
  void appendStatusLine(const std::string& text) override;
  void repaintMainWindow() override { flush(); }
  void splitProgress(const SplitProgress& progress) override { progress_.update(progress); }

  // A line that is no status line (headings, tables): shown even when quiet.
  // Names in it read as the user typed them (see writeStandardText).
  void writeLine(const std::string& text);

  // Text as it is, whatever is shown: the JSON report, UTF-8 everywhere.
  void write(const std::string& text);

  // Before a message on standard error: what came before is out, and the
  // progress line is gone.
  void pause();

  // Flushes; false when some line could not be written.
  bool flush();
  int error() const { return error_; }

 private:
  void check(bool ok);

  const System& system_;
  ProgressLine& progress_;
  bool statusLines_;
  bool otherLines_;
  int error_ = 0;
};

}  // namespace pelk::cli
