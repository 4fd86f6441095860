/*
 * Turns a transfer's outcome into what the request's owner reads. The browser transport calls
 * StatusErrorText for statuses of 400 and up while filling a Reply, then posts Complete to the
 * main thread, which moves that Reply into the request.
 */
#include "engine/net/reply.h"

namespace qh::net_detail {

void Complete(HttpRequest& request, Reply reply) {
  request.status_ = reply.status;
  request.networkError_ = reply.networkError;
  request.error_ = std::move(reply.error);
  request.text_ = std::move(reply.body);
  request.revalidated_ = reply.revalidated;
  // Set last, so whoever sees the request done finds its result fields already filled.
  request.done_ = true;
}

// The table wins over the server's wording, which keeps the text stable across servers: 404 with
// "Nope" still gives "HTTP/1.1 404 Not Found".
std::string StatusErrorText(long status, std::string_view serverReason) {
  const char* reason = nullptr;
  switch (status) {
    case 400: reason = "Bad Request"; break;
    case 401: reason = "Unauthorized"; break;
    case 402: reason = "Payment Required"; break;
    case 403: reason = "Forbidden"; break;
    case 404: reason = "Not Found"; break;
    case 405: reason = "Method Not Allowed"; break;
    case 406: reason = "Not Acceptable"; break;
    case 408: reason = "Request Timeout"; break;
    case 409: reason = "Conflict"; break;
    case 410: reason = "Gone"; break;
    case 411: reason = "Length Required"; break;
    case 413: reason = "Payload Too Large"; break;
    case 414: reason = "URI Too Long"; break;
    case 415: reason = "Unsupported Media Type"; break;
    case 429: reason = "Too Many Requests"; break;
    case 500: reason = "Internal Server Error"; break;
    case 501: reason = "Not Implemented"; break;
    case 502: reason = "Bad Gateway"; break;
    case 503: reason = "Service Unavailable"; break;
    case 504: reason = "Gateway Timeout"; break;
    case 505: reason = "HTTP Version Not Supported"; break;
    default: break;
  }
  // Always "HTTP/1.1": the text must not change with the protocol curl negotiated.
  std::string text = "HTTP/1.1 " + std::to_string(status);
  if (reason) {
    text.append(" ").append(reason);
  } else if (!serverReason.empty()) {
    // Only a status outside the table gets here: 418 with "Teapot" gives "HTTP/1.1 418 Teapot",
    // and with an empty reason just "HTTP/1.1 418", without a trailing space.
    text.append(" ").append(serverReason);
  }
  return text;
}

}  // namespace qh::net_detail
