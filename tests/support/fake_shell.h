// A desktop for the window's tests: answers the file-open dialog from a
// script and records every box, address and end of process instead of
// showing or doing it.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell.h"

namespace pelk::testing {

class FakeShell : public ui::Shell {
 public:
  // The next answers of the file-open dialog; nullopt is a cancel. With no
  // answer left the dialog is cancelled.
  std::deque<std::optional<std::string>> answers;

  bool chooseOpenFile(ui::WindowHandle owner, const ui::OpenFileRequest& request,
                      std::string* path) override {
    owners.push_back(owner);
    requests.push_back(request);
    events.push_back("choose");
    std::optional<std::string> answer;
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    if (!answer) return false;
    *path = *answer;
    return true;
  }

  // The next answers of the folder dialog, as `answers` for files.
  std::deque<std::optional<std::string>> folderAnswers;

  bool chooseFolder(ui::WindowHandle owner, const std::string& title,
                    std::string* folder) override {
    owners.push_back(owner);
    folderTitles.push_back(title);
    events.push_back("choose folder");
    std::optional<std::string> answer;
    if (!folderAnswers.empty()) {
      answer = folderAnswers.front();
      folderAnswers.pop_front();
    }
    if (!answer) return false;
    *folder = *answer;
    return true;
  }

  void showFatalError(const std::string& text) override {
    fatalTexts.push_back(text);
    events.push_back("fatal box");
  }

  void showInitError() override { events.push_back("init box"); }

  void showRefusal(ui::WindowHandle owner, const std::string& text) override {
    owners.push_back(owner);
    refusals.push_back(text);
    events.push_back("refusal box");
  }

  void openUrl(ui::WindowHandle owner, const std::string& url) override {
    owners.push_back(owner);
    urls.push_back(url);
  }

  // Records the status; the real process would be gone, so whatever runs
  // next in a test is past the end. `onEnd` looks at the state right then.
  void endProcess(int status) override {
    endStatus = status;
    events.push_back("end");
    if (onEnd) onEnd();
  }

  std::vector<ui::OpenFileRequest> requests;
  std::vector<std::string> folderTitles;
  std::vector<ui::WindowHandle> owners;
  std::vector<std::string> fatalTexts;
  std::vector<std::string> refusals;
  std::vector<std::string> urls;
  std::vector<std::string> events;
  std::optional<int> endStatus;
  std::function<void()> onEnd;
};

}  // namespace pelk::testing
