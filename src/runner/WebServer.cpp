/*
 * Serves games to a browser over HTTP, each page with a session on a thread of its own. A request
 * is screened for length, Host, Origin and token; its route then finds the page by id and, where
 * the session is needed, queues a task for the game thread and waits. Between tasks that thread
 * runs the frames its speed owes and moves printed text to a numbered trace, which the event
 * stream reads. Pages can share one store behind a single lock. Bind must succeed before Listen,
 * which blocks until the server stops.
 */
#include "runner/WebServer.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <ostream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "platform/runtime/World.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/ProgressStore.h"
#include "runner/Script.h"
#include "runner/Session.h"
#include "runner/WebPage.h"

namespace cb {

namespace {

using Clock = std::chrono::steady_clock;

// Two digits a byte: 16 bytes give the 32 characters of the token, 8 bytes the 16 of a page id.
std::string RandomHex(std::size_t bytes) {
  std::random_device rd;
  std::string out;
  for (std::size_t i = 0; i < bytes; ++i) out += fmt::format("{:02x}", rd() & 0xff);
  return out;
}

bool SameSecret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Goes through all characters without stopping at the first difference, so the time taken does
  // not depend on where the strings part.
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// A page's view of the store that every page shares: writes go through to it
// (under the server's lock), and the page reads it afresh before each of its turns,
// so that pages see each other's writes as two runs of the game would.
class SharedStoreView final : public ProgressStore {
 public:
  // Loads the shared values at once, so a session built on this view starts with them.
  SharedStoreView(ProgressStore& shared, std::mutex& lock) : shared_(shared), lock_(lock) { Refresh(); }
  void Refresh() {
    std::lock_guard guard(lock_);
    // Needed because emplace leaves an existing key as it is: without the clearing, values changed
    // by other pages would never arrive.
    values_.clear();
    for (const auto& [key, value] : shared_.All()) values_.emplace(key, value);
  }

 protected:
  // The lock is not recursive, so a write to this view must not happen while the caller holds it.
  void Persist(std::string_view key, std::int32_t value) override {
    std::lock_guard guard(lock_);
    shared_.WriteInt(key, value);
  }

 private:
  ProgressStore& shared_;
  std::mutex& lock_;
};

enum class Speed { Paused, RealTime, Times10, Fastest };

std::string_view SpeedName(Speed s) {
  switch (s) {
    case Speed::Paused: return "paused";
    case Speed::RealTime: return "1";
    case Speed::Times10: return "10";
    case Speed::Fastest: return "max";
  }
  return "paused";
}

// What a console line did.
struct LineResult {
  bool ok = true;
  std::string message;
  std::vector<std::string> output;
};

std::string ResultJson(const LineResult& r) {
  std::string out =
      fmt::format("{{\"ok\":{},\"message\":{},\"output\":[", r.ok ? "true" : "false", JsonQuote(r.message));
  for (std::size_t i = 0; i < r.output.size(); ++i) out += (i ? "," : "") + JsonQuote(r.output[i]);
  return out + "]}";
}

// A line break at the end adds no empty line: two lines that each end in one give two entries.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// One page's game: a session on a thread of its own, running or paused, and the
// trace lines it printed for the page's event stream.
class PageGame {
 public:
  // The options and the store lock are kept as references and must outlive the page. The thread
  // starts here and runs Main until the destructor ends it.
  PageGame(std::string id, const WebServerOptions& options, std::mutex& storeLock)
      : id_(std::move(id)), options_(options), storeLock_(storeLock), thread_([this] { Main(); }) {}
  ~PageGame() {
    {
      std::lock_guard guard(lock_);
      // Set under the lock, so the game thread cannot miss it between testing stop_ and falling
      // asleep. The join below waits for the turn in progress, so a page must not be destroyed on
      // its own thread.
      stop_ = true;
    }
    wake_.notify_all();
    lines_.notify_all();
    thread_.join();
  }

