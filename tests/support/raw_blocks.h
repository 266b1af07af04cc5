// Builders for small raw files in the receiver's block layout, LF ended.
#pragma once

#include <string>

namespace pelk::testing {

// A head block: number; method (columns 1-4, column 9 `mark`); OPER; line
// field in columns 16-23; then `dataLines` more lines; then a blank line.
inline std::string headBlock(int number, const std::string& method, const std::string& line,
                             char mark = ' ', int dataLines = 0) {
  std::string text = std::to_string(number) + "\n";
  text += (method + "    ").substr(0, 4) + "    " + std::string(1, mark) + "head\n";
  text += "OPER  tx 1\n";
  text += "Survey line:   " + line + "  station 1000\n";
  for (int i = 0; i < dataLines; ++i)
    text += "  " + std::to_string(i) + ".5  7.25\n";
  return text + "\n";
}

// A data or synchronisation block of `lines` lines after the number line;
// `second` is its second line.
inline std::string plainBlock(int number, const std::string& second, int lines = 3) {
  std::string text = std::to_string(number) + "\n" + second + "\n";
  for (int i = 2; i < lines; ++i)
    text += "  0.125  " + std::to_string(i) + ".0\n";
  return text + "\n";
}

inline std::string syncBlock(int number) {
  return plainBlock(number, "SYNC    gps lock");
}

inline std::string dataBlock(int number, char mark = ' ') {
  return plainBlock(number, std::string("CR      ") + mark + " f=1.0");
}

}  // namespace pelk::testing
