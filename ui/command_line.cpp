/*
 * Builds the pelk-split command line that the fatal-error box names, quoting each path for the
 * given shell so that the shell hands it back to pelk-split unchanged.
 */
#include "command_line.h"

namespace pelk::ui {

std::string quotedFor(CommandShell shell, const std::string& argument) {
  if (shell == CommandShell::kCmd) {
    std::size_t backslashes = 0;
    while (backslashes < argument.size() && argument[argument.size() - 1 - backslashes] == '\\')
      ++backslashes;
    return "\"" + argument + std::string(backslashes, '\\') + "\"";
  }
  std::string quoted = "'";
  for (char c : argument)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string pelkSplitCommand(CommandShell shell, const std::string& options,
                             const std::string& outputFolder, const std::string& rawFile) {
  std::string command = "pelk-split " + options;
  // Adds -o only when the options do not already begin with "-o ", so the folder is never named
  // twice.
  if (!outputFolder.empty() && options.rfind("-o ", 0) != 0) {
    command += " -o " + quotedFor(shell, outputFolder);
  }
  return command + " " + quotedFor(shell, rawFile);
}

}  // namespace pelk::ui
