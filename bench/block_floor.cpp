// The floor of a split with block writes: what one write system call per
// block costs. Reads IN in 1 MiB pieces and writes each block (a run of
// lines up to a blank one, with their LFs) to OUT in a write of its own,
// then one line of log-line size to LOG. (pelk-split --block-writes writes
// less often still: the blocks that follow one another into a file share a
// write, and the log's lines go out in large pieces.) A block over 1 MiB goes out in writes of
// whole lines of about 1 MiB, as the split's do. At the end both files and
// their folder are flushed to the medium, as the split flushes what it
// wrote. It does nothing else.
//
//   block_floor IN OUT LOG
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "sync_folder.h"

namespace {

constexpr std::size_t kPiece = 1 << 20;

// Spaces, a CR or nothing before the LF.
bool isBlankLine(const char* begin, const char* lf) {
  for (const char* c = begin; c < lf; ++c) {
    if (*c != ' ' && *c != '\r') return false;
  }
  return true;
}

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  int in = open(argv[1], O_RDONLY);
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  int log = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (in < 0 || out < 0 || log < 0) return 1;
  static const char kLogLine[] = "2    123 MTL      103\r\n";
  std::vector<char> buffer(2 * kPiece);
  std::size_t kept = 0;  // the unwritten start of a block that the last piece cut
  for (;;) {
    ssize_t got = read(in, buffer.data() + kept, buffer.size() - kept);
    if (got < 0) return 1;
    std::size_t end = kept + static_cast<std::size_t>(got);
    std::size_t block = 0;  // where the block being read begins
    std::size_t start = 0;  // where the next line begins
    for (;;) {
      const char* lf =
          static_cast<const char*>(std::memchr(buffer.data() + start, '\n', end - start));
      if (!lf) break;
      std::size_t next = static_cast<std::size_t>(lf - buffer.data()) + 1;
      bool endsBlock = isBlankLine(buffer.data() + start, lf);
      if (endsBlock || next - block >= kPiece) {
        if (!writeAll(out, buffer.data() + block, next - block)) return 1;
        block = next;
      }
      if (endsBlock && !writeAll(log, kLogLine, sizeof kLogLine - 1)) return 1;
      start = next;
    }
    if (got == 0) {
      if (block < end && !writeAll(out, buffer.data() + block, end - block)) return 1;
      break;
    }
    if (end - block >= kPiece) {  // a line over 1 MiB: out in pieces, as it comes
      if (!writeAll(out, buffer.data() + block, end - block)) return 1;
      block = end;
    }
    kept = end - block;
    std::memmove(buffer.data(), buffer.data() + block, kept);
  }
  bool flushed = fsync(out) == 0 && fsync(log) == 0 && syncFolderOf(argv[2]);
  return close(out) == 0 && close(log) == 0 && flushed ? 0 : 1;
}
