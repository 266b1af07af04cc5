#include "character_columns.h"

#include <iterator>

namespace pelk::cli {

namespace {

bool inRanges(long codePoint, const long (*ranges)[2], std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (codePoint >= ranges[i][0] && codePoint <= ranges[i][1]) return true;
  }
  return false;
}

}  // namespace

// The blocks of East Asian wide and fullwidth characters, and of the
// combining marks met in names; what terminals draw two or no columns wide.
int characterColumns(long codePoint) {
  static const long kWide[][2] = {
      {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2E80, 0x303E},   {0x3041, 0x33FF},
      {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},
      {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
      {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF},
      {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
  };
  static const long kZero[][2] = {
      {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A},
      {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
  };
  if (codePoint < 0) return 1;
  if (inRanges(codePoint, kZero, std::size(kZero))) return 0;
  if (inRanges(codePoint, kWide, std::size(kWide))) return 2;
  return 1;
}

}  // namespace pelk::cli
