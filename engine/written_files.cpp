/*
 * Joins each file's lines and bytes, counted on the way to disk, with the engine's blocks.
 */
#include "written_files.h"

namespace pelk {

std::deque<WrittenFile> writtenFiles(const CountingSystem& counting, const Engine& engine) {
  std::deque<WrittenFile> files = counting.files();
  addBlockCounts(engine, files);
  return files;
}

}  // namespace pelk
