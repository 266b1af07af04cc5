#include "system.h"

namespace pelk {

std::size_t SystemFile::finishWrite(const char* data, std::size_t size, std::int64_t first) {
  std::size_t written = 0;
  for (std::int64_t n = first;; n = writeOnce(data + written, size - written)) {
    if (n < 0) {
      writeRefusal_ = refusal();
      writeError_ = lastError();
      if (writeRefusal_ == WriteRefusal::kInterrupted) continue;
      break;
    }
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
