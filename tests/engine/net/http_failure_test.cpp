// Requests that never reach a server: nothing listening, no network, bad addresses.
#include <gtest/gtest.h>

#include "engine/net/http.h"
#include "engine/net/reply.h"
#include "net_helpers.h"

namespace qh {
namespace {

using HttpFailure = testing::HttpTest;

// ClosedPort hands back a port with no listener, so the connection is refused on this machine and
// the test needs no outside host.
TEST_F(HttpFailure, RefusedConnectionIsANetworkErrorWithAStableText) {
  auto request = Http::Get("http://127.0.0.1:" + std::to_string(testing::ClosedPort()) + "/lb/code/json");
  ASSERT_TRUE(testing::DrainUntilDone(*request));
  EXPECT_TRUE(request->isNetworkError());
  EXPECT_EQ(request->error(), "Cannot connect to destination host");
  // No HTTP reply ever arrived, so there is no status or body to report: status stays 0 and text
  // stays empty.
  EXPECT_EQ(request->status(), 0);
  EXPECT_EQ(request->text(), "");
}

TEST_F(HttpFailure, BadAddressesFailWithTheirOwnText) {
  struct Case {
    const char* url;
    const char* error;
  };
  // The first address has a scheme but no host, the second a scheme the client does not speak.
  const Case cases[] = {
      {"http://", "Malformed URL"},
      {"gopherx://127.0.0.1/", "Unsupported protocol"},
  };
  for (const auto& c : cases) {
    auto request = Http::Get(c.url);
    ASSERT_TRUE(testing::DrainUntilDone(*request)) << c.url;
    EXPECT_TRUE(request->isNetworkError()) << c.url;
    EXPECT_EQ(request->error(), c.error) << c.url;
  }
}

TEST_F(HttpFailure, NetworkOverriddenOffFailsAtOnceThroughTheQueue) {
  Network::SetOverride(false);
  auto request = Http::Get("http://127.0.0.1:" + std::to_string(testing::ClosedPort()) + "/");
  // Nothing completes outside the frame loop's drain.
  EXPECT_FALSE(request->isDone());
  // A single drain with no polling is enough only if Get has already queued the failure.
  MainThread::Drain();
  ASSERT_TRUE(request->isDone());
  EXPECT_TRUE(request->isNetworkError());
  EXPECT_EQ(request->error(), "Cannot resolve destination host");
}

TEST_F(HttpFailure, DeterministicDrainDeliversFailuresOnTheFirstFrame) {
  // In this mode Drain waits for requests still in flight, so one call must finish both.
  MainThread::SetDeterministic(true);
  auto refused = Http::Get("http://127.0.0.1:" + std::to_string(testing::ClosedPort()) + "/");
  // Switched off only after the first Get, so one drain covers both a refused connection and a
  // request stopped by the override.
  Network::SetOverride(false);
  auto offline = Http::Get("http://127.0.0.1/");
  MainThread::Drain();
  EXPECT_TRUE(refused->isDone());
  EXPECT_TRUE(offline->isDone());
}

TEST(HttpErrorText, StatusTextsAreFixedWhateverTheServerSays) {
  using net_detail::StatusErrorText;
  // The standard phrase replaces the server's "Nope".
  EXPECT_EQ(StatusErrorText(404, "Nope"), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(StatusErrorText(500, ""), "HTTP/1.1 500 Internal Server Error");
  EXPECT_EQ(StatusErrorText(503, "x"), "HTTP/1.1 503 Service Unavailable");
  // Codes without a standard phrase keep the server's, or none.
  EXPECT_EQ(StatusErrorText(499, "Client Closed"), "HTTP/1.1 499 Client Closed");
  // With no phrase from either side, the text ends right after the code, without a trailing space.
  EXPECT_EQ(StatusErrorText(599, ""), "HTTP/1.1 599");
}

}  // namespace
}  // namespace qh
