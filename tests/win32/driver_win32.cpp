/*
 * Drives a separately started program from outside for Win32 tests. It starts and ends the
 * process, finds its windows and controls by class and text, reads list boxes and static texts,
 * and feeds it keyboard and mouse input through SendInput or posted messages. Work folders,
 * read-only files and protected folders put files and folders into set states; under Wine the last
 * two run chattr on the path Wine maps to Unix, then poll until the change shows. Most waits go
 * through waitUntil, so callers check for an effect rather than a return code, and text crosses
 * between UTF-8 and UTF-16 through widen and narrow.
 */
#include "driver_win32.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "dialog_template.h"

namespace pelk::win32test {

namespace {

// Interval between waitUntil's checks: with a 1500 ms timeout the condition is checked at 0, 20,
// …, 1500 ms, 76 times at most.
constexpr int kPollMs = 20;
// Ids of the file-open dialog's controls (the system's dialog template).
constexpr int kFileNameBox = 0x47c;  // cmb13
// The file-open dialog's Open button carries the standard IDOK id.
constexpr int kOpenButton = IDOK;

// Looks for the wine_get_version export of ntdll; a non-null address converts to true.
bool isWine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version");
}

// Asks Wine's kernel32 for the Unix form of a Windows path and throws outside Wine or when no name
// comes back. The returned buffer is copied, then freed on the process heap.
std::string unixPath(const std::wstring& path) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
  // Through void (*)(), the type that converts to any function type.
  auto toUnix = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(found));
  // A failed lookup gives a null FARPROC, which stays null through both casts.
  if (!toUnix) throw std::runtime_error("no Unix file names outside Wine");
  char* name = toUnix(path.c_str());
  if (!name) throw std::runtime_error("no Unix name for " + narrow(path));
  std::string result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// Starts a command line without waiting: Wine gives no exit code of a Unix
// program, so callers look for its effect instead.
void launch(const std::wstring& commandLine) {
  // CreateProcessW may write into its command-line buffer, so a modifiable copy is passed rather
  // than the const argument.
  std::wstring line = commandLine;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info)) {
    throw std::runtime_error("cannot start " + narrow(commandLine));
  }
  // Both handles are closed at once, and the started process runs on unwatched.
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

// Opens the existing file for writing with read and write sharing, so another open reader does not
// make the answer false; a missing file counts as not writable.
bool isWritable(const std::wstring& path) {
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

// In-out record for matchWindow, passed through EnumWindows' LPARAM: the first three fields
// filter, and found holds the first match or stays null.
struct WindowSearch {
  DWORD processId;
  const std::wstring* caption;
  const wchar_t* className;
  HWND found;
};

// Skips windows of other processes and hidden ones, then needs an exact class name and full window
// text; returning FALSE stops EnumWindows at the first match.
BOOL CALLBACK matchWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId != search->processId || !IsWindowVisible(window)) return TRUE;
  wchar_t className[64];
  GetClassNameW(window, className, 64);
  if (std::wstring(className) != search->className || textOf(window) != *search->caption) {
    return TRUE;
  }
  search->found = window;
  return FALSE;
}

// Adds the text of each Static child in enumeration order; returning TRUE keeps EnumChildWindows
// going so every one is gathered.
BOOL CALLBACK collectStatic(HWND window, LPARAM param) {
  wchar_t className[64];
  GetClassNameW(window, className, 64);
  if (std::wstring(className) == L"Static") {
    reinterpret_cast<std::vector<std::wstring>*>(param)->push_back(textOf(window));
  }
  return TRUE;
}

struct EditSearch {
  HWND found;
};

// Stops at the first Edit child; chooseFile uses it to reach the edit inside the file name combo
// box.
BOOL CALLBACK matchEdit(HWND window, LPARAM param) {
  wchar_t className[64];
  GetClassNameW(window, className, 64);
  if (std::wstring(className) != L"Edit") return TRUE;
  reinterpret_cast<EditSearch*>(param)->found = window;
  return FALSE;
}

}  // namespace

// Two passes: a null buffer yields the UTF-16 length (two UTF-8 bytes for "é" give 1), then the
// second call fills the string. Empty input returns before either call.
std::wstring widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// The same two passes in the other direction; since the length is given explicitly, the result has
// no terminating NUL and embedded NULs survive.
std::string narrow(const std::wstring& text) {
  if (text.empty()) return std::string();
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                      nullptr, nullptr);
  return result;
}

