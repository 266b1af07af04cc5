// UTF-16 text for the W calls of Windows, from and to the UTF-8 that paths
// and messages are everywhere else. The Win32 window needs it as much as
// the system does; the rest of the Windows text boundary (the ANSI code
// page, long paths) stays with the system, in platform/text_win32.h. Made
// by platform/text_win32.cpp: Windows only.
#pragma once

#include <string>

namespace pelk::win32 {

// UTF-8 to UTF-16; a byte that is not UTF-8 becomes U+FFFD.
std::wstring utf16(const std::string& utf8);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf8(const std::wstring& utf16);
std::string utf8(const wchar_t* utf16);

}  // namespace pelk::win32
