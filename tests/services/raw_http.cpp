/*
 * Talks to a TCP service on loopback through bare POSIX sockets, so a test decides the exact bytes
 * it sends and when. A descriptor from ConnectRawFrom is passed to SendAll, ReadReplies and
 * ClosedByPeer; none of them closes it, so that is left to the caller. ReadReplies cuts the byte
 * stream into RawReply values, whose head Field searches and whose body Gunzip can unpack.
 * Failures come back as return values.
 */
#include "raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <libdeflate.h>

#include <cerrno>
#include <memory>
#include <cstdlib>
#include <strings.h>

namespace qh::lb::test {

int ConnectRaw(int port, int timeout_seconds) { return ConnectRawFrom("127.0.0.1", port, timeout_seconds); }

int ConnectRawFrom(const char* source, int port, int timeout_seconds) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // The port stays 0, so the kernel picks a free source port and only the address is fixed.
  sockaddr_in from{};
  from.sin_family = AF_INET;
  if (inet_pton(AF_INET, source, &from.sin_addr) != 1 ||
      bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
    close(fd);
    return -1;
  }
  // Set before connect, because on Linux the send time-out also bounds the connect itself.
  timeval tv{timeout_seconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL makes a write to a closed connection return an error instead of raising
    // SIGPIPE, which would end the test process.
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Bytes that arrive beyond the nth reply are dropped with buf, so pipelined replies must be asked
// for in one call.
std::vector<RawReply> ReadReplies(int fd, int n, bool to_head) {
  std::vector<RawReply> replies;
  std::string buf;
  char chunk[65536];
  auto more = [&] {
    ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    buf.append(chunk, static_cast<std::size_t>(got));
    return true;
  };
  while (static_cast<int>(replies.size()) < n) {
    std::size_t end;
    while ((end = buf.find("\r\n\r\n")) == std::string::npos)
      if (!more()) return replies;
    RawReply r;
    r.head = buf.substr(0, end);
    buf.erase(0, end + 4);
    // In "HTTP/1.1 200 OK" the code starts at offset 9, and atoi stops at the space after it.
    if (r.head.starts_with("HTTP/1.")) r.status = std::atoi(r.head.c_str() + 9);
    std::size_t length = 0;
    for (std::size_t at = 0; !to_head && (at = r.head.find("\r\n", at)) != std::string::npos;) {
      at += 2;
      if (strncasecmp(r.head.c_str() + at, "Content-Length:", 15) == 0)
        length = std::strtoul(r.head.c_str() + at + 15, nullptr, 10);
    }
    // A reply whose body is cut short is left out of the result.
    while (buf.size() < length)
      if (!more()) return replies;
    r.body = buf.substr(0, length);
    buf.erase(0, length);
    replies.push_back(std::move(r));
  }
  return replies;
}

std::string Field(const RawReply& r, std::string_view name) {
  const std::string key = "\r\n" + std::string(name) + ": ";
  const std::size_t at = r.head.find(key);
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size();
  // The last field has no line end after it, so find gives npos and substr clamps to the end of
  // the head.
  return r.head.substr(from, r.head.find("\r\n", from) - from);
}

std::string Gunzip(const std::string& gz, std::size_t plain_size) {
  std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> d(
      libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
  std::string out(plain_size, '\0');
  std::size_t got = 0;
  if (libdeflate_gzip_decompress(d.get(), gz.data(), gz.size(), out.data(), out.size(), &got) != LIBDEFLATE_SUCCESS)
    return "(not gzip)";
  out.resize(got);
  return out;
}

bool ClosedByPeer(int fd) {
  char chunk[4096];
  while (true) {
    ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got == 0) return true;
    // A time-out ends here with another errno and gives false.
    if (got < 0) return errno == ECONNRESET;
  }
}

long RaiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    // The struct already holds the wished value, so a refused change means reading the real one
    // back.
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) getrlimit(RLIMIT_NOFILE, &limit);
  }
  return static_cast<long>(limit.rlim_cur);
}

}  // namespace qh::lb::test
