#pragma once
// Plain sockets to the service, for what an HTTP client library hides: several
// requests in one write, a request head that never ends, connections that send nothing.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qh::lb::test {

// A connected loopback socket with a receive time-out (a hang guard), or -1.
int ConnectRaw(int port, int timeout_seconds = 10);
// The same from another loopback address (127.0.0.2, ...), to be another client.
int ConnectRawFrom(const char* source, int port, int timeout_seconds = 10);
bool SendAll(int fd, const std::string& bytes);

struct RawReply {
  int status = -1;
  std::string body;
  std::string head;
};
// Reads n replies in a row (bodies by Content-Length, none for replies to HEAD);
// fewer when the connection ends.
std::vector<RawReply> ReadReplies(int fd, int n, bool to_head = false);
// A header field's value in a reply's head; empty when absent.
std::string Field(const RawReply& r, std::string_view name);
// A gzip body decoded, at most plain_size bytes; "(not gzip)" when it is not.
std::string Gunzip(const std::string& gz, std::size_t plain_size);

// True when the peer has closed (read returns 0 or a reset) within the time-out.
bool ClosedByPeer(int fd);

// Raises the soft limit on open files to the hard one, for tests holding many
// connections; returns the limit now in force.
long RaiseOpenFileLimit();

}  // namespace qh::lb::test
