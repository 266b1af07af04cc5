// The main dialog's template IDD_MAIN as one table: every toolkit builds
// the window from it, and the Windows resource script must agree with it.
#pragma once

#include <array>
#include <cstdint>

namespace pelk::ui {

// Control ids. The "Save sync" box shares id 1 with the OK command.
constexpr int IDD_MAIN = 101;
constexpr int IDCANCEL_ID = 2;
constexpr int IDC_OPEN_RAW = 30002;
constexpr int IDC_SPLIT = 30003;
constexpr int IDC_HOMEPAGE = 30004;
constexpr int IDC_SAVE_SYNC = 1;
constexpr int IDC_SAVE_SKIP = 1006;
constexpr int IDC_SAVE_LOG = 1007;
constexpr int IDC_STATUS_LIST = 3;
constexpr int kMainIconId = 1;

enum class ControlKind { kDefaultPushButton, kPushButton, kAutoCheckBox, kListBox };

// Window style bits used in the template (Windows values).
constexpr std::uint32_t kStyleDisabled = 0x08000000;  // WS_DISABLED
constexpr std::uint32_t kStyleTabStop = 0x00010000;   // WS_TABSTOP

struct ControlTemplate {
  const char* name;  // the control's name, also its object name in Qt
  int id;
  ControlKind kind;
  const char* caption;      // "&" marks the Alt letter; nullptr for none
  int x, y, width, height;  // dialog units
  std::uint32_t style;
};

struct DialogTemplate {
  int id;
  const char* captionPrefix;  // followed by the short name
  int x, y, width, height;    // dialog units
  std::uint32_t style;
  std::uint32_t exStyle;
  int fontPointSize;
  const char* fontFace;  // UTF-8
  int language;
  std::array<ControlTemplate, 8> controls;  // template order = creation and Tab order
};

extern const DialogTemplate kMainDialog;

// The status list shows no caption; screen readers name it by this.
extern const char kStatusListName[];  // "Status"

// "Pelk v1.03 Beta - " followed by the build's short name.
const char* mainDialogCaption();

}  // namespace pelk::ui
