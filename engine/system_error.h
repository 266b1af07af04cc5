// What the operating system answered when it refused a call: its own code,
// the code's name and its text. A fatal error keeps it, so that the user
// (and a script reading --json) can see what the system said, not only what
// Pelk made of it.
#pragma once

#include <string>

namespace pelk {

struct SystemError {
  // errno on POSIX, GetLastError() on Windows; 0: the system said nothing
  // (the failure was found by Pelk itself, or the call gave no code).
  int code = 0;
  std::string name;  // "EPERM", "ERROR_ACCESS_DENIED"; "error 1234" for a code without a name
  std::string text;  // the system's own text, without a final full stop or line end

  bool known() const { return code != 0; }
};

}  // namespace pelk
