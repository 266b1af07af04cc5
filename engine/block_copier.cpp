#include "block_copier.h"

namespace pelk {

bool BlockCopier::copyBlock(const Unit& inputUnit, const Unit& destUnit) {
  const Unit dest = destUnit;
  LineFiles::OpenUnit& from = files_.unitFor(inputUnit);
  LineFiles::OpenUnit& to = files_.unitFor(dest);
  bool endedByBlankLine = false;
  std::string_view line;
  while (files_.readLine(from, &line)) {
    std::string_view text = trimmed(line);
    files_.writeLine(to, text, kOneBlank);
    if (text.empty()) {
      endedByBlankLine = true;
      break;
    }
  }
  if (dest == kDiscardUnit) {
    ++counters_.discardedCount;
  } else {
    ++counters_.copiedCount;
  }
  ++counters_.foundCount;
  return endedByBlankLine;
}

}  // namespace pelk
