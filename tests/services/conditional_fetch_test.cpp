// Fetches with validators and compression over plain sockets, where every header and
// byte of the reply shows: 304s with no body, gzip bytes that decode to the plain
// ones, each form with its own ETag, and a stale or foreign ETag getting the full board.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "lb_support.h"
#include "raw_http.h"

namespace qh::lb::test {
namespace {

class ConditionalFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 40; ++i) ASSERT_EQ(Get(live_.port(), AddPath("Player" + std::to_string(i), i * 10)).body, "OK");
  }
  // The requests in one write on one connection, so a 304 that carried a body (or a
  // length) would break the replies after it.
  std::vector<RawReply> Fetch(const std::vector<std::string>& extra_headers) {
    std::string burst;
    for (const std::string& h : extra_headers) burst += "GET " + FetchPath() + " HTTP/1.1\r\nHost: x\r\n" + h + "\r\n";
    int fd = ConnectRaw(live_.port());
    EXPECT_GE(fd, 0);
    EXPECT_TRUE(SendAll(fd, burst));
    auto replies = ReadReplies(fd, static_cast<int>(extra_headers.size()));
    close(fd);
    EXPECT_EQ(replies.size(), extra_headers.size());
    return replies;
  }

  TempDir dir_;
  LiveService live_{dir_.path()};
};

TEST_F(ConditionalFetch, EachFormHasItsValidatorAndA304WhenItStillHolds) {
  const RawReply plain = Fetch({""})[0];
  const std::string etag = Field(plain, "ETag");
  ASSERT_EQ(plain.status, 200);
  ASSERT_TRUE(etag.size() > 2 && etag.front() == '"' && etag.back() == '"') << etag;
  EXPECT_EQ(Field(plain, "Vary"), "Accept-Encoding");
  EXPECT_EQ(Field(plain, "Content-Encoding"), "");
  const std::string gz_etag = etag.substr(0, etag.size() - 1) + "-gz\"";

  struct Case {
    std::string header;
    int status;
    std::string etag;
    bool gzip;
    const char* why;
  } cases[] = {
      {"Accept-Encoding: gzip\r\n", 200, gz_etag, true, "gzip asked for"},
      {"Accept-Encoding: deflate, gzip;q=0.5\r\n", 200, gz_etag, true, "gzip among others"},
      {"Accept-Encoding: gzip;q=0\r\n", 200, etag, false, "gzip refused"},
      {"If-None-Match: " + etag + "\r\n", 304, etag, false, "the current ETag"},
      {"If-None-Match: " + gz_etag + "\r\nAccept-Encoding: gzip\r\n", 304, gz_etag, false, "the current gzip ETag"},
      {"If-None-Match: " + etag + "\r\nAccept-Encoding: gzip\r\n", 304, etag, false,
       "the plain ETag from a client now taking gzip: its plain copy still holds"},
      {"If-None-Match: " + gz_etag + "\r\n", 304, gz_etag, false, "the gzip ETag without Accept-Encoding"},
      {"If-None-Match: \"old\", W/" + etag + "\r\n", 304, etag, false, "in a list, weak form"},
      {"If-None-Match: *\r\n", 304, etag, false, "any"},
      {"If-None-Match: \"0123456789abcdef\"\r\n", 200, etag, false, "a stale ETag"},
      {"If-None-Match: " + etag.substr(1, etag.size() - 2) + "\r\n", 200, etag, false, "unquoted, so no ETag"},
  };
  std::vector<std::string> headers;
  for (const Case& c : cases) headers.push_back(c.header);
  const auto replies = Fetch(headers);
  ASSERT_EQ(replies.size(), std::size(cases));
  for (std::size_t i = 0; i < replies.size(); ++i) {
    const Case& c = cases[i];
    const RawReply& r = replies[i];
    EXPECT_EQ(r.status, c.status) << c.why;
    EXPECT_EQ(Field(r, "ETag"), c.etag) << c.why;
    EXPECT_EQ(Field(r, "Cache-Control"), "no-cache") << c.why;
    if (c.status == 304) {
      EXPECT_EQ(r.body, "") << c.why;
      EXPECT_EQ(Field(r, "Content-Length"), "") << c.why;
    } else if (c.gzip) {
      EXPECT_EQ(Field(r, "Content-Encoding"), "gzip") << c.why;
      EXPECT_LT(r.body.size(), plain.body.size() / 3) << c.why;
      EXPECT_EQ(Gunzip(r.body, plain.body.size()), plain.body) << c.why;
    } else {
      EXPECT_EQ(r.body, plain.body) << c.why;
    }
  }
}

TEST_F(ConditionalFetch, AChangeMakesTheOldETagStaleAndARestartKeepsTheCurrentOne) {
  const RawReply before = Fetch({""})[0];
  const std::string old_etag = Field(before, "ETag");
  ASSERT_EQ(Get(live_.port(), AddPath("Newcomer", 1000)).body, "OK");

  auto after = Fetch({"If-None-Match: " + old_etag + "\r\n"});
  ASSERT_EQ(after[0].status, 200);
  EXPECT_NE(after[0].body, before.body);
  EXPECT_NE(after[0].body.find("Newcomer"), std::string::npos);
  const std::string new_etag = Field(after[0], "ETag");
  EXPECT_NE(new_etag, old_etag);

  // Named by its bytes: the same board after a restart has the same validator, and an
  // ETag the service gave before never stands for other bytes after.
  live_.Restart();
  auto again = Fetch({"If-None-Match: " + new_etag + "\r\n", "If-None-Match: " + old_etag + "\r\n"});
  EXPECT_EQ(again[0].status, 304);
  EXPECT_EQ(again[1].status, 200);
  EXPECT_EQ(again[1].body, after[0].body);
}

TEST_F(ConditionalFetch, ASupersededReplyIsFreedOnceNothingSendsIt) {
  ASSERT_EQ(Fetch({"Accept-Encoding: gzip\r\n"})[0].status, 200);  // an IO thread has sent this version
  std::string why;
  std::weak_ptr<const CachedReply> first = live_.service().board().Reply(BoardView{}, false, &why);
  ASSERT_FALSE(first.expired()) << why;
  ASSERT_EQ(Get(live_.port(), AddPath("Later", 5)).body, "OK");
  ASSERT_EQ(Fetch({""})[0].status, 200);
  // The connection lets go of its bytes right after its write, which may be a moment
  // after the client has read them.
  for (int i = 0; i < 100 && !first.expired(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(first.expired());
}

}  // namespace
}  // namespace qh::lb::test