  // Runs `task` on the game's thread and waits for it.
  template <class F>
  auto Call(F task) -> decltype(task(std::declval<Session&>())) {
    using R = decltype(task(std::declval<Session&>()));
    // std::function needs a copyable callable and a promise can only be moved, so the task holds
    // it through a shared pointer.
    auto promise = std::make_shared<std::promise<R>>();
    std::future<R> result = promise->get_future();
    {
      std::lock_guard guard(lock_);
      if (stop_) throw std::runtime_error("the page is closed");
      tasks_.push_back([promise, task = std::move(task)](Session& s) mutable {
        try {
          promise->set_value(task(s));
        } catch (...) {
          // The exception is thrown again by get() in the caller, so a failing task does not end
          // the game thread.
          promise->set_exception(std::current_exception());
        }
      });
    }
    wake_.notify_all();
    // Waits for the game thread to reach the task. Called on that thread itself, it would wait
    // forever.
    return result.get();
  }

  void SetSpeed(Speed speed) {
    {
      std::lock_guard guard(lock_);
      speed_ = speed;
      // Clock and count restart together, so a new speed begins with no debt. Otherwise 10 s at 60
      // fps in real time, 600 frames run, would become 6000 due on switching to ten times: a jump
      // of 5400.
      runStart_ = Clock::now();
      framesRun_ = 0;
    }
    wake_.notify_all();
  }
  Speed GetSpeed() {
    std::lock_guard guard(lock_);
    return speed_;
  }

  // The trace lines from number `from` on (waits up to `wait` for one); `next`
  // receives the number after the last one returned. False once the page closes.
  bool TraceSince(std::uint64_t from, std::chrono::milliseconds wait, std::vector<std::string>& out,
                  std::uint64_t& next) {
    std::unique_lock guard(lock_);
    // Lines keep the number they were printed under, and firstLine_ is the number of trace_[0].
    // When the time runs out without a new line, the result is still true, with nothing added to
    // out.
    lines_.wait_for(guard, wait, [&] { return stop_ || firstLine_ + trace_.size() > from; });
    if (stop_) return false;
    // A reader that fell behind skips what was dropped: with firstLine_ at 3, 5000 lines kept and
    // from 0, it starts at 3 and next becomes 5003.
    const std::uint64_t start = std::max(from, firstLine_);
    for (std::uint64_t i = start; i < firstLine_ + trace_.size(); ++i) out.push_back(trace_[i - firstLine_]);
    next = firstLine_ + trace_.size();
    return true;
  }

  // The time is an atomic count of clock ticks, so neither this nor the idle check takes lock_.
  void Touch() { lastSeen_ = Clock::now().time_since_epoch().count(); }
  Clock::duration Idle() const { return Clock::now().time_since_epoch() - Clock::duration(lastSeen_.load()); }

  // A console line, parsed as scripts are; the commands that write files are refused.
  LineResult RunLine(Session& session, const std::string& line) {
    LineResult r;
    try {
      const std::vector<std::string> words = SplitArguments(line);
      // A line without words is answered as ok and does nothing.
      if (words.empty()) return r;
      if (words[0] == "snapshot" || words[0] == "record") {
        r.ok = false;
        r.message = fmt::format("'{}' writes files and is refused from the page", words[0]);
        return r;
      }
      const std::optional<Command> command = ParseCommand(line, ++lineNumber_);
      if (!command) return r;
      if (command->Kind() == VerbKind::Console) {
        r.ok = false;
        r.message = fmt::format("'{}' is the console's own", words[0]);
        return r;
      }
      // Earlier output goes to the trace first, so what out_ holds after Execute belongs to this
      // command alone.
      Publish(session);
      const Outcome outcome = session.Execute(*command);
      r.ok = outcome.ok;
      r.message = outcome.message;
      const std::string printed = out_.str();
      out_.str({});
      r.output = Lines(printed);
      // What an inspection prints answers the page; what an action did is trace.
      if (command->Kind() != VerbKind::Inspection) Append(r.output);
    } catch (const ScriptError& e) {
      // What the command printed before it threw stays in out_ and reaches the trace with the next
      // Publish.
      r.ok = false;
      r.message = e.Message();
    }
    return r;
  }

