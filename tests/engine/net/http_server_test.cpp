// Requests against a real cpp-httplib server on 127.0.0.1, run in this process.
#include <gtest/gtest.h>

#include "net_helpers.h"

// Debian ships cpp-httplib compiled; its pkg-config flags define CPPHTTPLIB_OPENSSL_SUPPORT,
// and the test binary needs them (and the library) to run these.
#if defined(CPPHTTPLIB_OPENSSL_SUPPORT)

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace qh {
namespace {

class HttpServer : public testing::HttpTest {
 protected:
  void SetUp() override {
    server_.Get("/lb/code/json", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"dreamlo":{"leaderboard":{"entry":null}}})", "application/json");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such board", "text/plain");
    });
    server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("it broke", "text/plain");
    });
    server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      res.set_content("finally", "text/plain");
    });
    server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo/moved"); });
    // The path as the server decoded it, and the raw query, to see what was sent.
    server_.Get(R"(/echo/(.*))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.matches[1].str(), "text/plain");
    });
    // A board with a validator, answering 304 to its current one; what each request asked
    // with is kept for the test.
    auto versioned = [this](bool noStore) {
      return [this, noStore](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(seen_mutex_);
        seen_.push_back({req.get_header_value("If-None-Match"), req.get_header_value("Accept-Encoding")});
        const std::string etag = "\"v" + std::to_string(version_.load()) + "\"";
        res.set_header("ETag", etag);
        if (noStore) res.set_header("Cache-Control", "no-store");
        if (req.get_header_value("If-None-Match") == etag) {
          res.status = 304;
          return;
        }
        res.set_content(BoardText(version_.load()), "application/json");
      };
    };
    server_.Get("/versioned", versioned(false));
    server_.Post("/versioned", versioned(false));
    server_.Get("/no-store", versioned(true));
    // Enough handler threads that a dozen requests in flight are served side by side.
    server_.new_task_queue = [] { return new httplib::ThreadPool(32); };
    server_.set_tcp_nodelay(true);
    // Counted before routing: the logger runs after the reply is sent, too late for the test to see.
    server_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
      ++hits_;
      return httplib::Server::HandlerResponse::Unhandled;
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  void TearDown() override {
    // Closes the worker's kept-alive connections, which the server would otherwise wait
    // out (5 s) before it stops.
    Http::Shutdown();
    server_.stop();
    thread_.join();
    testing::HttpTest::TearDown();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<int> hits_{0};
  struct Seen {
    std::string ifNoneMatch;
    std::string acceptEncoding;
  };
  std::mutex seen_mutex_;
  std::vector<Seen> seen_;
  std::atomic<int> version_{1};
  static std::string BoardText(int version) {
    std::string text = "{\"version\":" + std::to_string(version) + ",\"rows\":[";
    for (int i = 0; i < 500; ++i) text += "\"row " + std::to_string(i) + "\",";
    return text + "\"end\"]}";
  }
};

TEST_F(HttpServer, SuccessGivesBodyAndStatusWithoutError) {
  auto request = Http::Get(Url("/lb/code/json"));
  EXPECT_FALSE(request->isDone());
  ASSERT_TRUE(testing::DrainUntilDone(*request));
  EXPECT_EQ(request->status(), 200);
  EXPECT_EQ(request->error(), "");
  EXPECT_FALSE(request->isNetworkError());
  EXPECT_EQ(request->text(), R"({"dreamlo":{"leaderboard":{"entry":null}}})");
}

TEST_F(HttpServer, AKeptReplyIsAskedForWithItsValidatorAndA304GivesItBack) {
  struct Step {
    const char* path;
    int version;           // of the board when asked
    const char* asked;     // If-None-Match the server saw
    bool revalidated;
    bool post = false;
  } steps[] = {
      {"/versioned", 1, "", false},
      {"/versioned", 1, "\"v1\"", true},
      {"/versioned", 1, "\"v1\"", true},
      {"/versioned", 1, "", false, true},    // a POST is never answered from a kept GET
      {"/versioned", 2, "\"v1\"", false},   // changed: the full new reply, kept in turn
      {"/versioned", 2, "\"v2\"", true},
      {"/no-store", 2, "", false},           // never kept, so never asked with
      {"/no-store", 2, "", false},
  };
  for (const Step& step : steps) {
    version_ = step.version;
    auto request = step.post ? Http::Post(Url(step.path), "x") : Http::Get(Url(step.path));
    ASSERT_TRUE(testing::DrainUntilDone(*request));
    EXPECT_EQ(request->status(), 200) << step.path << " " << step.asked;
    EXPECT_EQ(request->error(), "") << step.path << " " << step.asked;
    EXPECT_EQ(request->text(), BoardText(step.version)) << step.path << " " << step.asked;
    EXPECT_EQ(request->revalidated(), step.revalidated) << step.path << " " << step.asked;
    std::lock_guard lock(seen_mutex_);
    ASSERT_FALSE(seen_.empty());
    EXPECT_EQ(seen_.back().ifNoneMatch, step.asked) << step.path;
    EXPECT_NE(seen_.back().acceptEncoding.find("gzip"), std::string::npos) << seen_.back().acceptEncoding;
  }
}

