/*
 * Builds and recognises the names of the files that hold a replacement's new content, and finishes
 * a write that one system write did not take whole. For example, "a.dat" becomes
 * ".a.dat.pelk-part".
 */
#include "system.h"

namespace pelk {

namespace {

const char kReplacementPrefix[] = ".";
const char kReplacementSuffix[] = ".pelk-part";

}  // namespace

std::string replacementFileName(const std::string& fileName) {
  return kReplacementPrefix + fileName + kReplacementSuffix;
}

bool isReplacementFileName(const std::string& fileName) {
  const std::string prefix = kReplacementPrefix;
  const std::string suffix = kReplacementSuffix;
  // Requires at least one character between prefix and suffix, so a bare ".pelk-part" is not taken
  // for a replacement of an empty name.
  return fileName.size() > prefix.size() + suffix.size() &&
         fileName.compare(0, prefix.size(), prefix) == 0 &&
         fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string replacedFileName(const std::string& replacementFileName) {
  // sizeof counts the terminating zero, hence the minus one; this expects a name that
  // isReplacementFileName accepts.
  const std::size_t prefix = sizeof kReplacementPrefix - 1;
  const std::size_t suffix = sizeof kReplacementSuffix - 1;
  return replacementFileName.substr(prefix, replacementFileName.size() - prefix - suffix);
}

std::size_t SystemFile::finishWrite(const char* data, std::size_t size, std::int64_t first) {
  std::size_t written = 0;
  // The loop starts from the first writeOnce's result, and continue runs the step, so an
  // interrupted write is simply tried again.
  for (std::int64_t n = first;; n = writeOnce(data + written, size - written)) {
    if (n < 0) {
      writeRefusal_ = refusal();
      writeError_ = lastError();
      if (writeRefusal_ == WriteRefusal::kInterrupted) continue;
      break;
    }
    // A write that takes nothing counts as a refusal with no system error, so the loop cannot spin
    // without progress.
    if (n == 0) {
      writeRefusal_ = WriteRefusal::kOther;
      writeError_ = SystemError();
      break;
    }
    written += static_cast<std::size_t>(n);
    if (written == size) break;
  }
  return written;
}

}  // namespace pelk
