// A long survey-like raw file, made at test time: a split of it runs for
// seconds, long enough to watch the window while it works. Blocks of about
// 1.8 KB, CR LF ended: a head block for each of the 14 measurements (CR
// and TDIP on the lines L100 to L700), then data blocks, a sync block every
// 50 blocks; 15 output files in all. Deterministic.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace pelk::testing {

constexpr int kLargeSurveyOutputs = 15;
constexpr std::size_t kLargeSurveyBlockSize = 1800;  // about

// Blocks `first` to `first + count - 1` of the file (numbers from 1).
inline std::string largeSurveyBlocks(int first, int count) {
  static const char* const kMethods[] = {"CR", "TDIP"};
  std::string text;
  text.reserve(static_cast<std::size_t>(count) * (kLargeSurveyBlockSize + 100));
  char row[96];
  for (int number = first; number < first + count; ++number) {
    int index = number - 1;
    int measurement = (index / 200) % 14;  // 200 blocks to a measurement
    const char* method = kMethods[measurement % 2];
    int line = 100 * (measurement / 2 + 1);
    text += std::to_string(number) + "\r\n";
    if (index % 50 == 49) {
      text += "SYNC    GPS lock  sats 9\r\n        reference ok\r\n\r\n";
    } else if (index % 200 == 0) {
      std::snprintf(row, sizeof(row), "%-4s     survey block A\r\nOPER    tx dipole A1-B1\r\n",
                    method);
      text += row;
      std::snprintf(row, sizeof(row), "Survey line  :    L%03d  station %5d\r\n\r\n", line,
                    1000 + index % 1000);
      text += row;
    } else {
      std::snprintf(row, sizeof(row), "%-4s    %c  f=%.4f Hz  stack 16\r\n", method,
                    index % 97 == 3 ? 'x' : ' ', 0.125 * (1 + index % 8));
      text += row;
      for (int channel = 0; channel < 30; ++channel) {
        std::snprintf(row, sizeof(row), "  ch%02d  %12.5e  %8.2f  %5.2f  %9d\r\n", channel,
                      1.0 + (index * 31 + channel * 7) % 1000, -5.0 - (index + channel) % 75,
                      0.1 + channel * 0.1, index);
        text += row;
      }
      text += "\r\n";
    }
  }
  return text;
}

}  // namespace pelk::testing
