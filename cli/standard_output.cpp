/*
 * Writes pelk-split's standard output. Each write first erases the progress line, and the first
 * failure is kept in error_. After that, later writes are dropped, the split goes on, and flush()
 * reports the loss.
 */
#include "standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "system.h"

namespace pelk::cli {

bool writeStandardOutput(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

void tellStandardOutputLost(const char* what, int error) {
  std::fprintf(stderr, "pelk-split: %s could not all be written to standard output: %s\n", what,
               std::strerror(error));
}

void StandardOutput::appendStatusLine(const std::string& text) {
  if (statusLines_) writeLine(system_.fileNameOfKey(text));
}

void StandardOutput::writeLine(const std::string& text) {
  if (!otherLines_ || error_ != 0) return;
  // The progress line is erased first so the new text does not land on top of it.
  progress_.erase();
  check(writeStandardText(stdout, text + "\n"));
}

void StandardOutput::write(const std::string& text) {
  if (error_ != 0) return;
  progress_.erase();
  check(writeStandardOutput(text));
}

void StandardOutput::pause() {
  flush();
  progress_.erase();
}

bool StandardOutput::flush() {
  if (error_ == 0) check(std::fflush(stdout) == 0);
  return error_ == 0;
}

void StandardOutput::check(bool ok) {
  // A failed fwrite or fflush may leave errno at zero, so EIO is recorded then. A later error
  // never overwrites the first.
  if (!ok && error_ == 0) error_ = errno != 0 ? errno : EIO;
}

}  // namespace pelk::cli
