#include "text_win32.h"

#include <windows.h>

#include <vector>

namespace pelk::win32 {

namespace {

std::wstring toWide(UINT codePage, const std::string& text) {
  if (text.empty()) return std::wstring();
  int size = static_cast<int>(text.size());
  int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, result.data(), length);
  return result;
}

// The full path of `path` by GetFullPathNameW, in a buffer sized from what
// it asks for; `path` itself when it has none.
std::wstring fullWidePath(const std::wstring& path) {
  DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::vector<wchar_t> full(needed);
  DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  return std::wstring(full.data(), length);
}

bool startsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, wcslen(prefix), prefix) == 0;
}

}  // namespace

std::wstring utf16(const std::string& utf8) {
  return toWide(CP_UTF8, utf8);
}

std::string utf8(const std::wstring& utf16) {
  if (utf16.empty()) return std::string();
  int size = static_cast<int>(utf16.size());
  int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, result.data(), length, nullptr, nullptr);
  return result;
}

std::string utf8(const wchar_t* utf16) {
  return utf8(std::wstring(utf16 ? utf16 : L""));
}

std::wstring ansiToUtf16(const std::string& ansi) {
  return toWide(CP_ACP, ansi);
}

bool utf16ToAnsi(const std::wstring& text, std::string* ansi) {
  ansi->clear();
  if (text.empty()) return true;
  int size = static_cast<int>(text.size());
  BOOL guessed = FALSE;
  int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), size, nullptr, 0,
                                   nullptr, &guessed);
  if (length == 0 || guessed) return false;
  ansi->resize(static_cast<std::size_t>(length));
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), size, ansi->data(), length,
                      nullptr, &guessed);
  // A character that has no byte of its own can still come back as itself
  // through another one: only what converts back unchanged fits.
  return !guessed && ansiToUtf16(*ansi) == text;
}

std::wstring widePath(const std::string& path) {
  std::wstring wide = utf16(path);
  if (startsWith(wide, L"\\\\?\\") || startsWith(wide, L"\\\\.\\")) return wide;
  // A short name can still be long in full: a relative one in a deep folder.
  std::wstring full = fullWidePath(wide);
  if (full.size() < MAX_PATH || startsWith(full, L"\\\\.\\")) return wide;
  // The prefix turns off every rewriting of the path: it must be full, with
  // backslashes only, as GetFullPathNameW gives it.
  if (startsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace pelk::win32
