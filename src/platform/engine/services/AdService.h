#pragma once
// The advertising service. Headless, no advert is loaded or shown: each request
// is recorded in order and traced (`TraceKind::Advert`). A program may run
// without the service (`present` false): game code asks only when Instance()
// finds it, and requests made anyway are not recorded.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/runtime/WorldService.h"

namespace cb {

class AdService : public WorldService {
 public:
  using WorldService::WorldService;

  bool present = true;

  // The service when it is present in the running program, else null.
  static AdService* Instance(World& world);

  // size "small" or "medium"; position one of PositionName's.
  void ShowBanner(const std::string& size, const std::string& position);
  void HideMediumBanner();
  void ShowInterstitial();

  static constexpr std::size_t kRequestsKept = 64;
  // "banner SIZE POSITION", "hide medium banner", "interstitial", in order: the
  // latest kRequestsKept of them (every scene load may ask for a banner).
  const std::vector<std::string>& Requests() const { return requests_; }
  void ClearRequests() { requests_.clear(); }

  // The service's banner positions by number: top (0), bottom (1), top-left (2),
  // top-right (3), bottom-left (4), bottom-right (5), centre (6); "?" otherwise.
  static std::string PositionName(int position);

 private:
  void Request(std::string text);
  std::vector<std::string> requests_;
};

}  // namespace cb
