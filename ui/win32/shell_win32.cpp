#include "shell_win32.h"

#include <windows.h>

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <vector>

#include "utf16.h"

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

namespace {

constexpr DWORD kNewFolderButton = 1;

// The folder dialog's "Make a new folder" button, which every Windows and
// Wine show alike: the name typed into the dialog's name box (a path, or a
// name in the folder shown; "New folder" when none) is the answer, a folder
// the window then makes.
class NewFolderButton : public IFileDialogEvents, public IFileDialogControlEvents {
 public:
  const std::wstring& chosen() const { return chosen_; }

  // IUnknown, for a stack object that outlives the dialog.
  IFACEMETHODIMP QueryInterface(REFIID id, void** object) override {
    if (id == IID_IUnknown || id == IID_IFileDialogEvents) {
      *object = static_cast<IFileDialogEvents*>(this);
    } else if (id == IID_IFileDialogControlEvents) {
      *object = static_cast<IFileDialogControlEvents*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    return S_OK;
  }
  IFACEMETHODIMP_(ULONG) AddRef() override { return 2; }
  IFACEMETHODIMP_(ULONG) Release() override { return 1; }

  IFACEMETHODIMP OnButtonClicked(IFileDialogCustomize* customize, DWORD id) override {
    IFileDialog* dialog = nullptr;
    if (id != kNewFolderButton ||
        FAILED(customize->QueryInterface(IID_IFileDialog, reinterpret_cast<void**>(&dialog)))) {
      return S_OK;
    }
    std::wstring name = L"New folder";
    wchar_t* typed = nullptr;
    if (SUCCEEDED(dialog->GetFileName(&typed)) && typed) {
      // Blanks alone name no folder anybody means.
      if (std::wstring(typed).find_first_not_of(L' ') != std::wstring::npos) name = typed;
      CoTaskMemFree(typed);
    }
    chosen_ = inShownFolder(dialog, name);
    if (!chosen_.empty()) dialog->Close(S_OK);
    dialog->Release();
    return S_OK;
  }

  // Everything else as the dialog does it by itself.
  IFACEMETHODIMP OnFileOk(IFileDialog*) override { return S_OK; }
  IFACEMETHODIMP OnFolderChanging(IFileDialog*, IShellItem*) override { return S_OK; }
  IFACEMETHODIMP OnFolderChange(IFileDialog*) override { return S_OK; }
  IFACEMETHODIMP OnSelectionChange(IFileDialog*) override { return S_OK; }
  IFACEMETHODIMP OnShareViolation(IFileDialog*, IShellItem*,
                                  FDE_SHAREVIOLATION_RESPONSE*) override {
    return E_NOTIMPL;
  }
  IFACEMETHODIMP OnTypeChange(IFileDialog*) override { return S_OK; }
  IFACEMETHODIMP OnOverwrite(IFileDialog*, IShellItem*, FDE_OVERWRITE_RESPONSE*) override {
    return E_NOTIMPL;
  }
  IFACEMETHODIMP OnItemSelected(IFileDialogCustomize*, DWORD, DWORD) override { return S_OK; }
  IFACEMETHODIMP OnCheckButtonToggled(IFileDialogCustomize*, DWORD, BOOL) override { return S_OK; }
  IFACEMETHODIMP OnControlActivating(IFileDialogCustomize*, DWORD) override { return S_OK; }

 private:
  // `name` as a path: itself when it names a drive or begins at a root,
  // else in the folder the dialog shows.
  static std::wstring inShownFolder(IFileDialog* dialog, const std::wstring& name) {
    bool rooted =
        name.front() == L'\\' || name.front() == L'/' || (name.size() > 1 && name[1] == L':');
    if (rooted) return name;
    IShellItem* folder = nullptr;
    std::wstring path;
    if (SUCCEEDED(dialog->GetFolder(&folder))) {
      wchar_t* shown = nullptr;
      if (SUCCEEDED(folder->GetDisplayName(SIGDN_FILESYSPATH, &shown))) {
        path = shown;
        CoTaskMemFree(shown);
        if (!path.empty() && path.back() != L'\\') path += L'\\';
        path += name;
      }
      folder->Release();
    }
    return path;
  }

  std::wstring chosen_;
};

// The shell's folder dialog of Windows Vista and later: a folder's path
// typed and confirmed with Enter is its answer. False with `*offered` false
// where the shell has none.
bool pickFolder(HWND owner, const std::wstring& title, std::wstring* folder, bool* offered) {
  IFileOpenDialog* dialog = nullptr;
  *offered = SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog)));
  if (!*offered) return false;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(title.c_str());
  NewFolderButton button;
  DWORD cookie = 0;
  bool advised = SUCCEEDED(dialog->Advise(&button, &cookie));
  IFileDialogCustomize* customize = nullptr;
  if (advised && SUCCEEDED(dialog->QueryInterface(IID_IFileDialogCustomize,
                                                  reinterpret_cast<void**>(&customize)))) {
    customize->AddPushButton(kNewFolderButton, L"&Make a new folder");
    customize->Release();
  }
  bool chosen = false;
  IShellItem* item = nullptr;
  if (SUCCEEDED(dialog->Show(owner))) {
    if (!button.chosen().empty()) {
      *folder = button.chosen();
      chosen = true;
    } else if (SUCCEEDED(dialog->GetResult(&item))) {
      wchar_t* path = nullptr;
      if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        *folder = path;
        CoTaskMemFree(path);
        chosen = true;
      }
      item->Release();
    }
  }
  if (advised) dialog->Unadvise(cookie);
  dialog->Release();
  return chosen;
}

// The older folder dialog: a tree with a box to type the path into.
bool browseForFolder(HWND owner, const std::wstring& title, std::wstring* folder) {
  BROWSEINFOW browse = {};
  browse.hwndOwner = owner;
  browse.lpszTitle = title.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE | BIF_VALIDATE;
  PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&browse);
  if (!list) return false;
  std::vector<wchar_t> path(32768, L'\0');
  bool chosen = SHGetPathFromIDListEx(list, path.data(), static_cast<DWORD>(path.size()), 0);
  CoTaskMemFree(list);
  if (chosen) *folder = path.data();
  return chosen;
}

}  // namespace

bool Win32Shell::chooseFolder(WindowHandle owner, const std::string& title, std::string* folder) {
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  std::wstring wideTitle = utf16(title);
  std::wstring chosen;
  bool offered = false;
  HWND window = static_cast<HWND>(owner);
  bool picked = pickFolder(window, wideTitle, &chosen, &offered) ||
                (!offered && browseForFolder(window, wideTitle, &chosen));
  if (SUCCEEDED(com)) CoUninitialize();
  if (!picked) return false;
  *folder = win32::utf8(chosen);
  return true;
}

void Win32Shell::showFatalError(const std::string& text) {
  MessageBoxW(nullptr, utf16(text).c_str(), utf16(kFatalCaption).c_str(),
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
