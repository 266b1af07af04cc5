// Fuzz target: splits arbitrary bytes as a raw file in memory. The first
// byte chooses the options (block writes, keeping going past damaged block
// numbers and an output folder among them) and whether the disk is nearly
// full; then, when it is, two bytes give the free space. Any outcome
// but a fatal file error or a normal end is a fault, and so are counts that
// do not add up, a raw file that changed, or a file that ends in a piece of
// a line. On a disk with room, a dry run of the same bytes must foretell the
// split: the same status lines, the same fatal error, the same damaged
// blocks, and each file's size; and a split with the other way of writing
// must give the same files. With an output folder nothing but the raw file
// may be in the raw file's folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "dry_run.h"
#include "split_run.h"
#include "support/fake_system.h"
#include "support/recording_status.h"

namespace {

std::map<std::string, std::string> filesOf(const pelk::testing::FakeSystem& system) {
  std::map<std::string, std::string> files;
  for (const std::string& path : system.filePaths())
    files[path] = system.contentOf(path);
  return files;
}

// Splits `raw` with block writes turned the other way; the files it leaves.
std::map<std::string, std::string> splitTheOtherWay(const std::string& raw,
                                                    pelk::OptionFlags options) {
  pelk::testing::FakeSystem system;
  pelk::testing::RecordingStatus status;
  system.addFile("/s/in.raw", raw);
  system.addFolder("/o");
  options.blockWrites = !options.blockWrites;
  pelk::Engine engine(system, status, options);
  try {
    engine.splitRawFile("/s/in.raw");
  } catch (const pelk::FatalError&) {
  }
  return filesOf(system);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  pelk::testing::FakeSystem system;
  pelk::testing::RecordingStatus status;
  pelk::OptionFlags options;
  options.saveSkipBlocks = data[0] & 1;
  options.saveSyncBlocks = data[0] & 2;
  options.saveLogFile = data[0] & 4;
  options.blockWrites = data[0] & 16;
  options.keepGoing = data[0] & 32;
  if (data[0] & 64) options.outputFolder = "/o";
  const bool diskNearlyFull = (data[0] & 8) && size >= 3;
  std::size_t skip = diskNearlyFull ? 3 : 1;
  std::string raw(reinterpret_cast<const char*>(data + skip), size - skip);
  system.addFile("/s/in.raw", raw);
  system.addFolder("/o");
  if (diskNearlyFull) system.setFreeSpace(data[1] | (data[2] << 8));
  pelk::Engine engine(system, status, options);
  bool ended = true;
  int fatalNumber = 0;
  try {
    engine.splitRawFile("/s/in.raw");
  } catch (const pelk::FatalError& error) {
    ended = false;
    fatalNumber = error.number();
  }
  if (!diskNearlyFull) {
    pelk::testing::FakeSystem fresh;
    fresh.addFile("/s/in.raw", raw);
    fresh.addFolder("/o");
    pelk::SplitPreview preview = pelk::previewSplit(fresh, "/s/in.raw", options, nullptr);
    std::vector<std::string> lines(status.lines.begin(), status.lines.end());
    if (preview.statusLines != lines ||
        (preview.fatal ? preview.fatal->number() : 0) != fatalNumber)
      std::abort();
    const pelk::DamagedBlocks& damaged = engine.damagedBlocks();
    if (preview.damagedBlocks.count() != damaged.count()) std::abort();
    if (preview.damagedBlocks.places().size() != damaged.places().size()) std::abort();
    for (const pelk::DryOutput& output : preview.outputs) {
      if (ended && output.bytes != system.contentOf(output.path).size()) std::abort();
    }
    if (fresh.filePaths().size() != 2) std::abort();  // the raw file and the null device
    if (splitTheOtherWay(raw, options) != filesOf(system)) std::abort();
  }
  const pelk::BlockCounters& counts = engine.counters();
  if (ended && counts.foundCount != counts.copiedCount + counts.discardedCount) std::abort();
  if (system.contentOf("/s/in.raw") != raw) std::abort();
  if (!options.keepGoing && !engine.damagedBlocks().empty()) std::abort();
  if (engine.damagedBlocks().count() < engine.damagedBlocks().places().size()) std::abort();
  for (const std::string& path : system.filePaths()) {
    if (!options.outputFolder.empty() && path.rfind("/s/", 0) == 0 && path != "/s/in.raw") {
      std::abort();
    }
  }
  for (const std::string& path : system.filePaths()) {
    const std::string& content = system.contentOf(path);
    if (path == "/s/in.raw" || content.empty()) continue;
    if (content.size() < 2 || content.compare(content.size() - 2, 2, "\r\n") != 0) std::abort();
  }
  return 0;
}
