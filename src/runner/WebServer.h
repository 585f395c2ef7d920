#pragma once
// `cellbreak serve`: a local web server with a page that shows the drawing of a
// running game live and lets a person play it. Each page gets a world of its own,
// on a thread of its own (a world and the game's class-wide slots belong to one
// thread), fed commands through the scenario language's parser.
//
// Any web page the user has open can reach a local port, so every request must
// name this server's host (Host and Origin headers) and carry the token printed
// with the address; the server serves only its own page, caps request sizes, and
// refuses from the page the commands that write files.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/services/DeviceClock.h"

namespace cb {

class ProgressStore;
class SceneLibrary;

struct WebServerOptions {
  std::shared_ptr<const SceneLibrary> scenes;
  // Shared by every page (and guarded by the server); null gives each page a
  // fresh in-memory store.
  ProgressStore* store = nullptr;
  std::string bind = "127.0.0.1";
  int port = 8080;  // 0: any free port
  std::uint32_t seed = 1;
  double fps = 60.0;
  std::string firstScene = "Startkyn";
  int maxPages = 16;
  // The wall-clock time each page's world starts at; empty: the real local time.
  std::optional<LocalDateTime> clock;
};

class WebServer {
 public:
  // Request limits.
  static constexpr std::size_t kMaxBody = 4096;
  static constexpr std::size_t kMaxTarget = 2048;

  explicit WebServer(WebServerOptions options);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Binds the address; false with the reason in `error`.
  bool Bind(std::string* error);
  // Serves until Stop (blocks).
  void Listen();
  void Stop();

  int Port() const;
  const std::string& Token() const;
  // The address to open, token included.
  std::string Address() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// `cellbreak serve`: binds, prints the address (and a warning for another bind
// address), serves until killed. Returns the exit status.
int ServeMain(WebServerOptions options, std::ostream& out, std::ostream& err);

}  // namespace cb
