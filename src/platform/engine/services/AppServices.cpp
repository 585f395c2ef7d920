#include "platform/engine/services/AppServices.h"

#include "platform/runtime/World.h"

namespace cb {

void AppServices::OpenUrl(const std::string& url) {
  // A long console session opens pages without end: keep the latest only.
  if (urls_.size() == kUrlsKept) urls_.erase(urls_.begin());
  urls_.push_back(url);
  world_.Trace(TraceKind::Url, url);
}

void AppServices::Quit() {
  quit_ = true;
  world_.Trace(TraceKind::App, "quit");
}

void AppServices::SetSleepTimeout(int timeout) {
  sleepTimeout_ = timeout;
  world_.Trace(TraceKind::App,
               timeout == kNeverSleep ? "sleep timeout never" : "sleep timeout " + std::to_string(timeout));
}

}  // namespace cb