  const std::string& Id() const { return id_; }

 private:
  void Main() {
    // Declared before the session, which is given a bare pointer to it, so the store is destroyed
    // after the session.
    std::unique_ptr<ProgressStore> store;
    SharedStoreView* shared = nullptr;
    if (options_.store) {
      auto view = std::make_unique<SharedStoreView>(*options_.store, storeLock_);
      shared = view.get();
      store = std::move(view);
    } else {
      store = std::make_unique<MemoryProgressStore>();
    }
    SessionOptions so;
    so.scenes = options_.scenes;
    so.store = store.get();
    so.seed = options_.seed;
    so.fps = options_.fps;
    so.clock = options_.clock;
    so.trace = true;
    so.file = "page " + id_;
    Session session(so, out_);
    if (options_.scenes && options_.scenes->Has(options_.firstScene))
      RunLine(session, "scene " + QuoteArgument(options_.firstScene));
    Publish(session);

    std::unique_lock guard(lock_);
    // One turn a round: sleep, take the tasks, run them, run the frames due, publish. The lock is
    // given up while the session works, because RunFor and Append take it themselves and a second
    // lock on the same thread would hang.
    while (!stop_) {
      // A paused page sleeps until it is woken. A running one sleeps at most a frame, about 16.7
      // ms at 60 fps or a tenth of that at ten times the speed. The fastest does not sleep, and
      // waiting tasks skip the sleep at any speed.
      if (speed_ == Speed::Paused && tasks_.empty()) wake_.wait(guard);
      else if (speed_ != Speed::Fastest && tasks_.empty())
        wake_.wait_for(guard, std::chrono::microseconds(
                                  static_cast<int>(1e6 / options_.fps / (speed_ == Speed::Times10 ? 10 : 1))));
      if (stop_) break;
      std::deque<std::function<void(Session&)>> tasks;
      // Swapped out, so requests can queue more while these run; those wait for the next turn.
      tasks.swap(tasks_);
      const Speed speed = speed_;
      guard.unlock();
      if (shared) shared->Refresh();
      for (auto& task : tasks) task(session);
      if (speed != Speed::Paused) RunFor(session, speed);
      Publish(session);
      guard.lock();
    }
  }

  // The frames the chosen speed owes by now (fastest: as many as fit in 20 ms).
  void RunFor(Session& session, Speed speed) {
    std::int64_t owed = 0;
    if (speed == Speed::Fastest) {
      // The time is tested between batches of ten frames, so a turn can overrun by one batch. The
      // limit is what lets waiting tasks in.
      const auto until = Clock::now() + std::chrono::milliseconds(20);
      while (Clock::now() < until) Frames(session, 10);
      return;
    }
    {
      std::lock_guard guard(lock_);
      const double seconds = std::chrono::duration<double>(Clock::now() - runStart_).count();
      const double factor = speed == Speed::Times10 ? 10.0 : 1.0;
      // The debt is counted from the last change of speed, not from the last turn, so rounding
      // does not add up. At 60 fps, 0.51 s makes 30.6, cut to 30 frames due; with 28 already run,
      // 2 are owed.
      owed = static_cast<std::int64_t>(seconds * options_.fps * factor) - framesRun_;
      // At most 600 frames a turn, which bounds how long tasks wait. Only the frames run are added
      // to the count, so the rest stays owed.
      owed = std::clamp<std::int64_t>(owed, 0, 600);
      framesRun_ += owed;
    }
    if (owed > 0) Frames(session, owed);
  }