// Checks before each sleep and once more when the wait reaches the timeout, so a timeout of 0 or
// less means exactly one check.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
  for (int waited = 0;; waited += kPollMs) {
    if (condition()) return true;
    if (waited >= timeoutMs) return false;
    Sleep(kPollMs);
  }
}

// Keeps everything up to and including the last slash or backslash, so C:\t\a.exe gives C:\t\.
std::wstring exeFolder() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

// Creates dialog-tests beside the executable, ignoring whether it already exists, then clears any
// leftover folder of this name so the create below can succeed; failing it throws. path_ ends in a
// backslash so names can be appended directly.
WorkFolder::WorkFolder(const std::string& name) {
  std::wstring parent = exeFolder() + L"dialog-tests\\";
  CreateDirectoryW(parent.c_str(), nullptr);
  path_ = parent + widen(name) + L"\\";
  clear();
  if (!CreateDirectoryW(path_.c_str(), nullptr)) {
    throw std::runtime_error("cannot create " + narrow(path_));
  }
}

WorkFolder::~WorkFolder() {
  clear();
}

// Deletes only plain files, since fileNames skips directories, then removes the folder;
// RemoveDirectoryW fails while anything remains, and failures are ignored here.
void WorkFolder::clear() const {
  for (const std::string& name : fileNames())
    DeleteFileW(file(name).c_str());
  RemoveDirectoryW(path_.c_str());
}

