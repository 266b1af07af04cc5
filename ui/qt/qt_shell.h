// The desktop beside the window, on Qt: the file-open dialog, the message
// boxes, the browser and the end of the process.
#pragma once

#include "shell.h"

namespace pelk::ui::qt {

class QtShell : public Shell {
 public:
  bool chooseOpenFile(WindowHandle owner, const OpenFileRequest& request,
                      std::string* path) override;
  bool chooseFolder(WindowHandle owner, const std::string& title, std::string* folder) override;
  void showFatalError(const std::string& text) override;
  void showInitError() override;
  void showRefusal(WindowHandle owner, const std::string& text) override;
  void openUrl(WindowHandle owner, const std::string& url) override;
  void endProcess(int status) override;
};

}  // namespace pelk::ui::qt
