// What a split wrote to each file, for a report to a program (--json).
//
// The lines and bytes are counted on their way to the disk (CountingSystem);
// the blocks are counted by the Engine, which knows where each block went.
// A dry run's outputs take their blocks the same way.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "counting_system.h"
#include "split_run.h"

namespace pelk {

// Every output and log that `counting` opened, in the order of opening, with
// the blocks `engine` copied to it. `engine` must still hold its files open.
std::deque<WrittenFile> writtenFiles(const CountingSystem& counting, const Engine& engine);

// Gives each of `files` (each with a full `path` and a count of `blocks`)
// the blocks `engine` copied to the output of that path; the log and a file
// whose unit was closed keep theirs.
template <typename Files>
void addBlockCounts(const Engine& engine, Files& files) {
  const std::map<std::string, std::int32_t> blocks = engine.blocksPerOutput();
  for (auto& file : files) {
    auto found = blocks.find(file.path);
    if (found != blocks.end()) file.blocks = found->second;
  }
}

}  // namespace pelk
