// pelk_window_shot RAWFILE IMAGE.ppm: splits RAWFILE in pelk.exe's window
// and saves a picture of the window as it then looks (for the README).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dialog_template.h"
#include "driver_win32.h"

namespace {

using namespace pelk::win32test;

// The window's screen pixels, as a binary PPM.
bool saveWindow(HWND window, const std::wstring& path) {
  // The capture covers the window's whole outer rectangle in screen coordinates, caption and
  // borders included, and BitBlt later reads the screen from frame.left and frame.top.
  RECT frame;
  GetWindowRect(window, &frame);
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(format.bmiHeader);
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;  // top row first
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  // A 32-bit DIB section exposes its pixels through bits, four bytes per pixel in the order blue,
  // green, red, then an unused byte.
  HBITMAP bitmap = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  // Copies from the screen's DC rather than the window's, so anything on screen over the window's
  // rectangle ends up in the picture too.
  BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);

  // The PPM header is P6, width, height and a maximum sample of 255; a 500 by 300 window gives
  // "P6\n500 300\n255\n" followed by 450000 pixel bytes.
  std::string image = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  const auto* pixels = static_cast<const unsigned char*>(bits);
  // Reorders each pixel's bytes from blue-green-red to red-green-blue and drops the fourth byte.
  for (int i = 0; i < width * height; ++i) {
    image += static_cast<char>(pixels[4 * i + 2]);
    image += static_cast<char>(pixels[4 * i + 1]);
    image += static_cast<char>(pixels[4 * i]);
  }
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);

  // Opened in binary mode so that no newline translation alters the pixel bytes.
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file) return false;
  bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
  // fclose runs even after a short write, and either failure makes the result false.
  return std::fclose(file) == 0 && written;
}

int fail(const char* what) {
  std::fprintf(stderr, "pelk_window_shot: %s\n", what);
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return fail("usage: pelk_window_shot RAWFILE IMAGE.ppm");
  WorkFolder folder("screenshot");
  // The raw file is copied into the work folder as survey.raw and opened from there, so the
  // split's outputs go to that folder.
  if (!CopyFileW(argv[1], folder.file("survey.raw").c_str(), FALSE)) return fail("cannot copy");
  Process pelk(exeFolder() + L"pelk.exe", folder.path());
  HWND window = pelk.waitForWindow(widen(pelk::ui::mainDialogCaption()));
  if (!window) return fail("no window");
  if (!openRawFile(pelk, window, folder.file("survey.raw"))) return fail("cannot open");
  HWND list = GetDlgItem(window, pelk::ui::IDC_STATUS_LIST);
  // Counts the lines already shown after the open, so the wait below accepts only a line that the
  // split appended.
  std::size_t opened = listLines(list).size();
  press(GetDlgItem(window, pelk::ui::IDC_SPLIT));
  // The summary's last line ends the split.
  if (!waitUntil([&] {
        std::vector<std::wstring> lines = listLines(list);
        // rfind at position 0 tests whether the last line begins with "discarded ".
        return lines.size() > opened && lines.back().rfind(L"discarded ", 0) == 0;
      })) {
    return fail("no summary");
  }
  Sleep(500);  // the last repaint
  bool saved = saveWindow(window, argv[2]);
  // Asks pelk.exe to close as its close box would, then waits for it to exit; its exit code plays
  // no part in this program's result.
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  DWORD code = 1;
  pelk.waitForExit(&code);
  return saved ? 0 : fail("cannot save the picture");
}
