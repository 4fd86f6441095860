#pragma once
// One GET request, or a POST with a body. Created and sent by Http::Get or Http::Post; its fields change only on the main
// thread, when the frame loop drains the worker's result, so game code reads them freely.
#include <string>

namespace qh {

class HttpRequest;
namespace net_detail {
struct Reply;
void Complete(HttpRequest& request, Reply reply);
}  // namespace net_detail

class HttpRequest {
 public:
  explicit HttpRequest(std::string url, std::string body = {}, bool post = false)
      : url_(std::move(url)), body_(std::move(body)), post_(post) {}

  const std::string& url() const { return url_; }
  bool isPost() const { return post_; }
  // What a POST sends; never changed once sent, so the transport reads it off-thread.
  const std::string& body() const { return body_; }
  bool isDone() const { return done_; }
  // Empty when the request went fine. "HTTP/1.1 404 Not Found" for a status of 400 or
  // more; a fixed text such as "Cannot connect to destination host" for a failure to talk
  // to the server at all.
  const std::string& error() const { return error_; }
  // The server was never reached or the transfer broke; not set for HTTP error statuses.
  bool isNetworkError() const { return networkError_; }
  // The reply body, also for error statuses.
  const std::string& text() const { return text_; }
  // The HTTP status, 0 when no reply came. A 304 to a request asked with a kept reply's
  // validator shows as that 200 reply.
  long status() const { return status_; }
  // The server answered 304 and text() is the body kept from its last full reply (the
  // desktop transport only; a browser's cache does the same without telling).
  bool revalidated() const { return revalidated_; }

 private:
  friend void net_detail::Complete(HttpRequest&, net_detail::Reply);
  std::string url_;
  const std::string body_;
  const bool post_ = false;
  bool done_ = false;
  bool networkError_ = false;
  bool revalidated_ = false;
  long status_ = 0;
  std::string error_;
  std::string text_;
};

}  // namespace qh
