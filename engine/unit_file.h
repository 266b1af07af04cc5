// What every open unit has, whether it reads or writes: its number, the
// file, the file's identity, the path that messages show and what the file
// is to the user (its subject).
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
  UnitFile(Unit unit, Subject subject, std::unique_ptr<SystemFile> file, std::string path)
      : unit_(unit),
        subject_(subject),
        file_(std::move(file)),
        identity_(file_->identity()),
        path_(std::move(path)) {}
  UnitFile(const UnitFile&) = delete;
  UnitFile& operator=(const UnitFile&) = delete;

  Unit unit() const { return unit_; }
  Subject subject() const { return subject_; }
  const std::string& path() const { return path_; }
  const SystemFile& file() const { return *file_; }
  const FileIdentity& identity() const { return identity_; }

 protected:
  // `said`: what the system answered, where it refused.
  [[noreturn]] void fail(Cause cause, SystemError said = {}) const {
    throw FatalError(cause, subject_, unit_, path_).withSystemError(std::move(said));
  }

  Unit unit_;
  Subject subject_;
  std::unique_ptr<SystemFile> file_;
  // Taken once: asking the system again at each open made n opens cost n² calls.
  FileIdentity identity_;
  std::string path_;
};

}  // namespace pelk
