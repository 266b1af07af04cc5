// The progress of a long split, drawn over and over on one line of standard
// error: percent and megabytes of the call's raw files read, MB/s, output
// files so far, and the time left once it can be told.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "status_list.h"

namespace pelk::cli {

// Where the progress line is drawn: a terminal that can be asked its width.
class Terminal {
 public:
  virtual ~Terminal() = default;
  // The width now, in columns; 0 when unknown.
  virtual int columns() = 0;
  virtual void write(const std::string& text) = 0;
  // Blanks everything from the cursor to the end of the screen.
  virtual void eraseToEnd() = 0;
};

// Standard error, through the system layer.
class StandardErrorTerminal : public Terminal {
 public:
  int columns() override;
  void write(const std::string& text) override;
  void eraseToEnd() override;
};

// What the line tells: the call's raw files as a whole, read so far.
struct CallProgress {
  std::uint64_t read = 0;
  std::uint64_t size = 0;
  int outputFiles = 0;  // of the raw file being split
  double seconds = 0;   // since the call's files began
  // The whole call, which may read its files twice (a check, then the
  // split): bytes read of all it reads, and seconds since it began. The time
  // left is told of them when set (workSize > 0), so that it runs on from
  // one pass into the next.
  std::uint64_t workRead = 0;
  std::uint64_t workSize = 0;
  double workSeconds = 0;
};

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  // Files up to this size split too fast to need a progress line.
  static constexpr std::uint64_t kMinFileSize = 4000000;
  // How often the line is drawn again.
  static constexpr Clock::duration kRedrawEvery = std::chrono::milliseconds(250);
  // Taken when the terminal does not tell its width.
  static constexpr int kDefaultColumns = 80;

  // `terminal` null: nothing is ever drawn (not a terminal, or --quiet).
  explicit ProgressLine(Terminal* terminal) : terminal_(terminal) {}
  ~ProgressLine() { erase(); }

  // The call's raw files, `size` bytes in all, are about to be read one
  // after the other, `passes` times (a check of every file, then the
  // split): the percent and the amount are of them all in each pass, the
  // time left of every pass together.
  void startCall(std::uint64_t size, int passes = 1);
  // The next pass over the call's files begins.
  void startPass();
  // A new raw file begins; `label` names it on the line.
  void start(const std::string& label);
  // Draws the line when the file is large and the last drawing is old
  // enough.
  void update(const SplitProgress& progress);
  // Takes the line away, so that other text can be written.
  void erase();

  // Where the call stands when its file stands at `progress`, `seconds`
  // into the pass and `callSeconds` into the call (the same in its first
  // pass).
  CallProgress ofCall(const SplitProgress& progress, double seconds, double callSeconds = -1) const;

  // The line's text, at most `columns` columns wide; exposed for the tests.
  static std::string format(const std::string& label, const CallProgress& progress, int columns);

 private:
  Terminal* terminal_;
  std::string label_;
  Clock::time_point started_;
  Clock::time_point callStarted_;
  int passes_ = 1;
  int pass_ = 0;
  Clock::time_point drawn_;
  bool shown_ = false;
  std::uint64_t callSize_ = 0;  // 0: only the file being split counts
  std::uint64_t doneBefore_ = 0;
  std::uint64_t fileSize_ = 0;
};

}  // namespace pelk::cli
