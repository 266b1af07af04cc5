// The floors flush what they wrote at the end, as a split does before it
// says it is done: the files, and the folder that holds their names.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

// Brings the folder of `path` to the medium.
inline bool syncFolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  bool synced = fsync(fd) == 0;
  return close(fd) == 0 && synced;
}
