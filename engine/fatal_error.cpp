#include "fatal_error.h"

#include <utility>

namespace pelk {

const char kInternalReadName[] = "Internal List-Directed Read";

namespace {

const char* messageFormatOf(int number) {
  switch (number) {
    case kErrPermissionDenied:
      return "permission to access file denied";
    case kErrBackspace:
      return "BACKSPACE error";
    case kErrFileNotFound:
      return "file not found";
    case kErrOpenFailure:
      return "open failure";
    case kErrDuringWrite:
      return "error during write";
    case kErrDuringRead:
      return "error during read";
    case kErrNoSuchDevice:
      return "no such device";
    case kErrFileNameSpecification:
      return "file name specification error";
    case kErrWriteReadOnly:
      return "write to READONLY file";
    case kErrListDirectedSyntax:
      return "list-directed I/O syntax error";
  }
  return "unexpected error";
}

// `text` with the bytes below a blank, DEL, and those above it when
// `escapeHigh`, as \xNN.
std::string escaped(std::string_view text, bool escapeHigh) {
  static const char kHex[] = "0123456789abcdef";
  std::string result;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127 || (escapeHigh && byte > 127)) {
      result += "\\x";
      result += kHex[byte >> 4];
      result += kHex[byte & 15];
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace

// Control characters (a NUL or a line feed in a key, say) would cut or break
// the message, so they appear as \xNN; a path's other bytes are its letters.
std::string printable(const std::string& path) {
  return escaped(path, false);
}

std::string printableAscii(std::string_view text) {
  return escaped(text, true);
}

std::string groupedDigits(std::uint64_t value) {
  std::string digits = std::to_string(value);
  for (std::size_t i = digits.size(); i > 3; i -= 3)
    digits.insert(i - 3, ",");
  return digits;
}

namespace {

std::string describe(int number, Unit unit, const std::string& path) {
  return std::string(messageFormatOf(number)) + ", unit " + std::to_string(unit) + ", file " +
         printable(path);
}

}  // namespace

FatalError::FatalError(Cause cause, Subject subject, Unit unit, std::string path)
    : std::runtime_error(describe(errorNumberOf(cause), unit, path)),
      number_(errorNumberOf(cause)),
      unit_(unit),
      path_(std::move(path)),
      cause_(cause),
      subject_(subject) {}

std::string FatalError::message() const {
  return what();
}

std::string severeText(int number, Unit unit, const std::string& path) {
  return "severe (" + std::to_string(number) + "): " + describe(number, unit, path);
}

std::string FatalError::severeText() const {
  return "severe (" + std::to_string(number_) + "): " + message();
}

}  // namespace pelk
