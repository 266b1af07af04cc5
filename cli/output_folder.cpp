#include "output_folder.h"

#include "system_causes.h"

namespace pelk::cli {

namespace {

// `path` without separators at its end, but a root ("/", "C:\") whole.
std::string withoutEndSeparators(const System& system, std::string path) {
  while (path.size() > 1 && system.folderPart(path) == path && path[path.size() - 2] != ':')
    path.pop_back();
  return path;
}

std::string replacedNames(const std::string& pattern, const std::string& stem) {
  std::string result;
  for (std::size_t at = 0;;) {
    std::size_t field = pattern.find(kNameField, at);
    result += pattern.substr(at, field - at);
    if (field == std::string::npos) return result;
    result += stem;
    at = field + sizeof kNameField - 1;
  }
}

}  // namespace

std::string rawFileStem(const System& system, const std::string& file) {
  std::string name = file.substr(system.folderPart(file).size());
  std::size_t dot = name.rfind('.');
  return dot == 0 || dot == std::string::npos ? name : name.substr(0, dot);
}

std::string outputFolderOf(System& system, const std::string& pattern, const std::string& file,
                           OutputFolder* folder) {
  *folder = OutputFolder();
  if (pattern.empty()) return "";
  if (pattern.find(kNameField) == std::string::npos) {
    OpenError problem = system.probeFolder(pattern);
    if (problem != OpenError::kNone) return pattern + ": " + folderProblem(problem);
    folder->path = pattern;
    return "";
  }
  // A name of dots would lead out of the folder meant.
  std::string stem = rawFileStem(system, file);
  if (stem.find_first_not_of('.') == std::string::npos) {
    return file + ": its name gives no folder name for " + kNameField;
  }
  folder->path = withoutEndSeparators(system, replacedNames(pattern, stem));
  OpenError problem = system.probeFolder(folder->path);
  if (problem == OpenError::kNone) return "";
  if (problem != OpenError::kPathNotFound) return folder->path + ": " + folderProblem(problem);
  std::string parent = withoutEndSeparators(system, system.folderPart(folder->path));
  if (parent.empty()) parent = ".";
  problem = system.probeFolder(parent);
  if (problem != OpenError::kNone) return parent + ": " + folderProblem(problem);
  folder->toMake = true;
  return "";
}

}  // namespace pelk::cli
