#pragma once
// The application's services: web pages, quitting, the device's sleep timeout.
// Headless, each request is recorded and traced; a web address is only ever
// recorded and traced (`TraceKind::Url`), never handed to a shell or a browser.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/runtime/WorldService.h"

namespace cb {

class AppServices : public WorldService {
 public:
  using WorldService::WorldService;

  // The engine's "never sleep" timeout.
  static constexpr int kNeverSleep = -1;

  void OpenUrl(const std::string& url);
  // Asks the application to quit; the runner ends the run when it sees it.
  void Quit();
  void SetSleepTimeout(int timeout);

  static constexpr std::size_t kUrlsKept = 64;
  // The latest addresses opened (at most kUrlsKept), oldest first.
  const std::vector<std::string>& OpenedUrls() const { return urls_; }
  bool QuitRequested() const { return quit_; }
  // The last timeout set; starts as the device's own setting (kSystemSetting).
  static constexpr int kSystemSetting = -2;
  int SleepTimeout() const { return sleepTimeout_; }

 private:
  std::vector<std::string> urls_;
  bool quit_ = false;
  int sleepTimeout_ = kSystemSetting;
};

}  // namespace cb