// CREATE_ALWAYS truncates an existing file; a failed open, failed write or short write throws,
// after any open handle is closed.
void WorkFolder::write(const std::string& name, const std::string& bytes) const {
  HANDLE handle = CreateFileW(file(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  bool ok = handle != INVALID_HANDLE_VALUE &&
            WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size();
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  if (!ok) throw std::runtime_error("cannot write " + name);
}

// Reads in 4096-byte chunks until ReadFile fails or reports 0 bytes; a file that cannot be opened
// throws, unlike the free readFile.
std::string WorkFolder::read(const std::string& name) const {
  HANDLE handle = CreateFileW(file(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot read " + name);
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(handle, chunk, sizeof(chunk), &got, nullptr) && got > 0)
    bytes.append(chunk, got);
  CloseHandle(handle);
  return bytes;
}

// Names of non-directory entries, sorted by their UTF-8 bytes for a stable order; a missing folder
// yields an empty list.
std::vector<std::string> WorkFolder::fileNames() const {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((path_ + L"*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      names.push_back(narrow(entry.cFileName));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

// Sets the read-only attribute first; if the file still opens for writing under Wine, the Unix
// immutable flag is set as well, and a file still writable after that makes the constructor throw.
ReadOnlyFile::ReadOnlyFile(std::wstring path) : path_(std::move(path)) {
  SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY);
  if (isWritable(path_) && isWine()) setImmutable(true);
  if (isWritable(path_)) throw std::runtime_error("cannot make read-only: " + narrow(path_));
}

// Reverses the constructor: the immutable flag is cleared only while the file is unwritable under
// Wine, then the attributes go back to normal.
ReadOnlyFile::~ReadOnlyFile() {
  if (!isWritable(path_) && isWine()) setImmutable(false);
  SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Runs chattr without waiting for it, then polls until writability is the opposite of the
// requested flag; the poll's result is dropped, so the constructor's last check is what reports
// failure.
void ReadOnlyFile::setImmutable(bool immutable) const {
  launch(std::wstring(L"/usr/bin/chattr ") + (immutable ? L"+i" : L"-i") + L" \"" +
         widen(unixPath(path_)) + L"\"");
  waitUntil([&] { return isWritable(path_) != immutable; });
}

namespace {

// Whether a new file may be made in `folder` (with a final backslash).
bool takesNewFiles(const std::wstring& folder) {
  // CREATE_NEW with delete-on-close makes a probe that vanishes when its handle closes; an
  // existing probe.tmp also yields false.
  HANDLE handle = CreateFileW((folder + L"probe.tmp").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

}  // namespace

// Sets the immutable flag on the folder, then throws if a new file can still be made inside it.
ProtectedFolder::ProtectedFolder(std::wstring path) : path_(std::move(path)) {
  setImmutable(true);
  if (takesNewFiles(path_)) throw std::runtime_error("cannot protect " + narrow(path_));
}

ProtectedFolder::~ProtectedFolder() {
  setImmutable(false);
}

// Throws outside Wine; otherwise the same pattern as ReadOnlyFile::setImmutable, except the poll
// watches whether new files can be made. path_ needs a final backslash so the probe lands inside.
void ProtectedFolder::setImmutable(bool immutable) const {
  if (!isWine()) throw std::runtime_error("folders are protected only under Wine");
  std::string folder = unixPath(path_);
  launch(std::wstring(L"/usr/bin/chattr ") + (immutable ? L"+i" : L"-i") + L" \"" + widen(folder) +
         L"\"");
  waitUntil([&] { return takesNewFiles(path_) != immutable; });
}

// The executable is quoted so a path with spaces stays one argument, and arguments follow after a
// space; workFolder becomes the process's current directory. Start failure throws.
Process::Process(const std::wstring& exe, const std::wstring& workFolder,
                 const std::wstring& arguments) {
  std::wstring commandLine = L"\"" + exe + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      workFolder.c_str(), &startup, &info_)) {
    throw std::runtime_error("cannot start " + narrow(exe));
  }
}

// A process still running (a zero wait gives WAIT_TIMEOUT) is ended with exit code 99 and awaited
// up to kDefaultTimeoutMs before its handles close.
Process::~Process() {
  if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(info_.hProcess, 99);
    WaitForSingleObject(info_.hProcess, kDefaultTimeoutMs);
  }
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

// One immediate scan of all top-level windows, with no waiting.
bool Process::hasWindow(const std::wstring& caption, const wchar_t* className) const {
  WindowSearch search{info_.dwProcessId, &caption, className, nullptr};
  EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found != nullptr;
}

// Rescans all top-level windows on each poll; found stays null until a match, so the same record
// is reused, and null comes back on timeout.
HWND Process::waitForWindow(const std::wstring& caption, const wchar_t* className,
                            int timeoutMs) const {
  WindowSearch search{info_.dwProcessId, &caption, className, nullptr};
  waitUntil(
      [&] {
        EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      timeoutMs);
  return search.found;
}

// False on timeout or a failed wait; otherwise the exit code is written to *code.
bool Process::waitForExit(DWORD* code, int timeoutMs) const {
  if (WaitForSingleObject(info_.hProcess, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) {
    return false;
  }
  return GetExitCodeProcess(info_.hProcess, code) != 0;
}

// One extra character leaves room for the NUL that WM_GETTEXT writes; the string is then cut to
// the count actually copied, which may be shorter if the text changed between the two messages.
std::wstring textOf(HWND window) {
  auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  auto copied =
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

// Takes a full path and returns "<missing>" rather than throwing when the file cannot be opened.
std::string readFile(const std::wstring& path) {
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(handle, chunk, sizeof(chunk), &got, nullptr) && got > 0)
    bytes.append(chunk, got);
  CloseHandle(handle);
  return bytes;
}

namespace {

struct ButtonSearch {
  const std::wstring* text;
  HWND found;
};

// Matches the first Button child whose text equals the wanted text exactly, & marks included.
BOOL CALLBACK matchButton(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<ButtonSearch*>(param);
  wchar_t className[64];
  GetClassNameW(window, className, 64);
  if (std::wstring(className) != L"Button" || textOf(window) != *search->text) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

HWND findButton(HWND dialog, const std::wstring& text) {
  ButtonSearch search{&text, nullptr};
  EnumChildWindows(dialog, matchButton, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Reads at most 255 characters; the string ends at the first NUL in the buffer.
std::wstring caption(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

// For each item, LB_GETTEXT returns the characters copied without the NUL, which sets the final
// length.
std::vector<std::wstring> listLines(HWND list) {
  std::vector<std::wstring> lines;
  auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (WPARAM i = 0; i < static_cast<WPARAM>(count); ++i) {
    auto length = SendMessageW(list, LB_GETTEXTLEN, i, 0);
    std::wstring line(static_cast<std::size_t>(length) + 1, L'\0');
    line.resize(static_cast<std::size_t>(
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()))));
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::wstring> staticTexts(HWND dialog) {
  std::vector<std::wstring> texts;
  EnumChildWindows(dialog, collectStatic, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

bool isChecked(HWND box) {
  return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Posted, not sent, so this returns before the target handles the click, and a click that opens a
// modal dialog in the other process does not block the test.
void press(HWND button) {
  PostMessageW(button, BM_CLICK, 0, 0);
}

// True when the items from the top index down fit the client height: 10 items, top 4 and item
// height 16 give 96, which fits a client 100 high. An empty list or an error result (negative)
// gives false.
bool showsLastLine(HWND list) {
  RECT inside;
  GetClientRect(list, &inside);
  LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  LRESULT height = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
  return count > 0 && height > 0 && top >= 0 && (count - top) * height <= inside.bottom;
}

// Waits for at least count lines, not exactly count.
bool waitForLines(HWND list, std::size_t count) {
  return waitUntil([&] { return listLines(list).size() >= count; });
}

// Queues key down and up, wrapped in Alt down and up when asked, and hands them to one SendInput
// call so they go in as one series.
void sendKey(WORD virtualKey, Modifier modifier) {
  std::vector<INPUT> inputs;
  auto key = [&](WORD code, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = code;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(code, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
  };
  if (modifier == Modifier::kAlt) key(VK_MENU, false);
  key(virtualKey, false);
  key(virtualKey, true);
  if (modifier == Modifier::kAlt) key(VK_MENU, true);
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Each UTF-16 unit goes in as a KEYEVENTF_UNICODE down-and-up pair, independent of the keyboard
// layout; "ab" makes four events.
void typeText(const std::wstring& text) {
  std::vector<INPUT> inputs;
  for (wchar_t c : text) {
    for (DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wScan = c;
      input.ki.dwFlags = KEYEVENTF_UNICODE | up;
      inputs.push_back(input);
    }
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Absolute coordinates span 0 to 65535 over the primary screen, scaled by width minus one with
// rounding: on a 1920-wide screen x 960 becomes (960·65535+959)/1919 = 32785. The press and
// release follow at the new position.
void clickAt(POINT point) {
  INPUT inputs[3] = {};
  int width = GetSystemMetrics(SM_CXSCREEN) - 1;
  int height = GetSystemMetrics(SM_CYSCREEN) - 1;
  inputs[0].type = INPUT_MOUSE;
  inputs[0].mi.dx = (point.x * 65535 + width / 2) / width;
  inputs[0].mi.dy = (point.y * 65535 + height / 2) / height;
  inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  inputs[1].type = INPUT_MOUSE;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs[2].type = INPUT_MOUSE;
  inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(3, inputs, sizeof(INPUT));
}

// Centre of the window rectangle in screen coordinates, rounded down.
POINT centreOf(HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// SetForegroundWindow may be refused, so success is judged by polling the foreground window.
bool bringToFront(HWND window) {
  SetForegroundWindow(window);
  return waitUntil([&] { return GetForegroundWindow() == window; });
}

// Reads the focus of the window's own GUI thread, which also works for another process; null on
// failure or when nothing has focus.
HWND focusOf(HWND window) {
  GUITHREADINFO thread{};
  thread.cbSize = sizeof(thread);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread)) return nullptr;
  return thread.hwndFocus;
}

// Border width is the client area's offset from the frame's left edge; x lies half a caption
// button in from the inner right edge, so frame right 800, border 8 and SM_CXSIZE 36 give 774, and
// y lies half a caption height above the client top.
POINT closeBoxOf(HWND window) {
  RECT frame;
  GetWindowRect(window, &frame);
  POINT client{0, 0};
  ClientToScreen(window, &client);
  int border = client.x - frame.left;
  int caption = GetSystemMetrics(SM_CYCAPTION);
  return POINT{frame.right - border - GetSystemMetrics(SM_CXSIZE) / 2, client.y - caption / 2};
}

namespace {

// Any pixel of this colour in the covered area counts as the cover having shown.
constexpr COLORREF kCoverColour = RGB(255, 0, 255);  // never part of a window

// Dispatches this thread's messages for about the given time, in 10 ms steps, so the cover window
// made here gets painted and destroyed.
void pumpFor(int milliseconds) {
  DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
  while (GetTickCount() < end) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(10);
  }
}

// The screen's pixels in `area`, row by row.
std::vector<COLORREF> screenPixels(const RECT& area) {
  // One BitBlt copies the area into a memory bitmap, then each pixel is read, width times height
  // values in all.
  int width = area.right - area.left;
  int height = area.bottom - area.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      pixels.push_back(GetPixel(memory, x, y));
  }
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

}  // namespace

// Shrinks the control's rectangle by 4 pixels a side, records it, shows a topmost non-activating
// popup in the cover colour over it, and checks that colour appears. After the popup is destroyed
// it waits up to 1500 ms for the pixels to equal the first capture; true only if both hold.
bool coverLeavesNoTrace(HWND control) {
  RECT area;
  GetWindowRect(control, &area);
  InflateRect(&area, -4, -4);
  std::vector<COLORREF> before = screenPixels(area);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hbrBackground = CreateSolidBrush(kCoverColour);
  windowClass.lpszClassName = L"PelkTestCover";
  RegisterClassW(&windowClass);
  HWND cover = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                               windowClass.lpszClassName, L"", WS_POPUP, area.left, area.top,
                               area.right - area.left, area.bottom - area.top, nullptr, nullptr,
                               windowClass.hInstance, nullptr);
  ShowWindow(cover, SW_SHOWNOACTIVATE);
  UpdateWindow(cover);
  pumpFor(300);
  std::vector<COLORREF> covered = screenPixels(area);
  bool shown = std::count(covered.begin(), covered.end(), kCoverColour) > 0;
  DestroyWindow(cover);
  pumpFor(50);
  // The control as it was, not only without the cover: a window that does
  // not paint may show its background there.
  bool restored = waitUntil([&] { return screenPixels(area) == before; }, 1500);
  // The brush belongs to the class, so it is deleted only after the class is unregistered.
  UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
  DeleteObject(windowClass.hbrBackground);
  return shown && restored;
}

// Paths {"a", "bc"} become "a\0bc\0\0", 6 wide characters or 12 bytes after the header; pFiles
// gives the names' offset from the block's start and fWide marks them as UTF-16.
void dropFiles(HWND window, const std::vector<std::wstring>& paths) {
  // The names follow the header, each with its NUL, and one more NUL ends
  // the list.
  std::wstring names;
  for (const std::wstring& path : paths)
    names += path + L'\0';
  names += L'\0';
  std::string block(sizeof(DROPFILES) + names.size() * sizeof(wchar_t), '\0');
  DROPFILES header{};
  header.pFiles = sizeof(DROPFILES);
  header.fWide = TRUE;
  std::memcpy(block.data(), &header, sizeof(header));
  std::memcpy(block.data() + sizeof(header), names.data(), names.size() * sizeof(wchar_t));

  // A drop handle is memory of the receiving process, which the shell
  // fills there; a posted message carries only the handle's value. So the
  // block is written into pelk's memory: a fixed block is its own handle.
  // Its DragFinish cannot free it, and the few bytes stay until pelk ends.
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  // Only the rights that VirtualAllocEx and WriteProcessMemory need are asked for.
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
  if (!process) throw std::runtime_error("cannot reach the window's process");
  void* remote =
      VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  bool written = remote && WriteProcessMemory(process, remote, block.data(), block.size(), nullptr);
  // The process handle is closed before the checks, so neither error path keeps it.
  CloseHandle(process);
  if (!written) throw std::runtime_error("cannot write the drop into the window's process");
  // The remote address itself goes as the drop handle in wParam.
  if (!PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0)) {
    throw std::runtime_error("cannot post the drop");
  }
}

// Types the path into the dialog, then presses Enter up to three times, waiting up to 3 s after
// each for the dialog to close; the result is whether it closed.
bool typeFileName(HWND openDialog, const std::wstring& path) {
  if (!bringToFront(openDialog)) return false;
  typeText(path);
  // The name box may first take Enter for a completion it offers.
  for (int attempt = 0; attempt < 3 && IsWindow(openDialog); ++attempt) {
    sendKey(VK_RETURN);
    waitUntil([&] { return !IsWindow(openDialog); }, 3000);
  }
  return !IsWindow(openDialog);
}

// Sets the name straight into the edit inside the name combo box and posts a click on Open,
// without waiting; throws when no edit is found.
void chooseFile(HWND openDialog, const std::wstring& path) {
  EditSearch search{nullptr};
  EnumChildWindows(GetDlgItem(openDialog, kFileNameBox), matchEdit,
                   reinterpret_cast<LPARAM>(&search));
  if (!search.found) throw std::runtime_error("the file-open dialog has no file name box");
  SendMessageW(search.found, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  press(GetDlgItem(openDialog, kOpenButton));
}

// Posts a click on the main window's raw-open button and waits for a window titled
// kOpenDialogTitle; null when none comes before the timeout.
HWND openFileDialog(const Process& pelk, HWND mainWindow) {
  press(GetDlgItem(mainWindow, ui::IDC_OPEN_RAW));
  return pelk.waitForWindow(kOpenDialogTitle);
}

// True once the status list holds at least one line after the file was chosen.
bool openRawFile(const Process& pelk, HWND mainWindow, const std::wstring& path) {
  HWND dialog = openFileDialog(pelk, mainWindow);
  if (!dialog) return false;
  chooseFile(dialog, path);
  return waitForLines(GetDlgItem(mainWindow, ui::IDC_STATUS_LIST), 1);
}

}  // namespace pelk::win32test
