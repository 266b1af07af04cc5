// make_large_survey FILE BLOCKS: writes the long survey-like raw file of
// tests/support/large_survey.h, for the window tests that drive pelk.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "support/large_survey.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make_large_survey FILE BLOCKS\n", stderr);
    return 2;
  }
  int blocks = std::atoi(argv[2]);
  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file) return 1;
  for (int first = 1; first <= blocks; first += 1000) {
    std::string text = pelk::testing::largeSurveyBlocks(first, std::min(1000, blocks - first + 1));
    std::fwrite(text.data(), 1, text.size(), file);
  }
  return std::fclose(file) == 0 ? 0 : 1;
}