  // Runs frames without echoing the command into the trace (what they did is traced).
  void Frames(Session& session, std::int64_t count) {
    // Marks where this command's output begins: its first line is the echo, which is cut out below
    // together with its line break.
    const std::size_t before = out_.str().size();
    session.Execute(*ParseCommand(fmt::format("frames {}", count), ++lineNumber_));
    std::string printed = out_.str();
    const std::size_t end = printed.find('\n', before);
    if (session.Tracing() && end != std::string::npos) {
      printed.erase(before, end + 1 - before);
      out_.str(printed);
      // Replacing the text puts the write position back at its start; without this, the next
      // output would overwrite what is kept.
      out_.seekp(0, std::ios::end);
    }
  }

  // Moves what the session printed to the trace.
  void Publish(Session&) {
    const std::string printed = out_.str();
    if (printed.empty()) return;
    out_.str({});
    Append(Lines(printed));
  }

  void Append(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    {
      std::lock_guard guard(lock_);
      for (const std::string& l : lines) trace_.push_back(l);
      constexpr std::size_t kKept = 5000;
      // firstLine_ rises with each line dropped, so the numbers of the remaining lines do not
      // change.
      while (trace_.size() > kKept) {
        trace_.pop_front();
        ++firstLine_;
      }
    }
    lines_.notify_all();
  }

  std::string id_;
  const WebServerOptions& options_;
  std::mutex& storeLock_;
  std::ostringstream out_;  // the session's output; the game's thread only
  int lineNumber_ = 0;

  // Guards the tasks, stop_, the speed with its start time and frame count, and the trace. out_
  // and lineNumber_ stay on the game thread and need no lock.
  std::mutex lock_;
  std::condition_variable wake_, lines_;
  std::deque<std::function<void(Session&)>> tasks_;
  bool stop_ = false;
  Speed speed_ = Speed::Paused;
  Clock::time_point runStart_ = Clock::now();
  std::int64_t framesRun_ = 0;
  std::deque<std::string> trace_;
  std::uint64_t firstLine_ = 0;
  std::atomic<Clock::rep> lastSeen_{Clock::now().time_since_epoch().count()};

  std::thread thread_;  // last: starts once the rest is built
};

}  // namespace

struct WebServer::Impl {
  WebServerOptions options;
  std::string token = RandomHex(16);
  int port = 0;
  httplib::Server http;
  // This lock and the options stand before the pages, which refer to both, so the pages are
  // destroyed first.
  std::mutex storeLock;
  std::mutex pagesLock;
  std::map<std::string, std::shared_ptr<PageGame>> pages;
  std::atomic<bool> stopping{false};
  std::atomic<bool> listening{false}, listened{false};

  std::vector<std::string> Hosts() const {
    std::vector<std::string> hosts = {"127.0.0.1", "localhost", "[::1]"};
    // An IPv6 address gets brackets, as it has in a Host header, where a port follows it.
    if (options.bind != "127.0.0.1" && options.bind != "0.0.0.0" && options.bind != "::")
      hosts.push_back(options.bind.find(':') != std::string::npos ? "[" + options.bind + "]" : options.bind);
    return hosts;
  }
  bool Wildcard() const { return options.bind == "0.0.0.0" || options.bind == "::"; }
  // A wildcard bind cannot know the names it is reached by: there the Origin must
  // be the Host itself, and the token does the rest.
  bool HostAllowed(const std::string& host) const {
    if (Wildcard()) return !host.empty();
    for (const std::string& h : Hosts())
      if (host == fmt::format("{}:{}", h, port)) return true;
    return false;
  }
  bool OriginAllowed(const std::string& origin, const std::string& host) const {
    if (Wildcard()) return origin == "http://" + host;
    for (const std::string& h : Hosts())
      if (origin == fmt::format("http://{}:{}", h, port)) return true;
    return false;
  }

