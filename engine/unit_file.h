// What every open unit has, whether it reads or writes: its number, the
// file, the file's identity and the path that messages show.
//
// A line on disk is a run of bytes ended by LF. A reading unit drops one CR
// right before the LF and reads a last line without LF as a line; a writing
// unit ends every line with CR LF. Bytes pass through unchanged.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "fatal_error.h"
#include "system.h"

namespace pelk {

constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kTab = '\t';

class UnitFile {
 public:
  UnitFile(Unit unit, std::unique_ptr<SystemFile> file, std::string path)
      : unit_(unit), file_(std::move(file)), identity_(file_->identity()), path_(std::move(path)) {}
  UnitFile(const UnitFile&) = delete;
  UnitFile& operator=(const UnitFile&) = delete;

  Unit unit() const { return unit_; }
  const std::string& path() const { return path_; }
  const SystemFile& file() const { return *file_; }
  const FileIdentity& identity() const { return identity_; }

 protected:
  [[noreturn]] void fail(Cause cause) const { throw FatalError(cause, unit_, path_); }

  Unit unit_;
  std::unique_ptr<SystemFile> file_;
  // Taken once: asking the system again at each open made n opens cost n² calls.
  FileIdentity identity_;
  std::string path_;
};

}  // namespace pelk
