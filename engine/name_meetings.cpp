/*
 * Decides whether two folder paths, or two names in one folder, name one entry: alike spellings
 * always do, and spellings alike in any case do where the folder holding them folds letter case.
 * sameFolder climbs parent by parent, requiring each level's last names to match in any case, and
 * asks about folding only where spellings differ. Answers about folding are cached by folder path
 * in folds_, so the system is asked about each folder once per NameMeetings.
 */
#include "name_meetings.h"

namespace pelk {

namespace {

// Past this many bytes System::fullPath gives a name back as it came.
constexpr std::size_t kLongestFullPath = 256;

}  // namespace

bool NameMeetings::sameFolder(const std::string& a, const std::string& b) {
  std::string pathA = withoutEndSeparators(a);
  std::string pathB = withoutEndSeparators(b);
  // Two empty paths name no folder, so they never meet.
  if (pathA == pathB) return !pathA.empty();
  if (!isFullPath(pathA) || !isFullPath(pathB)) return false;
  std::string parentA = parentOf(pathA);
  std::string parentB = parentOf(pathB);
  std::string nameA = pathA.substr(system_.folderPart(pathA).size());
  std::string nameB = pathB.substr(system_.folderPart(pathB).size());
  if (parentA.empty() || parentB.empty() || nameA.empty() || nameB.empty()) return false;
  if (!sameNameInAnyCase(nameA, nameB) || !sameFolder(parentA, parentB)) return false;
  // Example: "/a/Data" and "/a/data" match in any case under one parent "/a", so they meet only if
  // "/a" folds.
  return nameA == nameB || folds(parentA);
}

bool NameMeetings::sameName(const std::string& folder, bool toMake, const std::string& a,
                            const std::string& b) {
  if (a == b) return true;
  if (!sameNameInAnyCase(a, b)) return false;
  return folds(toMake ? parentOf(withoutEndSeparators(folder)) : folder);
}

bool NameMeetings::folds(const std::string& path) {
  std::string folder = withoutEndSeparators(path);
  auto known = folds_.find(folder);
  if (known != folds_.end()) return known->second;
  bool folded =
      !isFullPath(folder) || system_.letterCaseOf(folder, mayMakeFile_) != LetterCase::kKept;
  folds_.emplace(folder, folded);
  return folded;
}

// A relative path would be asked against whatever folder is current now.
bool NameMeetings::isFullPath(const std::string& path) {
  return !path.empty() && path.size() <= kLongestFullPath && system_.fullPath(path) == path;
}

// A root ("/", "C:\") stays whole.
std::string NameMeetings::withoutEndSeparators(std::string path) const {
  // Strips separators one at a time while the path still ends in one: "/x//" becomes "/x".
  while (path.size() > 1 && system_.folderPart(path) == path && path[path.size() - 2] != ':')
    path.pop_back();
  return path;
}

std::string NameMeetings::parentOf(const std::string& path) const {
  return withoutEndSeparators(system_.folderPart(path));
}

}  // namespace pelk
