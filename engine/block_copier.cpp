#include "block_copier.h"

#include <string>

namespace pelk {

bool BlockCopier::copyBlock(const Unit& inputUnit, const Unit& destUnit) {
  const Unit input = inputUnit;
  const Unit dest = destUnit;
  bool endedByBlankLine = false;
  std::string text;
  while (files_.readLine(input, copyBuffer_)) {
    text.assign(copyBuffer_.trimmedView());
    text.push_back(kBlank);
    files_.writeLine(dest, text);
    if (copyBuffer_.isBlank()) {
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
