// Writes a survey-like raw file of about SIZE bytes, the same for the same
// seed: synchronisation blocks, head blocks for KEYS pairs of method and
// survey line, each followed by data blocks of channel rows, some with the
// skip mark; CR LF line ends.
//
//   make_survey SIZE SEED FILE [KEYS] [DATA_BLOCKS_PER_HEAD]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Picked by key % 4, so the default 14 keys give CR and TDIP four times each and SIP and MT three
// times each.
const char* const kMethods[] = {"CR", "TDIP", "SIP", "MT"};

// Counts every byte it writes, CR LF included, so main can stop near SIZE. number gives every
// block a number, counting from 1 across the whole file.
struct Writer {
  std::FILE* out;
  unsigned long long written = 0;
  long number = 0;

  void line(const std::string& text) {
    std::fputs(text.c_str(), out);
    std::fputs("\r\n", out);
    written += text.size() + 2;
  }
  void blockNumber() { line(std::to_string(++number)); }
  void endBlock() { line(""); }
};

std::string format(const char* pattern, double a, double b, double c, double d) {
  char text[128];
  std::snprintf(text, sizeof text, pattern, a, b, c, d);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_survey SIZE SEED FILE [KEYS] [DATA_BLOCKS_PER_HEAD]\n");
    return 2;
  }
  const unsigned long long size = std::strtoull(argv[1], nullptr, 10);
  std::mt19937_64 random(std::strtoull(argv[2], nullptr, 10));
  const int keys = argc > 4 ? std::atoi(argv[4]) : 14;
  const int dataBlocks = argc > 5 ? std::atoi(argv[5]) : 12;
  Writer writer{std::fopen(argv[3], "wb")};
  if (!writer.out) return 1;
  std::uniform_real_distribution<double> unit(0.0, 1.0);

  // Each loop checks written < size before it begins a block, and a block once begun is written
  // whole. The file therefore ends at a block end, past SIZE by less than one block, and SIZE 0
  // gives an empty file.
  for (int round = 0; writer.written < size; ++round) {
    writer.blockNumber();
    writer.line("SYNC    GPS lock  sats 9");
    writer.line(format("        clock offset %+.3f us", unit(random) * 4 - 2, 0, 0, 0));
    writer.line("        reference ok");
    writer.endBlock();
    for (int key = 0; key < keys && writer.written < size; ++key) {
      const char* method = kMethods[key % 4];
      char head[96];
      std::snprintf(head, sizeof head, "%-4s     survey 2026-11 block A", method);
      writer.blockNumber();
      writer.line(head);
      writer.line("OPER    tx dipole A1-B1  rx dipoles 6  gain 1");
      std::snprintf(head, sizeof head, "Survey line  : %8s  station %5d  spacing 25 m",
                    ("L" + std::to_string(100 * (key / 4 + 1) + key % 4)).c_str(), 1000 + round);
      writer.line(head);
      writer.endBlock();
      for (int block = 0; block < dataBlocks && writer.written < size; ++block) {
        // block % 8 doubles the frequency from 0.125 Hz: block 3 gives 1.0 Hz, and block 8 starts
        // again at 0.125.
        double frequency = 0.125 * (1 << (block % 8));
        char second[96];
        std::snprintf(second, sizeof second, "%-4s    %c  f=%.4f Hz  stack 16", method,
                      unit(random) < 0.05 ? 'x' : ' ', frequency);
        writer.blockNumber();
        writer.line(second);
        for (int channel = 1; channel <= 20; ++channel) {
          // A row has eight values and format takes four, so each row joins two calls. The channel
          // number passes as a double and prints with no decimals, so channel 3 appears as "ch3 ".
          writer.line(format("  ch%-2.0f  %9.4f  %12.5e  %8.2f", channel, frequency,
                             std::pow(10.0, unit(random) * 3), unit(random) * -75 - 5) +
                      format("  %5.2f  %12.5e  %8.2f  %6.3f", unit(random) * 4,
                             std::pow(10.0, unit(random) * 2), unit(random) * -90, unit(random)));
        }
        writer.endBlock();
      }
    }
  }
  return std::fclose(writer.out) == 0 ? 0 : 1;
}