  std::shared_ptr<PageGame> Page(const std::string& id) {
    // The caller shares ownership, so a page taken out of the map lives on until the request using
    // it is done. The visit also restarts its idle time.
    std::lock_guard guard(pagesLock);
    auto it = pages.find(id);
    if (it == pages.end()) return nullptr;
    it->second->Touch();
    return it->second;
  }

  static void Fail(httplib::Response& res, int status, std::string_view why) {
    res.status = status;
    res.set_content(std::string(why) + "\n", "text/plain; charset=utf-8");
  }

  // Every request: its size, its Host and Origin, and the token.
  httplib::Server::HandlerResponse Screen(const httplib::Request& req, httplib::Response& res) const {
    // Each refusal returns Handled, which ends the request there; only a request that passes all
    // the checks goes on to the routes.
    if (req.target.size() > WebServer::kMaxTarget) {
      Fail(res, 414, "the address is too long");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (!HostAllowed(req.get_header_value("Host"))) {
      Fail(res, 403, "this server answers only to its own address");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.has_header("Origin") && !OriginAllowed(req.get_header_value("Origin"), req.get_header_value("Host"))) {
      Fail(res, 403, "requests from other sites are refused");
      return httplib::Server::HandlerResponse::Handled;
    }
    // A header that is present is the one that counts, even if the query holds a token too. The
    // query serves what cannot set a header: opening the page, the event stream and the closing
    // beacon.
    const std::string given =
        req.has_header("X-Cellbreak-Token") ? req.get_header_value("X-Cellbreak-Token") : req.get_param_value("token");
    if (!SameSecret(given, token)) {
      Fail(res, 403, "a request needs the token printed with the address");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  }

  void Routes();
};

void WebServer::Impl::Routes() {
  http.set_payload_max_length(WebServer::kMaxBody);
  http.set_pre_routing_handler(
      [this](const httplib::Request& req, httplib::Response& res) { return Screen(req, res); });
  // Every answer: no caching, no framing by other sites, and no address (which
  // holds the token) passed on.
  http.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
  });

  http.Get("/", [](const httplib::Request&, httplib::Response& res) {
    // Script and style stand inside the page itself, hence the two inline allowances. Beyond them
    // the page may only send requests to this server and show images from it or from data
    // addresses.
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; connect-src 'self'; "
                   "img-src 'self' data:; frame-ancestors 'none'");
    res.set_content(WebPageHtml(), "text/html; charset=utf-8");
  });

  http.Get("/api/scenes", [this](const httplib::Request&, httplib::Response& res) {
    std::string out = "{\"scenes\":[";
    if (options.scenes) {
      const auto names = options.scenes->Names();
      for (std::size_t i = 0; i < names.size(); ++i) out += (i ? "," : "") + JsonQuote(names[i]);
    }
    res.set_content(out + "]}", "application/json");
  });

  http.Post("/api/pages", [this](const httplib::Request&, httplib::Response& res) {
    std::vector<std::shared_ptr<PageGame>> idle;  // closed outside the lock
    std::string id;
    {
      std::lock_guard guard(pagesLock);
      for (auto it = pages.begin(); it != pages.end();) {
        // Idle pages are collected only when a new one is asked for, and before the limit is
        // checked, so an abandoned page makes room.
        if (it->second->Idle() > std::chrono::minutes(30)) {
          idle.push_back(it->second);
          it = pages.erase(it);
        } else {
          ++it;
        }
      }
      if (static_cast<int>(pages.size()) >= options.maxPages)
        return Fail(res, 503, fmt::format("{} pages are open; close one first", pages.size()));
      // 8 bytes give the 16 hex digits that the page routes match; the two lengths must change
      // together.
      id = RandomHex(8);
      pages[id] = std::make_shared<PageGame>(id, options, storeLock);
    }
    res.set_content(fmt::format("{{\"page\":{}}}", JsonQuote(id)), "application/json");
  });

