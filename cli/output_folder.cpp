#include "output_folder.h"

#include <algorithm>

#include "system_causes.h"

namespace pelk::cli {

namespace {

// `path` without separators at its end, but a root ("/", "C:\") whole.
std::string withoutEndSeparators(const System& system, std::string path) {
  while (path.size() > 1 && system.folderPart(path) == path && path[path.size() - 2] != ':')
    path.pop_back();
  return path;
}

// The folder `path` lies in: "" for a bare name, a root for itself.
std::string parentOf(const System& system, const std::string& path) {
  return withoutEndSeparators(system, system.folderPart(path));
}

bool isRoot(const System& system, const std::string& path) {
  return !path.empty() && system.folderPart(path) == path;
}

// Whether `path` begins at a root ("/", "C:\"), not at the current folder.
bool isFull(const System& system, std::string path) {
  for (path = withoutEndSeparators(system, path); !path.empty(); path = parentOf(system, path)) {
    if (isRoot(system, path)) return true;
  }
  return false;
}

// The name of the folder `path`, read from the path alone ("." and ".."
// followed back): "day01" of "survey/day01/" and of "day01/x/..". "" when
// the path does not tell it: a root, a drive, or "." and ".." alone.
std::string lastName(const System& system, std::string path) {
  int up = 0;
  for (path = withoutEndSeparators(system, path); !path.empty(); path = parentOf(system, path)) {
    std::string name = path.substr(system.folderPart(path).size());
    if (name.empty() || (name.size() == 2 && name[1] == ':')) break;  // a root or a drive
    if (name == ".") continue;
    if (name == "..") {
      ++up;
    } else if (up == 0) {
      return name;
    } else {
      --up;
    }
  }
  return "";
}

std::string replacedFields(const std::string& pattern, const std::string& stem,
                           const std::string& parent) {
  std::string result;
  for (std::size_t at = 0;;) {
    std::size_t name = pattern.find(kNameField, at);
    std::size_t folder = pattern.find(kParentField, at);
    std::size_t field = std::min(name, folder);
    result += pattern.substr(at, field - at);
    if (field == std::string::npos) return result;
    bool isName = field == name;
    result += isName ? stem : parent;
    at = field + (isName ? sizeof kNameField : sizeof kParentField) - 1;
  }
}

// Whether a folder may be made at `level`, whose parent exists: nothing
// lies under its name (not even a link that leads nowhere), and the parent
// takes a new one.
OpenError newFolderRefusal(System& system, const std::string& level) {
  return system.probeOutput(level, Access::kReadWrite, Sharing::kOthersRead).error;
}

// `pattern` with its placeholders filled in for `file`, into `path`;
// returns a usage error's problem, or "".
std::string filledIn(System& system, const std::string& pattern, const std::string& file,
                     std::string* path) {
  // A name of dots would lead out of the folder meant.
  std::string stem = rawFileStem(system, file);
  if (pattern.find(kNameField) != std::string::npos &&
      stem.find_first_not_of('.') == std::string::npos) {
    return file + ": its name gives no folder name for " + kNameField;
  }
  std::string parent;
  if (pattern.find(kParentField) != std::string::npos) {
    std::string problem = rawFileParent(system, file, &parent);
    if (!problem.empty()) return problem;
  }
  *path = withoutEndSeparators(system, replacedFields(pattern, stem, parent));
  return "";
}

// Each folder of `folder`'s path below `base`, outermost first, there or
// free to be made: the missing ones, and every one inside them, are
// noted to be made. Returns a usage error's problem, or "".
std::string checkFoldersBelow(System& system, const std::string& base, OutputFolder* folder) {
  std::vector<std::string> levels;
  for (std::string level = folder->path; level.size() > base.size();
       level = parentOf(system, level)) {
    levels.insert(levels.begin(), level);
  }
  for (const std::string& level : levels) {
    if (folder->toMake.empty()) {  // in a folder that exists: it may exist too
      OpenError problem = system.probeFolder(level);
      if (problem == OpenError::kNone) continue;
      if (problem != OpenError::kPathNotFound) return level + ": " + folderProblem(problem);
      problem = newFolderRefusal(system, level);
      if (problem != OpenError::kNone) return level + ": " + newFolderProblem(problem);
    }
    folder->toMake.push_back(level);
  }
  return "";
}

}  // namespace

bool hasPlaceholder(const std::string& pattern) {
  return pattern.find(kNameField) != std::string::npos ||
         pattern.find(kParentField) != std::string::npos;
}

std::string rawFileParent(System& system, const std::string& file, std::string* parent) {
  std::string folder = system.folderPart(file);
  *parent = lastName(system, folder);
  if (!parent->empty()) return "";
  std::string full = system.fullPath(folder.empty() ? "." : folder);
  *parent = lastName(system, full);
  if (!parent->empty()) return "";
  if (!isFull(system, full)) {
    return file + ": the current folder's path is too long to give a folder name for " +
           kParentField;
  }
  return file + ": a root folder holds it, which gives no folder name for " + kParentField;
}

std::string rawFileStem(const System& system, const std::string& file) {
  std::string name = file.substr(system.folderPart(file).size());
  std::size_t dot = name.rfind('.');
  return dot == 0 || dot == std::string::npos ? name : name.substr(0, dot);
}

std::string outputFolderOf(System& system, const std::string& pattern, const std::string& file,
                           OutputFolder* folder) {
  *folder = OutputFolder();
  if (pattern.empty()) return "";
  if (!hasPlaceholder(pattern)) {
    OpenError problem = system.probeFolder(pattern);
    if (problem != OpenError::kNone) return pattern + ": " + folderProblem(problem);
    folder->path = pattern;
    return "";
  }
  std::string problem = filledIn(system, pattern, file, &folder->path);
  if (!problem.empty()) return problem;
  // The folder before the first placeholder must exist.
  std::size_t first = std::min(pattern.find(kNameField), pattern.find(kParentField));
  std::string base = parentOf(system, pattern.substr(0, first));
  OpenError missing = system.probeFolder(base.empty() ? "." : base);
  if (missing != OpenError::kNone) return base + ": " + folderProblem(missing);
  return checkFoldersBelow(system, base, folder);
}

FolderRefusal makeOutputFolder(System& system, const OutputFolder& folder) {
  for (const std::string& level : folder.toMake) {
    OpenError error = system.makeFolder(level);
    if (error == OpenError::kNone) continue;
    FolderRefusal refused{error, level, system.lastError()};
    if (error != OpenError::kFolderInTheWay || system.probeFolder(level) != OpenError::kNone) {
      return refused;
    }
  }
  return {};
}

}  // namespace pelk::cli
