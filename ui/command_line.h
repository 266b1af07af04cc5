// The pelk-split command that does what the window could not, as a user
// types it into the platform's shell: the window's boxes name it where the
// command line has a way past what stopped a split.
#pragma once

#include <string>

#include "system.h"

namespace pelk::ui {

// `argument` as `shell` reads it back unchanged: in single quotes for a
// POSIX shell (a quote in it as '\''), in double quotes for cmd (backslashes
// before the closing quote doubled).
std::string quotedFor(CommandShell shell, const std::string& argument);

// "pelk-split OPTIONS [-o FOLDER] RAWFILE": `options` as the cause table
// gives them ("--keep-going"), the folder the outputs went to when one was
// chosen (none when `options` name one themselves), the raw file's whole
// path; each path quoted for `shell`.
std::string pelkSplitCommand(CommandShell shell, const std::string& options,
                             const std::string& outputFolder, const std::string& rawFile);

}  // namespace pelk::ui
