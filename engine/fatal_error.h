// The one error type of the engine: a file operation that failed.
//
// Every failure of the line-file layer is fatal. It travels up as a
// FatalError carrying the error number, the unit and the file's full path;
// each front end shows it and ends the process with the number as status.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace pelk {

using Unit = std::int32_t;

// Error numbers; each has its fixed message text (see FatalError::message).
enum ErrorNumber : int {
  kErrPermissionDenied = 9,
  kErrBackspace = 23,
  kErrFileNotFound = 29,
  kErrOpenFailure = 30,
  kErrDuringWrite = 38,
  kErrDuringRead = 39,
  kErrNoSuchDevice = 42,
  kErrFileNameSpecification = 43,
  kErrWriteReadOnly = 47,
  kErrListDirectedSyntax = 59,
};

// Integer parsing reports its failures against this pseudo unit and name.
constexpr Unit kInternalReadUnit = -5;
extern const char kInternalReadName[];  // "Internal List-Directed Read"

class FatalError : public std::runtime_error {
 public:
  FatalError(int number, Unit unit, std::string path);

  int number() const { return number_; }
  Unit unit() const { return unit_; }
  const std::string& path() const { return path_; }

  // The fixed text of the number with unit and path filled in, e.g.
  // "write to READONLY file, unit 12, file /survey/Pelk.log". Control
  // characters of the path are shown as \xNN.
  std::string message() const;

  // "severe (47): " followed by message().
  std::string severeText() const;

 private:
  int number_;
  Unit unit_;
  std::string path_;
};

}  // namespace pelk
