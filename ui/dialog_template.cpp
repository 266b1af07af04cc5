/*
 * Defines the main dialog's template data: its frame, styles, font and language, and eight
 * controls with ids, kinds, captions, dialog-unit positions and style bits. The array order sets
 * creation and Tab order, which is not top-to-bottom on screen: Exit comes second although it sits
 * below Split!! and HomePage. Split!! alone carries the kStyleDisabled bit, so the table loads it
 * disabled.
 */
#include "dialog_template.h"

#include <string>

#include "version.h"

namespace pelk::ui {

// clang-format off
const DialogTemplate kMainDialog = {
    IDD_MAIN,
    PELK_CAPTION_PREFIX,
    40, 40, 332, 150,
    0x90CA08C0,  // WS_POPUP|WS_VISIBLE|WS_CAPTION|WS_SYSMENU|WS_MINIMIZEBOX|DS_MODALFRAME|DS_CENTER|DS_SETFONT
    0x00040000,  // WS_EX_APPWINDOW
    9,
    "\xe5\xae\x8b\xe4\xbd\x93",  // SimSun
    2052,        // Chinese (PRC)
    {{
        {"IDC_OPEN_RAW",    IDC_OPEN_RAW,    ControlKind::kDefaultPushButton, "&Open RAW",           238,  10,  88,  16, 0x50010001},
        {"IDCANCEL",        IDCANCEL_ID,     ControlKind::kPushButton,        "&Exit",               238,  73,  88,  16, 0x50010000},
        {"IDC_SPLIT",       IDC_SPLIT,       ControlKind::kPushButton,        "&Split!!",            238,  31,  88,  16, 0x58010000},
        {"IDC_SAVE_SYNC",   IDC_SAVE_SYNC,   ControlKind::kAutoCheckBox,      "Save s&ync block(s)", 238,  96,  88,  10, 0x50010003},
        {"IDC_SAVE_SKIP",   IDC_SAVE_SKIP,   ControlKind::kAutoCheckBox,      "Save s&kip block(s)", 238, 113,  88,  10, 0x50010003},
        {"IDC_STATUS_LIST", IDC_STATUS_LIST, ControlKind::kListBox,           nullptr,                10,  10, 216, 132, 0x50A00101},
        {"IDC_SAVE_LOG",    IDC_SAVE_LOG,    ControlKind::kAutoCheckBox,      "Save &log file",      238, 130,  88,  10, 0x50010003},
        {"IDC_HOMEPAGE",    IDC_HOMEPAGE,    ControlKind::kPushButton,        "&HomePage",           238,  52,  88,  16, 0x50010000},
    }},
};
// clang-format on

const char kStatusListName[] = "Status";

// The caption is built once, on the first call, as a function-local static; the returned pointer
// stays valid for the rest of the program because the string is never changed.
const char* mainDialogCaption() {
  static const std::string caption = std::string(kMainDialog.captionPrefix) + PELK_SHORT_NAME;
  return caption.c_str();
}

}  // namespace pelk::ui
