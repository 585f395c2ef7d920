/*
 * Drives a real WebServer over HTTP on a loopback port and checks who may talk to it, which
 * console lines it takes, how pages are kept apart and how a page runs and reports. Start binds
 * the server, runs its Listen loop on a second thread and prepares a client plus the token header;
 * a test calls it before anything else, and TearDown stops the loop. Pages are opened with
 * NewPage, and the id it returns goes into the path of each later request, with Command as the
 * short way to send one console line. Answers are compared as status and raw JSON text.
 */
#include "runner/WebServer.h"

#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/store/ProgressStore.h"

namespace cb {
namespace {

class WebServerTest : public ::testing::Test {
 protected:
  void Start(ProgressStore* store = nullptr, const std::string& bind = "127.0.0.1") {
    WebServerOptions options;
    options.bind = bind;
    options.scenes = test::RunnerFixtureScenes();
    options.store = store;
    // Port 0 lets the system pick a free port, so runs side by side do not collide. The real
    // number comes from Port(), which is read only after Bind has succeeded.
    options.port = 0;
    options.firstScene = "Menu";
    // The page cap test counts on this number: its fourth open must be refused.
    options.maxPages = 3;
    server = std::make_unique<WebServer>(options);
    std::string error;
    ASSERT_TRUE(server->Bind(&error)) << error;
    thread = std::thread([this] { server->Listen(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", server->Port());
    client->set_read_timeout(10, 0);
    auth = {{"X-Cellbreak-Token", server->Token()}};
  }
  void TearDown() override {
    if (!server) return;
    // Stop has to come before join, because the thread sits in Listen until the server is told to
    // end. The join is needed too: destroying a std::thread that is still joinable ends the whole
    // process.
    server->Stop();
    thread.join();
  }
  httplib::Result Post(const std::string& path, const std::string& body = "", httplib::Headers headers = {}) {
    // Empty headers mean the token header, so this helper cannot send a request without a token.
    // Tests that need one call the client directly.
    if (headers.empty()) headers = auth;
    return client->Post(path, headers, body, "text/plain");
  }
  std::string NewPage() {
    auto r = Post("/api/pages");
    EXPECT_TRUE(r && r->status == 200);
    const std::string& body = r->body;  // {"page":"<16 hex>"}
    // The prefix {"page":" is 9 characters long, so the id is the 16 characters from index 9.
    return body.substr(9, 16);
  }
  std::string Command(const std::string& page, const std::string& line) {
    auto r = Post("/api/pages/" + page + "/command", line);
    // The status comes first, as in "200 {...}", so a test can compare the first three characters
    // when only the status matters. A request that got no response gives "no answer" and matches
    // no status.
    return r ? std::to_string(r->status) + " " + r->body : "no answer";
  }

  std::unique_ptr<WebServer> server;
  std::thread thread;
  std::unique_ptr<httplib::Client> client;
  httplib::Headers auth;
};

TEST_F(WebServerTest, EveryRequestNeedsItsHostOriginAndToken) {
  Start();
  const std::string host = "127.0.0.1:" + std::to_string(server->Port());
  struct Case {
    const char* name;
    httplib::Headers headers;
    std::string path;
    int status;
  };
  // Each rejected case changes one thing from an accepted one, so the status points at a single
  // check. The wrong token has the right length and differs only in content. The long address
  // passes the limit by its path alone, since the x characters already fill kMaxTarget.
  const Case cases[] = {
      {"page with the token", {}, "/?token=" + server->Token(), 200},
      {"page without", {}, "/", 403},
      {"wrong token", {{"X-Cellbreak-Token", std::string(server->Token().size(), '0')}}, "/api/scenes", 403},
      {"header token", auth, "/api/scenes", 200},
      {"localhost", {{"Host", "localhost:" + std::to_string(server->Port())}}, "/?token=" + server->Token(), 200},
      // A site that has its name point at this machine (DNS rebinding).
      {"other host",
       {{"Host", "attacker.example:" + std::to_string(server->Port())}},
       "/?token=" + server->Token(),
       403},
      {"other port", {{"Host", "127.0.0.1:1"}}, "/?token=" + server->Token(), 403},
      {"other origin", {{"Origin", "http://attacker.example"}}, "/?token=" + server->Token(), 403},
      {"own origin", {{"Origin", "http://" + host}}, "/?token=" + server->Token(), 200},
      {"unknown route", auth, "/etc/passwd", 404},
      {"unknown route under api", auth, "/api/pages/0123456789abcdef/view", 404},
      {"long address", auth, "/api/scenes?x=" + std::string(WebServer::kMaxTarget, 'a'), 414},
  };
  for (const Case& c : cases) {
    auto r = client->Get(c.path, c.headers);
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->status, c.status) << c.name << ": " << r->body;
  }
  // The page comes with the headers that keep other sites from framing it and
  // the token from leaking through a referrer.
  auto page = client->Get("/?token=" + server->Token());
  EXPECT_EQ(page->get_header_value("X-Frame-Options"), "DENY");
  EXPECT_EQ(page->get_header_value("Referrer-Policy"), "no-referrer");
}

TEST_F(WebServerTest, AConsoleLineGoesThroughTheScriptParserAndFileWritingIsRefused) {
  Start();
  const std::string page = NewPage();
  // The stamp 0.017s is one frame at 60 per second (1/60 = 0.0167), so a new page has already run
  // its first frame when the first command arrives.
  EXPECT_EQ(Command(page, "expect scene Menu"),
            R"(200 {"ok":true,"message":"","output":["[   0.017s] > expect scene Menu"]})");
  EXPECT_NE(Command(page, "press Play").find(R"("ok":true)"), std::string::npos);
  EXPECT_NE(Command(page, "expect field Probe.count 2").find(R"("ok":true)"), std::string::npos);
  // Refusals from the server and errors from the parser come back in the same form, "ok":false
  // with a message. The rm line shows that a semicolon does not split commands: the line is judged
  // by its first word.
  const struct {
    const char* line;
    const char* message;
  } refused[] = {
      {"snapshot /tmp/x.svg", "'snapshot' writes files and is refused from the page"},
      {"record /tmp/x.scn", "'record' writes files and is refused from the page"},
      {"history", "'history' is the console's own"},
      {"press", "usage: press OBJECT"},
      {"rm -rf / ; press Play", "unknown command 'rm'"},
      {"press \"unterminated", "a quote is not closed"},
  };
  for (const auto& c : refused) {
    const std::string answer = Command(page, c.line);
    EXPECT_NE(answer.find(R"("ok":false)"), std::string::npos) << c.line << " -> " << answer;
    EXPECT_NE(answer.find(c.message), std::string::npos) << c.line << " -> " << answer;
  }
  // One request carries one line. A line break in the body is turned down by status, before any
  // "ok" answer.
  EXPECT_EQ(Command(page, "press Play\npress Play").substr(0, 3), "400");
  // The word press and its space add 6 characters to a body already kMaxBody long, so it is over
  // the limit.
  EXPECT_EQ(Command(page, "press " + std::string(WebServer::kMaxBody, 'x')).substr(0, 3), "413");
  // An inspection answers the page.
  EXPECT_NE(Command(page, "store").find("(the store is empty)"), std::string::npos);
}

TEST_F(WebServerTest, EachPageHasItsOwnWorldAndStoreAndPagesAreCapped) {
  Start();
  const std::string a = NewPage(), b = NewPage();
  Command(a, "press Play");
  Command(a, "set Lock2 4");
  EXPECT_NE(Command(a, "expect field Probe.count 2").find(R"("ok":true)"), std::string::npos);
  // Page b was open while a was pressed and written to, so a count of 2 or a Lock2 of 4 here would
  // mean the two share state.
  EXPECT_NE(Command(b, "expect field Probe.count 2").find(R"("ok":false)"), std::string::npos);
  EXPECT_NE(Command(b, "expect store Lock2 0").find(R"("ok":true)"), std::string::npos);

  auto view = client->Get("/api/pages/" + a + "/view", auth);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->get_header_value("Content-Type"), "image/svg+xml");
  EXPECT_NE(view->body.find("data-scene=\"Menu\""), std::string::npos);
  EXPECT_NE(view->body.find("data-key=\"Lock2\" data-value=\"4\""), std::string::npos);

  // This third page fills the cap of 3. The next open gets 503, closing b frees its place, and the
  // last open succeeds.
  NewPage();
  EXPECT_EQ(Post("/api/pages")->status, 503);  // three are open
  EXPECT_EQ(Post("/api/pages/" + b + "/close")->status, 200);
  EXPECT_EQ(client->Get("/api/pages/" + b + "/view", auth)->status, 404);
  EXPECT_EQ(Post("/api/pages")->status, 200);
}

TEST_F(WebServerTest, WithAStoreGivenPagesShareItsWrites) {
  MemoryProgressStore shared;
  Start(&shared);
  const std::string a = NewPage(), b = NewPage();
  Command(a, "set Lock2 7");
  // Reading the store object directly shows that the write went through to the caller's store and
  // not to a copy held by the page.
  EXPECT_EQ(shared.ReadInt("Lock2"), 7);
  EXPECT_NE(Command(b, "expect store Lock2 7").find(R"("ok":true)"), std::string::npos);
}

TEST_F(WebServerTest, RunningStepsFramesAndTheTraceStreamsAsEvents) {
  Start();
  const std::string page = NewPage();
  Command(page, "set Lock2 1");
  std::string events;
  // The store write was made before this request, so the stream must also deliver trace lines from
  // before it was opened. Returning false makes the client drop the connection, which is how a
  // stream without an end is left; the result is therefore not checked.
  auto stream = client->Get("/api/pages/" + page + "/events", auth, [&](const char* data, std::size_t n) {
    events.append(data, n);
    return events.find("store Lock2 = 1") == std::string::npos;  // stop once it came
  });
  EXPECT_NE(events.find("data: [   0.017s] store Lock2 = 1\n\n"), std::string::npos) << events;

  auto step = Post("/api/pages/" + page + "/step");
  EXPECT_NE(step->body.find(R"("ok":true)"), std::string::npos);
  auto state = client->Get("/api/pages/" + page + "/state", auth);
  // Frame 1 ran when the page opened and the step added one more, which gives 2. The page is still
  // paused afterwards.
  EXPECT_NE(state->body.find(R"("frame":2,"speed":"paused")"), std::string::npos) << state->body;
  EXPECT_EQ(Post("/api/pages/" + page + "/speed?to=max")->status, 200);
  EXPECT_EQ(Post("/api/pages/" + page + "/speed?to=fast")->status, 400);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Post("/api/pages/" + page + "/speed?to=pause")->status, 200);
  state = client->Get("/api/pages/" + page + "/state", auth);
  const std::size_t at = state->body.find("\"frame\":");
  // Skips the 8 characters of "frame": to reach the number. At 60 frames per second the 100 ms
  // sleep would add about 6 frames, so passing 100 shows that max does not wait for real time.
  EXPECT_GT(std::stol(state->body.substr(at + 8)), 100) << state->body;
}

TEST_F(WebServerTest, ListensOnTheLoopbackAddressOnly) {
  Start();
  // 127.0.0.2 is this machine too, but not the address the server bound.
  httplib::Client other("127.0.0.2", server->Port());
  // Limits the wait in case the system drops the attempt silently instead of refusing it. The
  // check wants no response at all; even a 403 would fail it.
  other.set_connection_timeout(2, 0);
  EXPECT_FALSE(other.Get("/?token=" + server->Token()));
}

TEST_F(WebServerTest, OnAWildcardBindTheOriginMustBeTheHostItWasReachedBy) {
  Start(nullptr, "0.0.0.0");
  const std::string port = std::to_string(server->Port());
  const httplib::Headers named = {{"Host", "box.lan:" + port}, {"Origin", "http://box.lan:" + port}};
  const httplib::Headers crossed = {{"Host", "box.lan:" + port}, {"Origin", "http://attacker.example"}};
  EXPECT_EQ(client->Get("/?token=" + server->Token(), named)->status, 200);
  EXPECT_EQ(client->Get("/?token=" + server->Token(), crossed)->status, 403);
  EXPECT_EQ(client->Get("/", named)->status, 403);  // and the token still
}

}  // namespace
}  // namespace cb
