// Fuzz target: splits arbitrary bytes as a raw file in memory. The first
// byte chooses the options. Any outcome but a fatal file error or a normal
// end is a fault, and so are counts that do not add up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "split_run.h"
#include "support/fake_system.h"
#include "support/recording_status.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  pelk::testing::FakeSystem system;
  pelk::testing::RecordingStatus status;
  pelk::OptionFlags options;
  options.saveSkipBlocks = data[0] & 1;
  options.saveSyncBlocks = data[0] & 2;
  options.saveLogFile = data[0] & 4;
  std::string raw(reinterpret_cast<const char*>(data + 1), size - 1);
  system.addFile("/s/in.raw", raw);
  pelk::Engine engine(system, status, options);
  try {
    engine.openDiscardSink();
    engine.openRawFile("/s/in.raw");
    engine.splitRun();
  } catch (const pelk::FatalError&) {
    return 0;
  }
  const pelk::BlockCounters& counts = engine.counters();
  if (counts.foundCount != counts.copiedCount + counts.discardedCount) std::abort();
  if (system.contentOf("/s/in.raw") != raw) std::abort();
  return 0;
}
