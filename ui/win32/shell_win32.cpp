#include "shell_win32.h"

#include <windows.h>

#include <commdlg.h>
#include <shellapi.h>

#include <vector>

#include "text_win32.h"

namespace pelk::ui {

using win32::utf16;

// The record that the file dialog's users on 32-bit Windows know: the full
// structure, with pvReserved, dwReserved and FlagsEx.
static_assert(sizeof(void*) != 4 || sizeof(OPENFILENAMEW) == 88);

bool Win32Shell::chooseOpenFile(WindowHandle owner, const OpenFileRequest& request,
                                std::string* path) {
  // The limit counts UTF-16 units, as Windows counts a path's length.
  std::vector<wchar_t> fileName(request.maxPathLength + 1, L'\0');
  utf16(request.initialName).copy(fileName.data(), request.maxPathLength);

  // One filter pair: name, NUL, pattern, NUL, and the closing NUL of c_str().
  std::wstring filter = utf16(request.filterName) + L'\0' + utf16(request.filterPattern) + L'\0';
  std::wstring title = utf16(request.title);

  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = static_cast<HWND>(owner);
  dialog.lpstrFilter = filter.c_str();
  dialog.nMaxCustFilter = 1;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = fileName.data();
  dialog.nMaxFile = static_cast<DWORD>(fileName.size());
  dialog.lpstrTitle = title.c_str();
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameW(&dialog)) return false;
  *path = win32::utf8(fileName.data());
  return true;
}

void Win32Shell::showFatalError(const FatalError& error) {
  MessageBoxW(nullptr, utf16(fatalBoxText(error)).c_str(), utf16(kFatalCaption).c_str(),
              MB_OK | MB_ICONHAND | MB_TASKMODAL | MB_SETFOREGROUND);
}

void Win32Shell::showInitError() {
  MessageBoxW(nullptr, utf16(kInitErrorText).c_str(), utf16(kInitErrorCaption).c_str(), MB_OK);
}

void Win32Shell::showRefusal(WindowHandle owner, const std::string& text) {
  MessageBoxW(static_cast<HWND>(owner), utf16(text).c_str(), utf16(kRefusalCaption).c_str(),
              MB_OK | MB_ICONWARNING);
}

void Win32Shell::openUrl(WindowHandle owner, const std::string& url) {
  ShellExecuteW(static_cast<HWND>(owner), L"open", utf16(url).c_str(), nullptr, nullptr,
                SW_SHOWMAXIMIZED);
}

void Win32Shell::endProcess(int status) {
  ExitProcess(static_cast<UINT>(status));
}

}  // namespace pelk::ui
