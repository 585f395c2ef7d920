/*
 * Keeps a bounded memory of event texts: a set finds repeats, a queue of pointers into it holds
 * the order of first appearance, and a short queue holds the latest events, repeats included.
 */
#include "runner/EventsSinceExpect.h"

namespace cb {

void EventsSinceExpect::Add(const std::string& text) {
  ++count_;
  latest_.push_back(text);
  if (latest_.size() > kLatestShown) latest_.pop_front();
  const auto [at, added] = kept_.insert(text);
  if (!added) return;
  order_.push_back(&*at);  // a set's keys stay where they are until erased
  // The 1025th distinct text pushes out the oldest, which counts as new if it comes again.
  if (order_.size() > kDistinctKept) {
    kept_.erase(*order_.front());
    order_.pop_front();
    ++forgotten_;
  }
}

void EventsSinceExpect::Consume() {
  count_ = 0;
  forgotten_ = 0;
  order_.clear();
  kept_.clear();
  latest_.clear();
}

std::optional<std::string> EventsSinceExpect::Find(const std::function<bool(std::string_view)>& match) const {
  for (const std::string* text : order_)
    if (match(*text)) return *text;
  return std::nullopt;
}

}  // namespace cb
