// Counting what a real split writes, for a report to a program.
//
// CountingSystem decorates the real system: every call goes through to it
// unchanged. Each output and the log it opens get a file that passes every
// call on and counts the lines and bytes that reached the disk, as the dry
// run counts what would reach it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "system_wrapper.h"

namespace pelk {

// What a split wrote to one output file or the log.
struct WrittenFile {
  std::string name;  // its name in its folder
  std::string path;  // full path, as messages show it
  std::uint64_t lines = 0;
  std::uint64_t bytes = 0;
  // Blocks copied to it; none for the log. The Engine counts them, and
  // writtenFiles() (written_files.h) gives them to the files.
  std::int32_t blocks = 0;
};

class CountingSystem : public SystemWrapper {
 public:
  explicit CountingSystem(System& real) : SystemWrapper(real) {}

  // Every output and log opened so far, in the order of opening.
  const std::deque<WrittenFile>& files() const { return files_; }

  std::unique_ptr<SystemFile> open(const std::string& name, FileRole role, Access access,
                                   Sharing sharing, OpenError* error) override;

 private:
  std::deque<WrittenFile> files_;  // a deque: the counting files point into it
};

}  // namespace pelk
