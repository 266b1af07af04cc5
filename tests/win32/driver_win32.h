// Drives pelk.exe from outside, as a user would: starts it, finds its
// windows by their captions, reads and presses its controls.
//
// Under Wine a driver must read list-box text of another process with the
// W messages (the A form returns one character), and must post a click
// that opens a modal dialog (BM_CLICK sent would wait for the dialog).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace pelk::win32test {

constexpr int kDefaultTimeoutMs = 20000;
// The caption of pelk's file-open dialog.
constexpr wchar_t kOpenDialogTitle[] = L"Select one *.raw file";

std::wstring widen(const std::string& text);
std::string narrow(const std::wstring& text);

// Polls `condition` until it holds; false once `timeoutMs` have passed.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kDefaultTimeoutMs);

// The folder of the running test executable, with a final backslash.
std::wstring exeFolder();

// A fresh, empty folder below the test executable's, removed afterwards.
class WorkFolder {
 public:
  explicit WorkFolder(const std::string& name);
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::wstring& path() const { return path_; }  // with a final backslash
  std::wstring file(const std::string& name) const { return path_ + widen(name); }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  std::vector<std::string> fileNames() const;  // sorted

 private:
  void clear() const;
  std::wstring path_;
};

// Makes a file read-only for the program under test, and writable again at
// the end. Wine running as root ignores the read-only attribute, so there
// the file is made immutable with chattr, a Unix program that Wine starts.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(std::wstring path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

 private:
  void setImmutable(bool immutable) const;
  std::wstring path_;
};

// Makes a folder refuse new files for the program under test, as a
// write-protected card does, and take them again at the end. Under Wine,
// which runs as root here, the folder is made immutable with chattr.
class ProtectedFolder {
 public:
  explicit ProtectedFolder(std::wstring path);
  ~ProtectedFolder();
  ProtectedFolder(const ProtectedFolder&) = delete;
  ProtectedFolder& operator=(const ProtectedFolder&) = delete;

 private:
  void setImmutable(bool immutable) const;
  std::wstring path_;  // with a final backslash
};

// A started program; killed when it outlives the test.
class Process {
 public:
  // `arguments` follow the quoted program name on the command line.
  Process(const std::wstring& exe, const std::wstring& workFolder,
          const std::wstring& arguments = L"");
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // A visible top-level window of this process with this class and caption,
  // or null after the timeout.
  HWND waitForWindow(const std::wstring& caption, const wchar_t* className = L"#32770",
                     int timeoutMs = kDefaultTimeoutMs) const;
  bool hasWindow(const std::wstring& caption, const wchar_t* className = L"#32770") const;
  // The full 32-bit exit code; false while it still runs after the timeout.
  bool waitForExit(DWORD* code, int timeoutMs = kDefaultTimeoutMs) const;

 private:
  PROCESS_INFORMATION info_{};
};

std::wstring textOf(HWND window);
// The bytes of the file at `path`, or "<missing>".
std::string readFile(const std::wstring& path);
// The button with `text` (its "&" included) anywhere inside `dialog`, or
// null.
HWND findButton(HWND dialog, const std::wstring& text);
// A window's caption as the window manager reads it: no message to the
// window's program, which answers none while it splits.
std::wstring caption(HWND window);
std::vector<std::wstring> listLines(HWND list);
// The texts of a dialog's static controls, e.g. a message box's message.
std::vector<std::wstring> staticTexts(HWND dialog);
bool isChecked(HWND box);
// Clicks a button the way the mouse does, without waiting for the result.
void press(HWND button);
// Whether the list box `list` shows its last line whole.
bool showsLastLine(HWND list);
// Waits until `list` holds `count` lines or more.
bool waitForLines(HWND list, std::size_t count);

// Real input, as the keyboard and the mouse give it: into the system's
// input queue, to whatever window has the focus (or is under the mouse)
// when the program under test gets round to reading it.
enum class Modifier { kNone, kAlt };
void sendKey(WORD virtualKey, Modifier modifier = Modifier::kNone);
void typeText(const std::wstring& text);
void clickAt(POINT screenPoint);
// The middle of a control, in screen pixels.
POINT centreOf(HWND control);
// Makes `window` the foreground window, so that keys go to it.
bool bringToFront(HWND window);
// The window that has the keyboard focus in `window`'s thread, or null.
HWND focusOf(HWND window);
// The middle of a top-level window's close box, in screen pixels.
POINT closeBoxOf(HWND window);
// Lays a window of our own over the inside of `control`, takes it away and
// waits a while for the control to be painted again: false when pixels of
// the cover are left on the screen.
bool coverLeavesNoTrace(HWND control);

// Drops files onto `window` as the desktop does: WM_DROPFILES with the
// names in a DROPFILES block, posted to the window.
void dropFiles(HWND window, const std::vector<std::wstring>& paths);

// Types `path` into the "File name" box of a file-open dialog and presses
// its Open button.
void chooseFile(HWND openDialog, const std::wstring& path);
// The same with the keyboard: the path typed where the dialog put the
// focus, then Enter.
bool typeFileName(HWND openDialog, const std::wstring& path);

// Presses "&Open RAW" in pelk's main window; the file-open dialog, or null.
HWND openFileDialog(const Process& pelk, HWND mainWindow);
// Opens `path` through the file-open dialog; false unless the status list
// then reports the open.
bool openRawFile(const Process& pelk, HWND mainWindow, const std::wstring& path);

}  // namespace pelk::win32test