  const std::string page = R"(/api/pages/([0-9a-f]{16}))";
  // Wraps a handler with the lookup of its page, which it holds until the handler returns. An
  // exception, including one that Call passes on from the game thread, becomes a 410 with its
  // text.
  auto withPage = [this](auto handler) {
    return [this, handler](const httplib::Request& req, httplib::Response& res) {
      std::shared_ptr<PageGame> game = Page(req.matches[1]);
      if (!game) return Fail(res, 404, "no such page (it was closed)");
      try {
        handler(*game, req, res);
      } catch (const std::exception& e) {
        Fail(res, 410, e.what());
      }
    };
  };

  http.Post(page + "/command", withPage([](PageGame& game, const httplib::Request& req, httplib::Response& res) {
              if (req.body.find('\n') != std::string::npos || req.body.find('\r') != std::string::npos)
                return Fail(res, 400, "one command a request");
              const std::string line = req.body;
              // The task may refer to game because Call returns only once the task has run.
              const LineResult r = game.Call([&game, line](Session& s) { return game.RunLine(s, line); });
              res.set_content(ResultJson(r), "application/json");
            }));

  http.Post(page + "/speed", withPage([](PageGame& game, const httplib::Request& req, httplib::Response& res) {
              const std::string to = req.get_param_value("to");
              Speed speed;
              if (to == "pause") speed = Speed::Paused;
              else if (to == "1") speed = Speed::RealTime;
              else if (to == "10") speed = Speed::Times10;
              else if (to == "max") speed = Speed::Fastest;
              else return Fail(res, 400, "speed: pause, 1, 10 or max");
              game.SetSpeed(speed);
              res.set_content(fmt::format("{{\"speed\":{}}}", JsonQuote(SpeedName(speed))), "application/json");
            }));

  http.Post(page + "/step", withPage([](PageGame& game, const httplib::Request&, httplib::Response& res) {
              // Paused first, or frames due at the old speed would run besides the one asked for.
              game.SetSpeed(Speed::Paused);
              const LineResult r = game.Call([&game](Session& s) { return game.RunLine(s, "frames 1"); });
              res.set_content(ResultJson(r), "application/json");
            }));

  http.Get(page + "/view", withPage([](PageGame& game, const httplib::Request&, httplib::Response& res) {
             // Drawn on the game thread, so no frame changes the world halfway through the
             // picture.
             res.set_content(game.Call([](Session& s) { return s.SnapshotSvg(); }), "image/svg+xml");
           }));

  http.Get(page + "/state", withPage([](PageGame& game, const httplib::Request&, httplib::Response& res) {
             // The speed needs only the page's lock and is read here; the rest belongs to the
             // session and goes through Call.
             const std::string speed(SpeedName(game.GetSpeed()));
             res.set_content(game.Call([&speed](Session& s) {
               return fmt::format("{{\"scene\":{},\"time\":{:.3f},\"frame\":{},\"speed\":{}}}",
                                  JsonQuote(s.GetWorld().SceneName()), s.SimulatedSeconds(), s.Frames(),
                                  JsonQuote(speed));
             }),
                             "application/json");
           }));

  http.Post(page + "/close", [this](const httplib::Request& req, httplib::Response& res) {
    std::shared_ptr<PageGame> game;
    {
      std::lock_guard guard(pagesLock);
      auto it = pages.find(req.matches[1]);
      if (it == pages.end()) return Fail(res, 404, "no such page");
      // Taken out of the map under the lock but let go after it: the destructor joins the game
      // thread, and requests for other pages should not wait for that. If another request still
      // holds the page, it ends with that one.
      game = std::move(it->second);
      pages.erase(it);
    }
    game.reset();
    res.set_content("{\"closed\":true}", "application/json");
  });

