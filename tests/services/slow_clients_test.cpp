// Clients that hold on: slow readers of a big web file, more requests in flight from one
// address than it may have, and more connections than the service keeps open.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "lb_support.h"
#include "raw_http.h"

namespace qh::lb::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A file that compresses and yet is not one repeated byte: a module of that size.
void WriteBigFile(const fs::path& file, std::size_t bytes) {
  fs::create_directories(file.parent_path());
  std::string chunk;
  for (int i = 0; chunk.size() < (1 << 20); ++i) chunk += "block " + std::to_string(i * 7919 % 100003) + ";";
  chunk.resize(1 << 20);
  std::ofstream out(file, std::ios::binary);
  for (std::size_t done = 0; done < bytes; done += chunk.size())
    out.write(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), bytes - done)));
}

long RssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return -1;
}

// A client that asks for `path` and then reads only the reply's head: its small receive
// window holds the rest back in the service.
struct SlowReader {
  int fd = -1;
  int status = -1;
  SlowReader(const char* source, int port, const std::string& path) {
    fd = ConnectRawFrom(source, port, 10);
    if (fd < 0) return;
    int small = 4096;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    SendAll(fd, "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
  }
  // Reads until the end of the head (a hang guard of 10 s); the status, -1 if none.
  int ReadHead() {
    std::string head;
    char c;
    while (head.find("\r\n\r\n") == std::string::npos && recv(fd, &c, 1, 0) == 1) head += c;
    if (head.starts_with("HTTP/1.1 ")) status = std::atoi(head.c_str() + 9);
    return status;
  }
  ~SlowReader() {
    if (fd >= 0) close(fd);
  }
};

// One fetch of the board from `source`, on a connection of its own.
RawReply FetchFrom(const char* source, int port) {
  const int fd = ConnectRawFrom(source, port);
  SendAll(fd, "GET " + FetchPath() + " HTTP/1.1\r\nHost: x\r\n\r\n");
  auto replies = ReadReplies(fd, 1);
  close(fd);
  return replies.empty() ? RawReply{} : replies[0];
}

TEST(SlowClients, FortySlowReadersOfABigWebFileShareOneCopyOfIt) {
  TempDir dir;
  constexpr std::size_t kFile = 60u << 20;
  WriteBigFile(dir.path() / "site" / "big.wasm", kFile);
  ChildService child({"--port", "0", "--data-dir", dir.path().string(), "--web-root", (dir.path() / "site").string(),
                      "--threads", "4"});
  ASSERT_TRUE(child.started()) << child.stdout_text();
  const long before = RssKb(child.pid());
  ASSERT_GT(before, 0);

  std::vector<std::unique_ptr<SlowReader>> readers;
  for (int i = 0; i < 40; ++i) readers.push_back(std::make_unique<SlowReader>("127.0.0.1", child.port(), "/big.wasm"));
  // Every reply has begun, so each is waiting on its reader now.
  for (auto& r : readers) ASSERT_EQ(r->ReadHead(), 200);
  const long during = RssKb(child.pid());
  EXPECT_LT(during - before, 100 * 1024) << "resident " << before << " kB before, " << during << " kB with 40 readers";
  // Everyone else is still served meanwhile.
  EXPECT_EQ(Get(child.port(), FetchPath()).status, 200);
}

TEST(SlowClients, OneAddressHoldingTooManyRequestsIsRefusedWhileOthersAreServed) {
  TempDir dir;
  WriteBigFile(dir.path() / "site" / "big.wasm", 32u << 20);
  LiveService live(dir.path(), [&](ServiceConfig& c) {
    c.web_root = dir.path() / "site";
    c.max_in_flight = 3;
  });
  const int port = live.port();
  std::vector<std::unique_ptr<SlowReader>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<SlowReader>("127.0.0.2", port, "/big.wasm"));
    ASSERT_EQ(held.back()->ReadHead(), 200);
  }

  const int fd = ConnectRawFrom("127.0.0.2", port);
  SendAll(fd, "GET " + FetchPath() + " HTTP/1.1\r\nHost: x\r\n\r\n");
  auto refused = ReadReplies(fd, 1);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].status, 429);
  EXPECT_EQ(Field(refused[0], "Retry-After"), "1");
  EXPECT_EQ(refused[0].body, "ERROR: too many requests at once from this address");
  EXPECT_TRUE(ClosedByPeer(fd));
  close(fd);

  EXPECT_EQ(FetchFrom("127.0.0.3", port).status, 200);

  // Once its readers go, the address is served again (the deadline is a hang guard).
  held.clear();
  int status = 0;
  for (auto deadline = Clock::now() + std::chrono::seconds(10); status != 200 && Clock::now() < deadline;) {
    status = FetchFrom("127.0.0.2", port).status;
    if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(status, 200);
}

// How many of the connections the service has closed, once at least `want` are (the
// deadline is a hang guard).
int ClosedWithin(const std::vector<int>& fds, int want) {
  int closed = 0;
  for (auto deadline = Clock::now() + std::chrono::seconds(5); Clock::now() < deadline;) {
    closed = 0;
    for (int fd : fds) {
      pollfd p{fd, POLLIN, 0};
      char c;
      if (poll(&p, 1, 0) == 1 && recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) ++closed;
    }
    if (closed >= want) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return closed;
}

TEST(SlowClients, AtTheConnectionCapIdleConnectionsMakeRoomForARealFetch) {
  TempDir dir;
  LiveService live(dir.path(), [](ServiceConfig& c) {
    c.max_connections = 10;
    c.threads = 4;
  });
  const int port = live.port();
  std::vector<int> idle;
  for (int i = 0; i < 30; ++i) idle.push_back(ConnectRawFrom("127.0.0.2", port, 1));
  // Each connection past the cap closed an older idle one (or two that came at the very
  // same moment both did).
  EXPECT_GE(ClosedWithin(idle, 20), 20);

  // With the cap taken by idle connections, a fetch still gets its reply: the longest
  // idle one makes room.
  Reply r = Get(port, FetchPath());
  EXPECT_EQ(r.status, 200);
  EXPECT_GE(ClosedWithin(idle, 21), 21);
  for (int fd : idle) close(fd);
}

}  // namespace
}  // namespace qh::lb::test
