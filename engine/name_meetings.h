// Whether two names are one file, as the medium they land on compares
// names: a file system that folds letter case (FAT and exFAT cards; NTFS as
// Windows uses it) takes names that differ only in letter case for one,
// another (ext4) tells them apart. What a folder does is asked of it, once
// (System::letterCaseOf), not known from the platform.
#pragma once

#include <map>
#include <string>

#include "system.h"

namespace pelk {

class NameMeetings {
 public:
  // `mayMakeFile`: a folder that tells nothing by what it holds may be asked
  // with a file made and removed at once; a dry run makes none.
  NameMeetings(System& system, bool mayMakeFile) : system_(system), mayMakeFile_(mayMakeFile) {}

  // Whether the folders of the full paths `a` and `b` are one by their
  // names: spelt alike, or differing only in letter case where the folder
  // above folds it. Each exists, or is to be made in a parent that exists.
  bool sameFolder(const std::string& a, const std::string& b);

  // A key that folders sameFolder() may take for one have alike: their
  // paths in any case.
  std::string folderKey(const std::string& folder) const {
    return nameInAnyCase(withoutEndSeparators(folder));
  }

  // Whether the names `a` and `b` in the folder `folder` (a full path) are
  // one file there; of a folder still to be made (`toMake`) its parent
  // decides.
  bool sameName(const std::string& folder, bool toMake, const std::string& a, const std::string& b);

 private:
  // A folder that tells nothing (or has no full path to ask by) is taken to
  // fold letter case: a meeting refused that was none costs the user a
  // second call, one missed mixes two raw files' outputs.
  bool folds(const std::string& path);
  bool isFullPath(const std::string& path);
  std::string withoutEndSeparators(std::string path) const;
  std::string parentOf(const std::string& path) const;

  System& system_;
  bool mayMakeFile_;
  std::map<std::string, bool> folds_;
};

}  // namespace pelk
