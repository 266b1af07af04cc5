// The floor of a split: what one write system call per line costs. Reads
// IN in 1 MiB pieces and writes every line (with its LF) to OUT in a write
// of its own, as the split must so that every file on disk is complete at
// every moment; it does nothing else.
//
// Given LOG, it also writes one line of log-line size to LOG before each
// block (a run of lines up to a blank one), as the split logs every block:
// then it makes the same writes as the split, one per line and one per block.
// At the end the files and their folder are flushed to the medium, as the
// split flushes what it wrote before it says it is done.
//
//   write_floor IN OUT [LOG]
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "sync_folder.h"

namespace {

// Spaces, a CR or nothing before the LF.
bool isBlankLine(const char* begin, const char* lf) {
  for (const char* c = begin; c < lf; ++c) {
    if (*c != ' ' && *c != '\r') return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  int in = open(argv[1], O_RDONLY);
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  int log = argc == 4 ? open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0666) : -1;
  if (in < 0 || out < 0 || (argc == 4 && log < 0)) return 1;
  static const char kLogLine[] = "2    123 MTL      103\r\n";
  bool blockStarts = true;
  std::vector<char> buffer(1 << 20);
  std::size_t kept = 0;  // the start of a line that the last piece cut
  for (;;) {
    ssize_t got = read(in, buffer.data() + kept, buffer.size() - kept);
    if (got < 0) return 1;
    std::size_t end = kept + static_cast<std::size_t>(got);
    std::size_t start = 0;
    for (;;) {
      const char* lf =
          static_cast<const char*>(std::memchr(buffer.data() + start, '\n', end - start));
      if (!lf) break;
      std::size_t next = static_cast<std::size_t>(lf - buffer.data()) + 1;
      if (log >= 0 && blockStarts && write(log, kLogLine, sizeof kLogLine - 1) < 0) return 1;
      if (write(out, buffer.data() + start, next - start) < 0) return 1;
      blockStarts = isBlankLine(buffer.data() + start, lf);
      start = next;
    }
    if (got == 0) {
      if (start < end && write(out, buffer.data() + start, end - start) < 0) return 1;
      break;
    }
    kept = end - start;
    if (kept == buffer.size()) buffer.resize(buffer.size() * 2);  // a line longer than the buffer
    std::memmove(buffer.data(), buffer.data() + start, kept);
  }
  bool flushed = fsync(out) == 0 && (log < 0 || fsync(log) == 0) && syncFolderOf(argv[2]);
  return close(out) == 0 && (log < 0 || close(log) == 0) && flushed ? 0 : 1;
}
