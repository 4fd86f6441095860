/*
 * Get and Post wrap their arguments in a shared request and hand it to Send, which returns it at
 * once, while the result arrives later through the main-thread queue.
 */
#include "engine/net/http.h"

#include <atomic>

#include "engine/core/main_thread.h"
#include "engine/net/network.h"
#include "engine/net/reply.h"
#include "engine/net/transport.h"
#include "engine/text/url.h"

namespace qh::Http {
namespace {
// Both limits are in milliseconds.
std::atomic<long> connectMs{10'000};
std::atomic<long> totalMs{30'000};
}  // namespace

namespace {
std::shared_ptr<HttpRequest> Send(std::shared_ptr<HttpRequest> request) {
  // Announced here, on the caller's thread, so a deterministic drain of this very
  // frame already waits for it.
  MainThread::BeginWork();
  // This branch never reaches the worker, but still posts its failure to the queue, so the
  // BeginWork above is matched and the caller gets the request back before it completes.
  if (Network::Override() == false) {
    net_detail::Reply reply;
    reply.networkError = true;
    reply.error = "Cannot resolve destination host";  // what a phone without network reports
    MainThread::PostWorkDone([request, reply = std::move(reply)]() mutable {
      net_detail::Complete(*request, std::move(reply));
    });
    return request;
  }
  // The limits are read per request, so a later SetTimeouts leaves this one alone.
  net_detail::Send(
      {request, std::chrono::milliseconds(connectMs.load()), std::chrono::milliseconds(totalMs.load())});
  return request;
}
}  // namespace

std::shared_ptr<HttpRequest> Get(std::string url) { return Send(std::make_shared<HttpRequest>(std::move(url))); }

std::shared_ptr<HttpRequest> Post(std::string url, std::string body) {
  // The flag, not the body, marks a POST, so an empty body still posts.
  return Send(std::make_shared<HttpRequest>(std::move(url), std::move(body), true));
}

std::string EscapeURL(std::string_view utf8) { return text::EscapeUrl(utf8); }

void SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total) {
  connectMs.store(static_cast<long>(connect.count()));
  totalMs.store(static_cast<long>(total.count()));
}

void Shutdown() { net_detail::StopTransfers(); }

}  // namespace qh::Http
