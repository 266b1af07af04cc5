// The output registry: one output file per output key.
//
// A key is compared without regard to the case of a-z. The first time a key
// comes it gets the next unit from 100 on, its file "<key>.raw" is opened
// in the output folder (named in the letter case of that first time), and
// the status list gains "split block(s) to file:<key>.raw". Later calls
// return the same unit and do nothing else. Output files stay open until the
// process ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "line_buffer.h"
#include "line_files.h"
#include "status_list.h"

namespace pelk {

constexpr std::size_t kKeyLength = 12;
using KeyField = Field<kKeyLength>;

// Upper-cases a to z, leaving every other byte (those above 127 included).
void toUpperAscii(KeyField& field);

class OutputRegistry {
 public:
  OutputRegistry(LineFiles& files, StatusList& status) : files_(files), status_(status) {}

  // The unit of `key`'s output file, opening the file the first time. A key
  // that could name a file outside the output folder, or one the file
  // system would refuse or treat as a device, is fatal before anything is
  // opened: it must split the same way on every platform.
  Unit registerOutput(std::string_view key);

  void reportNewOutput(std::string_view key);

  // The highest unit handed out so far; 99 while no key is registered.
  Unit registryCount() const;

 private:
  LineFiles& files_;
  StatusList& status_;
  std::vector<KeyField> registryNames_;  // entry i belongs to unit 100 + i
};

}  // namespace pelk
