/*
 * Turns each advert call into a line of text and sends it through Request, the one place that
 * checks presence, traces and records.
 */
#include "platform/engine/services/AdService.h"

#include "platform/runtime/World.h"

namespace cb {

AdService* AdService::Instance(World& world) {
  AdService& ads = world.Service<AdService>();
  return ads.present ? &ads : nullptr;
}

void AdService::ShowBanner(const std::string& size, const std::string& position) {
  Request("banner " + size + " " + position);
}

void AdService::HideMediumBanner() { Request("hide medium banner"); }

void AdService::ShowInterstitial() { Request("interstitial"); }

void AdService::Request(std::string text) {
  if (!present) return;
  // Traced before the move below empties the text.
  world_.Trace(TraceKind::Advert, text);
  // At the limit the oldest entry makes room, so the list stays in order and does not grow.
  if (requests_.size() == kRequestsKept) requests_.erase(requests_.begin());
  requests_.push_back(std::move(text));
}

std::string AdService::PositionName(int position) {
  static const char* const names[] = {"top",         "bottom",       "top-left", "top-right",
                                      "bottom-left", "bottom-right", "centre"};
  // The range check guards the table; 7 must match its length.
  return position >= 0 && position < 7 ? names[position] : "?";
}

}  // namespace cb
