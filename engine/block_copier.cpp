#include "block_copier.h"

#include "line_path.h"

namespace pelk {

// This loop and what it calls for each line (LineFiles' line read and line
// write, the file's one system write) lie in one page of code: see
// line_path.h.
PELK_LINE_PATH_COPY_LOOP bool BlockCopier::copyBlock(const Unit& inputUnit, const Unit& destUnit) {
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
