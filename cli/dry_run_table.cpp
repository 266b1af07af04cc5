/*
 * Lays out the --dry-run table: a header, one row per output in the preview's order, and a total
 * row. Names are padded by the columns a terminal draws them in, so wide characters still line up
 * under the header.
 */
#include "dry_run_table.h"

#include <algorithm>
#include <cstdint>

#include "fatal_error.h"
#include "split_run.h"
#include "utf8.h"

namespace pelk::cli {

namespace {

// Names are padded by the columns a terminal draws them in.
std::size_t columnsOf(const std::string& text) {
  return static_cast<std::size_t>(displayColumns(text));
}

std::string padded(const std::string& text, std::size_t width, bool right) {
  std::size_t size = columnsOf(text);
  // Text already as wide as the column is returned whole, so an over-long cell pushes the later
  // columns right instead of being cut.
  if (size >= width) return text;
  std::string pad(width - size, ' ');
  return right ? pad + text : text + pad;
}

}  // namespace

std::vector<std::string> outputTable(const SplitPreview& preview) {
  if (preview.outputs.empty()) return {"no file would be written"};
  // The width starts at 6, the width of the "output" header, and grows to the widest printable
  // name.
  std::size_t nameWidth = 6;
  for (const DryOutput& output : preview.outputs) {
    nameWidth = std::max(nameWidth, columnsOf(printable(output.name)));
  }
  auto row = [&](const std::string& name, const std::string& blocks, const std::string& lines,
                 const std::string& bytes, const std::string& onDisk) {
    // The number columns are fixed at 6, 9 and 12 and right-aligned, with two spaces between
    // columns.
    return padded(name, nameWidth, false) + "  " + padded(blocks, 6, true) + "  " +
           padded(lines, 9, true) + "  " + padded(bytes, 12, true) + "  " + onDisk;
  };
  std::vector<std::string> table{row("output", "blocks", "lines", "bytes", "on disk")};
  std::int64_t blocks = 0;
  std::uint64_t lines = 0;
  std::uint64_t bytes = 0;
  for (const DryOutput& output : preview.outputs) {
    bool isLog = output.name == kLogFileName;
    const char* onDisk = !output.exists ? "new" : output.lines > 0 ? "replaced" : "kept";
    // The log is shown with "-" for its blocks.
    table.push_back(row(printable(output.name), isLog ? "-" : std::to_string(output.blocks),
                        std::to_string(output.lines), std::to_string(output.bytes), onDisk));
    blocks += output.blocks;
    lines += output.lines;
    bytes += output.bytes;
  }
  // No file is named "total": outputs end in ".raw", and the log is Pelk.log.
  std::string total =
      row("total", std::to_string(blocks), std::to_string(lines), std::to_string(bytes), "");
  // The total row's "on disk" is empty, which leaves the padding and the separator as trailing
  // spaces; they are cut at the last character that is not a space.
  table.push_back(total.substr(0, total.find_last_not_of(' ') + 1));
  return table;
}

}  // namespace pelk::cli
