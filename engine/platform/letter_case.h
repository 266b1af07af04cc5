// Names in the other letter case, by which the platform files ask a folder
// what its file system does with letter case.
#pragma once

#include <string>

namespace pelk {

// `name` with every letter A to Z in the other case; "" when it has none.
// These letters alone: every file system that folds letter case folds them,
// and they are the same bytes in every encoding of a name.
inline std::string otherLetterCase(std::string name) {
  bool changed = false;
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
      changed = true;
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
      changed = true;
    }
  }
  return changed ? name : std::string();
}

// The name of a file made only to ask a folder about letter case, removed at
// once: its letters are in both cases, so the other spelling differs.
inline std::string letterCaseProbeName(unsigned long process, int attempt) {
  return "Pelk-case-" + std::to_string(process) + "-" + std::to_string(attempt) + ".tmp";
}

}  // namespace pelk