  // The trace as server-sent events, one event a line.
  http.Get(page + "/events", [this](const httplib::Request& req, httplib::Response& res) {
    std::shared_ptr<PageGame> game = Page(req.matches[1]);
    if (!game) return Fail(res, 404, "no such page");
    // Each connection counts from 0, so a new one first receives the lines still kept.
    auto next = std::make_shared<std::uint64_t>(0);
    // A weak pointer, so that an open stream does not keep a closed page alive between its calls.
    std::weak_ptr<PageGame> weak = game;
    res.set_chunked_content_provider("text/event-stream", [this, weak, next](std::size_t, httplib::DataSink& sink) {
      std::shared_ptr<PageGame> g = weak.lock();
      if (!g || stopping) return false;
      std::vector<std::string> lines;
      // The start number is passed by value, so the same counter can be read and updated in one
      // call. The half second also bounds how long a quiet stream takes to notice that the server
      // is stopping.
      if (!g->TraceSince(*next, std::chrono::milliseconds(500), lines, *next)) return false;
      std::string chunk;
      for (const std::string& l : lines) chunk += "data: " + l + "\n\n";
      if (chunk.empty()) chunk = ":\n\n";  // keeps the connection, finds a closed one
      return sink.write(chunk.data(), chunk.size());
    });
  });
}

WebServer::WebServer(WebServerOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  impl_->Routes();
}

WebServer::~WebServer() {
  // Ends the serving before the pages are taken away.
  Stop();
  std::lock_guard guard(impl_->pagesLock);
  impl_->pages.clear();
}

bool WebServer::Bind(std::string* error) {
  const WebServerOptions& o = impl_->options;
  // Port 0 leaves the choice to the system. Either way the real port is kept, since the Host check
  // and the printed address are built from it; a value of 0 or less means failure.
  if (o.port == 0) impl_->port = impl_->http.bind_to_any_port(o.bind);
  else impl_->port = impl_->http.bind_to_port(o.bind, o.port) ? o.port : -1;
  if (impl_->port <= 0) {
    if (error) *error = fmt::format("cannot listen on {} port {}", o.bind, o.port);
    return false;
  }
  return true;
}

void WebServer::Listen() {
  // The order matters: this is set before stopping is read, while Stop sets stopping before it
  // reads listening. So at least one side sees the other, and either the loop is skipped here or
  // Stop waits for it.
  impl_->listening = true;
  if (!impl_->stopping) impl_->http.listen_after_bind();
  impl_->listened = true;
}

void WebServer::Stop() {
  impl_->stopping = true;
  // A stop before the loop runs would be lost: wait for it to start (or end).
  if (impl_->listening)
    while (!impl_->http.is_running() && !impl_->listened) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  impl_->http.stop();
}

int WebServer::Port() const { return impl_->port; }
const std::string& WebServer::Token() const { return impl_->token; }

std::string WebServer::Address() const {
  const std::string& bind = impl_->options.bind;
  // A wildcard is no address to open, so the loopback address stands in for it; an IPv6 address
  // such as ::1 becomes [::1].
  const std::string host = bind == "0.0.0.0" || bind == "::"     ? "127.0.0.1"
                           : bind.find(':') != std::string::npos ? "[" + bind + "]"
                                                                 : bind;
  return fmt::format("http://{}:{}/?token={}", host, impl_->port, impl_->token);
}

int ServeMain(WebServerOptions options, std::ostream& out, std::ostream& err) {
  // Read now, because the next statement moves the options away.
  const bool local = options.bind == "127.0.0.1";
  WebServer server(std::move(options));
  std::string error;
  if (!server.Bind(&error)) {
    err << "cellbreak: " << error << '\n';
    return 2;
  }
  if (!local)
    err << "cellbreak: warning: listening beyond this machine: anyone who can reach this address and has the "
           "token can drive the game\n";
  // endl flushes, so the address is visible before Listen blocks.
  out << "cellbreak serve: open " << server.Address() << "\n(Ctrl-C stops the server)" << std::endl;
  server.Listen();
  return 0;
}

}  // namespace cb
