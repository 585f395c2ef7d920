#pragma once
// The texts of one kind of event (logs, web addresses, sounds) since the last
// `expect` of that kind, in the little an expectation can still ask of them:
// whether one of them matches, how many there were, and the last few. A long run
// with no such expectation keeps a bounded number of distinct texts (the oldest
// go first), so memory stays flat however many events the game produces.
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace cb {

class EventsSinceExpect {
 public:
  // How many distinct texts are kept and how many of the latest events are shown.
  static constexpr std::size_t kDistinctKept = 1024;
  static constexpr std::size_t kLatestShown = 5;

  void Add(const std::string& text);
  // An expectation of this kind read the events: start afresh.
  void Consume();

  // Events since the last Consume, dropped texts included.
  std::size_t Count() const { return count_; }
  // The first kept text (in the order first seen) that matches.
  std::optional<std::string> Find(const std::function<bool(std::string_view)>& match) const;
  // The last events (up to kLatestShown), oldest first.
  std::vector<std::string> Latest() const { return {latest_.begin(), latest_.end()}; }
  // Distinct texts dropped to keep the bound.
  std::size_t Forgotten() const { return forgotten_; }

 private:
  std::size_t count_ = 0;
  std::size_t forgotten_ = 0;
  std::unordered_set<std::string> kept_;
  std::deque<const std::string*> order_;  // the keys of kept_, first seen first
  std::deque<std::string> latest_;
};

}  // namespace cb
