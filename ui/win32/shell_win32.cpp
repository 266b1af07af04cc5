#include "shell_win32.h"

#include <windows.h>

#include <commdlg.h>
#include <shellapi.h>

#include <vector>

namespace pelk::ui {

// The record that the file dialog's users on 32-bit Windows know: the full
// structure, with pvReserved, dwReserved and FlagsEx.
static_assert(sizeof(void*) != 4 || sizeof(OPENFILENAMEA) == 88);

bool Win32Shell::chooseOpenFile(WindowHandle owner, const OpenFileRequest& request,
                                std::string* path) {
  std::vector<char> fileName(request.maxPathLength + 1, '\0');
  request.initialName.copy(fileName.data(), request.maxPathLength);

  // One filter pair: name, NUL, pattern, NUL, and the closing NUL of c_str().
  std::string filter = request.filterName + '\0' + request.filterPattern + '\0';

  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = static_cast<HWND>(owner);
  dialog.lpstrFilter = filter.c_str();
  dialog.nMaxCustFilter = 1;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = fileName.data();
  dialog.nMaxFile = static_cast<DWORD>(fileName.size());
  dialog.lpstrTitle = request.title.c_str();
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameA(&dialog)) return false;
  *path = fileName.data();
  return true;
}

void Win32Shell::showFatalError(const FatalError& error) {
  MessageBoxA(nullptr, fatalBoxText(error).c_str(), kFatalCaption,
              MB_OK | MB_ICONHAND | MB_TASKMODAL | MB_SETFOREGROUND);
}

void Win32Shell::showInitError() {
  MessageBoxA(nullptr, kInitErrorText, kInitErrorCaption, MB_OK);
}

namespace {

// The application's texts are in the ANSI code page, as the engine's names.
std::wstring boxText(const std::string& text) {
  if (text.empty()) return std::wstring();
  int size = static_cast<int>(text.size());
  int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, result.data(), length);
  return result;
}

}  // namespace

void Win32Shell::showRefusal(WindowHandle owner, const std::string& text) {
  MessageBoxW(static_cast<HWND>(owner), boxText(text).c_str(), boxText(kRefusalCaption).c_str(),
              MB_OK | MB_ICONWARNING);
}

void Win32Shell::openUrl(WindowHandle owner, const std::string& url) {
  ShellExecuteA(static_cast<HWND>(owner), "open", url.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
}

void Win32Shell::endProcess(int status) {
  ExitProcess(static_cast<UINT>(status));
}

}  // namespace pelk::ui
