#include "block_copier.h"

namespace pelk {

// This loop and what it calls for each line (LineFiles' line read and line
// write, the file's one system write) are marked hot, so the compiler puts
// them side by side in one page of code. Every write system call may flush
// the TLB (kernels that keep their page tables apart from the process's), and
// the code of the next line is then found again in one page, not in four.
[[gnu::hot]] bool BlockCopier::copyBlock(const Unit& inputUnit, const Unit& destUnit) {
  const Unit dest = destUnit;
  ReadingUnit& from = files_.readerFor(inputUnit);
  WritingUnit& to = files_.writerFor(dest);
  bool endedByBlankLine = false;
  std::string_view line;
  while (files_.readLine(from, &line)) {
    std::string_view text = trimmed(line);
    files_.writeLine(to, text, kBlankAtEnd);
    if (text.empty()) {
      endedByBlankLine = true;
      break;
    }
  }
  // The block is read whole (or the input ended): with block writes, its
  // lines may now reach the file, in one write with the blocks around it.
  files_.completeHeldRun();
  if (dest == kDiscardUnit) {
    ++counters_.discardedCount;
  } else {
    ++counters_.copiedCount;
  }
  ++counters_.foundCount;
  return endedByBlankLine;
}

}  // namespace pelk
