#pragma once
// A small event-driven HTTP/1.1 server on Boost.Asio and Boost.Beast: a few threads
// serve every connection, with keep-alive, pipelined requests answered in order,
// limits on a request's size, and time limits on reading a request and writing a
// reply, so an idle or trickling connection costs a little memory and never a thread.
//
//   HttpServer http(limits, [](const HttpRequest& req, HttpRespond respond) {
//     respond({200, "text/plain; charset=utf-8", text});   // now or later, from any thread
//   });
//   http.Listen("127.0.0.1", 0, threads, &error);  // serving when it returns

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/leaderboard/client_address.h"

namespace qh::lb {

struct HttpRequest {
  std::string_view method;
  std::string_view target;
  std::string_view accept_encoding;  // the Accept-Encoding header, empty when absent
  std::string_view if_none_match;    // the If-None-Match header, empty when absent
  ClientAddress client;              // the peer, or the client a trusted proxy names
  ClientAddress peer;                // the connection's own remote address
  bool forwarded = false;            // carries X-Forwarded-For or Forwarded: came through a proxy
  std::string_view body;             // valid only during the handler's call
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpReply {
  int status = 200;
  const char* content_type = "text/plain; charset=utf-8";
  std::shared_ptr<const std::string> body;  // shared, so a cached reply is never copied
  HttpHeaders headers;  // more header fields, as they are
  // A head made once for a reply sent many times (RenderHead's form); when set, the
  // transport sends it as it is and status, content_type and headers only tell a 304
  // (no body) from others.
  std::shared_ptr<const std::string> prepared_head;
};
HttpReply TextReply(int status, std::string text);

// A reply's head from the status code on ("200 OK\r\nContent-Type: ...\r\n"), each line
// ending in CRLF; the transport adds the HTTP version before it, and Connection and the
// blank line after it. A 304 gets neither Content-Type nor Content-Length (the length
// would have to be the full reply's); a null content_type leaves it out.
std::string RenderHead(int status, const char* content_type, std::size_t content_length, const HttpHeaders& headers);

// Must be called exactly once per request.
using HttpRespond = std::function<void(HttpReply reply)>;
using HttpHandler = std::function<void(const HttpRequest& request, HttpRespond respond)>;

struct HttpLimits {
  std::size_t header_bytes = 8 * 1024;  // request line and headers; over it: 431
  std::size_t body_bytes = 256 * 1024;  // over it: 413 (a verified add's replay is the largest)
  // From the end of one reply (or the accept) to the end of the next request's head.
  std::chrono::milliseconds read_timeout{10000};
  std::chrono::milliseconds write_timeout{30000};
  // Peers whose X-Forwarded-For is believed (see ResolveClient).
  std::vector<Cidr> trusted_proxies;
  // Connections open at once; 0: no cap. At the cap a new connection closes the one that
  // has waited longest for its next request, or is closed itself when none waits, so
  // whoever hoards idle connections loses them first.
  std::size_t max_connections = 0;
  // Requests of one client address being answered at once (a reply not yet taken counts);
  // past it 429 and the connection closes. 0: no cap.
  std::size_t max_in_flight_per_client = 256;
};

// Replies given on this thread (not an event loop's) while one is alive wait, and go to
// their event loops together when it ends: one wake-up per loop for a whole batch, as
// when the board's writer answers the adds of a commit.
class HeldReplies {
 public:
  HeldReplies();
  ~HeldReplies();
  HeldReplies(const HeldReplies&) = delete;
  HeldReplies& operator=(const HeldReplies&) = delete;

  struct Batch;

 private:
  std::unique_ptr<Batch> batch_;  // null inside another one, which holds for both
};

class HttpServer {
 public:
  HttpServer(HttpLimits limits, HttpHandler handler, std::function<void(std::string_view)> log);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds, listens and starts `threads` threads. False with *error when the address
  // cannot be bound.
  bool Listen(const std::string& address, int port, int threads, std::string* error);
  int port() const { return port_; }
  // Stops accepting and waits up to `limit` for the replies of the requests in flight;
  // replies from then on close their connection. False when some were still missing.
  bool Drain(std::chrono::milliseconds limit);
  // Stops accepting, then stops every connection and joins the threads. Idempotent.
  void Stop();

  long open_connections() const;
  std::uint64_t bytes_sent() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

}  // namespace qh::lb
