#include "output_registry.h"

#include <cstring>
#include <optional>

namespace pelk {

namespace {

const char kOutputExtension[] = ".raw";
const char kNewOutputText[] = "split block(s) to file:";

// Names that Windows takes for a device whatever their extension; current
// Windows also takes COM and LPT with the superscript digits 1 to 3, which
// a key holds as bytes of code page 1252 (B9, B2, B3).
const char* const kDeviceNames[] = {
    "CON",  "PRN",  "AUX",  "NUL",  "CONIN$", "CONOUT$", "COM1",    "COM2",    "COM3",    "COM4",
    "COM5", "COM6", "COM7", "COM8", "COM9",   "COM\xb9", "COM\xb2", "COM\xb3", "LPT1",    "LPT2",
    "LPT3", "LPT4", "LPT5", "LPT6", "LPT7",   "LPT8",    "LPT9",    "LPT\xb9", "LPT\xb2", "LPT\xb3",
};

// Windows reads the name before the first dot, without its trailing
// blanks: "CON .x" is the console as "CON.x" is.
bool isDeviceName(std::string_view key) {
  std::string base(trimmed(key.substr(0, key.find('.'))));
  for (char& c : base) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  for (const char* device : kDeviceNames) {
    if (base == device) return true;
  }
  return false;
}

// Why `key` may not name an output file on some platform: the cause that
// opening such a name fails with; nothing when the name is fine.
std::optional<Cause> outputNameError(std::string_view key) {
  for (char c : key) {
    if (c == '/' || c == '\\') return Cause::kKeyWithSlash;
  }
  for (char c : key) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || std::strchr("<>:\"|?*", c) != nullptr) return Cause::kBadName;
  }
  if (isDeviceName(key)) return Cause::kDeviceName;
  return std::nullopt;
}

}  // namespace

void toUpperAscii(KeyField& field) {
  for (char& c : field.chars) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
}

Unit OutputRegistry::registerOutput(std::string_view key) {
  KeyField lookupKey(key);
  toUpperAscii(lookupKey);
  for (std::size_t i = 0; i < registryNames_.size(); ++i) {
    if (registryNames_[i] == lookupKey) return kFirstOutputUnit + static_cast<Unit>(i);
  }

  Unit unit = kFirstOutputUnit + static_cast<Unit>(registryNames_.size());
  std::string name = files_.system().fileNameOfKey(trimmed(key)) + kOutputExtension;
  if (std::optional<Cause> cause = outputNameError(key)) {
    throw FatalError(*cause, Subject::kOutput, unit, files_.outputPathOf(name));
  }
  files_.openUnit(unit, name, FileRole::kOutput, Subject::kOutput);
  registryNames_.push_back(lookupKey);
  reportNewOutput(key);
  return unit;
}

void OutputRegistry::reportNewOutput(std::string_view key) {
  status_.appendStatusLine(kNewOutputText + std::string(key) + kOutputExtension);
  status_.repaintMainWindow();
}

Unit OutputRegistry::registryCount() const {
  return kFirstOutputUnit - 1 + static_cast<Unit>(registryNames_.size());
}

}  // namespace pelk
