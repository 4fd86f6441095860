// The service's HTTP handling over plain sockets: pipelined requests, size limits,
// and connections that are idle or trickle, which must never stall other players.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "lb_support.h"
#include "raw_http.h"

namespace qh::lb::test {
namespace {

std::string GetRequest(const std::string& path, const std::string& extra = "") {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

class Transport : public ::testing::Test {
 protected:
  int port() const { return live_.port(); }
  TempDir dir_;
  LiveService live_{dir_.path()};
};

TEST_F(Transport, PipelinedRequestsAreAllAnsweredInOrder) {
  // Ten requests in one write, adds and fetches mixed: each fetch must show the adds
  // before it, and a refusal in the middle must not end the others.
  std::string burst;
  struct Want {
    int status;
    std::string body_starts;
  };
  std::vector<Want> want;
  for (int i = 0; i < 4; ++i) {
    burst += GetRequest(AddPath("Pipe" + std::to_string(i), 100 + i));
    want.push_back({200, "OK"});
    burst += GetRequest(FetchPath());
    want.push_back({200, "{\"dreamlo\""});
  }
  burst += GetRequest("/lb/" + kPriv + "/add/Pipe9/notanumber");
  want.push_back({400, "ERROR: score is not a 32-bit integer"});
  burst += GetRequest(FetchPath());
  want.push_back({200, "{\"dreamlo\""});

  int fd = ConnectRaw(port());
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(SendAll(fd, burst));
  auto replies = ReadReplies(fd, static_cast<int>(want.size()));
  close(fd);
  ASSERT_EQ(replies.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(replies[i].status, want[i].status) << i;
    EXPECT_TRUE(replies[i].body.starts_with(want[i].body_starts)) << i << ": " << replies[i].body;
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Rows(replies[i * 2 + 1].body).size(), static_cast<std::size_t>(i + 1)) << i;
  EXPECT_EQ(Rows(replies.back().body).size(), 4u);
}

TEST_F(Transport, OversizedAndMalformedRequestsAreRefusedAndTheConnectionClosed) {
  struct Case {
    std::string request;
    int status;
    const char* why;
  } cases[] = {
      {GetRequest(FetchPath(), "X-Filler: " + std::string(20000, 'a') + "\r\n"), 431, "one huge header line"},
      {GetRequest(FetchPath(), [] {
         std::string many;
         for (int i = 0; i < 64; ++i) many += "X-Line-" + std::to_string(i) + ": " + std::string(200, 'b') + "\r\n";
         return many;
       }()),
       431, "many header lines, each small"},
      {"GET /lb/" + kPub + "/json HTTP/1.1\r\nHost: x\r\nContent-Length: 300000\r\n\r\n" + std::string(300000, 'c'),
       413, "a body over the limit"},
      {"NOT-HTTP\r\n\r\n", 400, "not a request line"},
  };
  for (const auto& c : cases) {
    int fd = ConnectRaw(port());
    ASSERT_GE(fd, 0);
    SendAll(fd, c.request);  // the service may close before all of it is sent
    auto replies = ReadReplies(fd, 1);
    ASSERT_EQ(replies.size(), 1u) << c.why;
    EXPECT_EQ(replies[0].status, c.status) << c.why;
    EXPECT_TRUE(replies[0].body.starts_with("ERROR: ")) << c.why;
    EXPECT_TRUE(ClosedByPeer(fd)) << c.why;
    close(fd);
  }
  EXPECT_EQ(Get(port(), AddPath("StillServing", 1)).body, "OK");
}

TEST_F(Transport, HeadOfAFetchHasTheLengthButNoBody) {
  ASSERT_EQ(Get(port(), AddPath("Heady", 5)).body, "OK");
  std::string body = Get(port(), FetchPath()).body;
  int fd = ConnectRaw(port());
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(SendAll(fd, "HEAD " + FetchPath() + " HTTP/1.1\r\nHost: x\r\n\r\n"));
  auto head = ReadReplies(fd, 1, true);
  ASSERT_EQ(head.size(), 1u);
  EXPECT_EQ(head[0].status, 200);
  EXPECT_NE(head[0].head.find("Content-Length: " + std::to_string(body.size())), std::string::npos) << head[0].head;
  // No body bytes followed that head: the next reply on the connection starts clean.
  ASSERT_TRUE(SendAll(fd, GetRequest(FetchPath())));
  auto next = ReadReplies(fd, 1);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].status, 200);
  EXPECT_EQ(next[0].body, body);
  close(fd);
}

TEST(TransportLoad, IdleAndTricklingConnectionsDoNotStallOthers) {
  // Both ends of every connection live in this process; on a machine whose limit is
  // low, fewer idle connections still show whether one of them can hold a thread.
  const long idle_count = std::min(1000L, (RaiseOpenFileLimit() - 200) / 2);
  TempDir dir;
  LiveService live(dir.path());
  const int port = live.port();
  std::vector<int> idle;
  for (int i = 0; i < idle_count; ++i) {
    int fd = ConnectRaw(port);
    ASSERT_GE(fd, 0) << "connection " << i;
    idle.push_back(fd);
  }
  // One client trickles a request head a byte at a time, as slowly as it likes.
  std::atomic<bool> stop{false};
  std::thread trickler([&] {
    int fd = ConnectRaw(port);
    std::string head = GetRequest(FetchPath());
    for (std::size_t i = 0; i + 1 < head.size() && !stop; ++i) {
      SendAll(fd, head.substr(i, 1));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    close(fd);
  });
  // Meanwhile everyone else is served; the clients' own time-outs are the hang guard.
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(Get(port, AddPath("Busy" + std::to_string(i), i)).body, "OK") << i;
    Reply r = Get(port, FetchPath());
    ASSERT_EQ(r.status, 200) << i;
    EXPECT_EQ(Rows(r.body).size(), static_cast<std::size_t>(i + 1));
  }
  stop = true;
  trickler.join();
  for (int fd : idle) close(fd);
}

}  // namespace
}  // namespace qh::lb::test
