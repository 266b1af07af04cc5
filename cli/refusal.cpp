/*
 * Builds the refusal message for a raw file whose first block is a data block: a short reason
 * naming that block's line, and the full standard-error line.
 */
#include "refusal.h"

namespace pelk::cli {

std::string refusalReason(const RawPlace& firstBlock) {
  return "its first block (line " + groupedDigits(firstBlock.line) +
         ") is a data block, not a head block";
}

std::string refusalText(const std::string& file, const RawPlace& firstBlock) {
  return printable(file) + ": not split: " + refusalReason(firstBlock) +
         ": it is not a receiver's raw file, or its beginning is missing. Nothing was written. "
         "Name the receiver's raw file, or copy it from the receiver again.";
}

}  // namespace pelk::cli
