#include "block_copier.h"

namespace pelk {

// The first `length` characters of the copy buffer and one blank: inside the
// buffer that blank is already there, in the padding.
std::string_view BlockCopier::withOneBlank(std::size_t length) {
  if (length < kLineLength) return copyBuffer_.view().substr(0, length + 1);
  longLine_.assign(copyBuffer_.view());
  longLine_.push_back(kBlank);
  return longLine_;
}

bool BlockCopier::copyBlock(const Unit& inputUnit, const Unit& destUnit) {
  const Unit dest = destUnit;
  LineFiles::OpenUnit& from = files_.unitFor(inputUnit);
  LineFiles::OpenUnit& to = files_.unitFor(dest);
  bool endedByBlankLine = false;
  while (files_.readLine(from, copyBuffer_)) {
    std::size_t length = copyBuffer_.trimmedView().size();
    files_.writeLine(to, withOneBlank(length));
    if (length == 0) {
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