TEST_F(HttpServer, ErrorStatusesSetTheErrorTextNotTheNetworkFlag) {
  struct Case {
    const char* path;
    long status;
    const char* error;
    const char* body;
  };
  const Case cases[] = {
      {"/missing", 404, "HTTP/1.1 404 Not Found", "no such board"},
      {"/broken", 500, "HTTP/1.1 500 Internal Server Error", "it broke"},
      {"/no-handler", 404, "HTTP/1.1 404 Not Found", ""},
  };
  for (const auto& c : cases) {
    auto request = Http::Get(Url(c.path));
    ASSERT_TRUE(testing::DrainUntilDone(*request)) << c.path;
    EXPECT_EQ(request->status(), c.status) << c.path;
    EXPECT_EQ(request->error(), c.error) << c.path;
    EXPECT_FALSE(request->isNetworkError()) << c.path;
    EXPECT_EQ(request->text(), c.body) << c.path;
  }
}

TEST_F(HttpServer, SlowReplyCompletesLaterWithoutBlockingTheFrame) {
  auto request = Http::Get(Url("/slow"));
  // A frame's drain returns at once; the reply is not there yet.
  MainThread::Drain();
  EXPECT_FALSE(request->isDone());
  ASSERT_TRUE(testing::DrainUntilDone(*request));
  EXPECT_EQ(request->text(), "finally");
}

TEST_F(HttpServer, DeterministicDrainWaitsForTheReply) {
  MainThread::SetDeterministic(true);
  auto slow = Http::Get(Url("/slow"));
  auto fast = Http::Get(Url("/lb/code/json"));
  MainThread::Drain();
  ASSERT_TRUE(slow->isDone());
  ASSERT_TRUE(fast->isDone());
  EXPECT_EQ(slow->text(), "finally");
  EXPECT_EQ(fast->status(), 200);
}

TEST_F(HttpServer, ManyRequestsInFlightEachGetTheirOwnReply) {
  // Six: the test server listens with a backlog of 5; more would wait out SYN retries.
  std::vector<std::shared_ptr<HttpRequest>> requests;
  for (int i = 0; i < 6; ++i) requests.push_back(Http::Get(Url(i % 3 == 0 ? "/slow" : "/echo/" + std::to_string(i))));
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(testing::DrainUntilDone(*requests[i])) << i;
    EXPECT_EQ(requests[i]->text(), i % 3 == 0 ? "finally" : std::to_string(i));
  }
}

TEST_F(HttpServer, EscapedUtf8NameArrivesIntact) {
  const std::string name = "汉字abc";
  const std::string escaped = Http::EscapeURL(name);
  EXPECT_EQ(escaped, "%E6%B1%89%E5%AD%97abc");
  auto request = Http::Get(Url("/echo/" + escaped + "/300/7"));
  ASSERT_TRUE(testing::DrainUntilDone(*request));
  EXPECT_EQ(request->text(), name + "/300/7");
}

TEST_F(HttpServer, FollowsRedirects) {
  auto request = Http::Get(Url("/redirect"));
  ASSERT_TRUE(testing::DrainUntilDone(*request));
  EXPECT_EQ(request->status(), 200);
  EXPECT_EQ(request->text(), "moved");
}

TEST_F(HttpServer, TimeoutIsANetworkErrorWithAStableText) {
  Http::SetTimeouts(std::chrono::seconds(5), std::chrono::milliseconds(100));
  auto request = Http::Get(Url("/slow"));
  ASSERT_TRUE(testing::DrainUntilDone(*request));
  EXPECT_TRUE(request->isNetworkError());
  EXPECT_EQ(request->error(), "Request timeout");
}

TEST_F(HttpServer, NetworkOffSendsNothing) {
  Network::SetOverride(false);
  auto request = Http::Get(Url("/lb/code/json"));
  ASSERT_TRUE(testing::DrainUntilDone(*request));
  EXPECT_TRUE(request->isNetworkError());
  Network::SetOverride(true);
  auto online = Http::Get(Url("/lb/code/json"));
  ASSERT_TRUE(testing::DrainUntilDone(*online));
  EXPECT_EQ(online->status(), 200);
  EXPECT_EQ(hits_.load(), 1);
}

TEST_F(HttpServer, ShutdownAbortsRequestsInFlightAndTheNextGetRestartsTheWorker) {
  MainThread::SetDeterministic(true);
  auto inFlight = Http::Get(Url("/slow"));
  Http::Shutdown();
  // Aborted requests still balance the outstanding count: this drain must not hang.
  MainThread::Drain();
  ASSERT_TRUE(inFlight->isDone());
  EXPECT_TRUE(inFlight->isNetworkError());
  EXPECT_EQ(inFlight->error(), "Request aborted");

  auto after = Http::Get(Url("/lb/code/json"));
  MainThread::Drain();
  ASSERT_TRUE(after->isDone());
  EXPECT_EQ(after->status(), 200);
}

TEST_F(HttpServer, RequestDroppedByTheGameStillCompletesQuietly) {
  // The routine that sent it was stopped; the reply has no one to go to.
  std::weak_ptr<HttpRequest> watch;
  {
    auto request = Http::Get(Url("/slow"));
    watch = request;
  }
  EXPECT_FALSE(watch.expired());  // kept alive by the worker until delivered
  MainThread::SetDeterministic(true);
  MainThread::Drain();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace qh

#else

TEST(HttpServer, NeedsCppHttplib) {
  GTEST_SKIP() << "tests_engine_net is built without cpp-httplib (PkgConfig::HTTPLIB); server tests skipped";
}

#endif
