// Text at the Windows boundary: the one place where names change encoding.
//
// Inside, paths and messages are UTF-8, and a key is the bytes the receiver
// wrote. Windows takes UTF-16 in its W calls; the bytes of a key are read in
// the system's ANSI code page, as the A calls have always read them, so a
// key keeps the file name it has always had.
#pragma once

#include <string>

#include "utf16.h"

namespace pelk::win32 {

// Bytes of the ANSI code page to UTF-16, as the A calls convert them.
std::wstring ansiToUtf16(const std::string& ansi);

// UTF-16 to the ANSI code page. False when a character has no byte of its
// own there (none is guessed at): `*ansi` is then of no use.
bool utf16ToAnsi(const std::wstring& text, std::string* ansi);

// `path` as a W call takes it: UTF-16, and when its full path is longer
// than MAX_PATH takes, the full path with the \\?\ prefix, which takes up to
// 32767 characters where the system allows long paths at all.
std::wstring widePath(const std::string& path);

}  // namespace pelk::win32
