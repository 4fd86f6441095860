// Requests in the browser: emscripten_fetch, completing on the page's event loop. The
// page's own origin serves the leaderboard, so no cross-origin rules come into play.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <chrono>
#include <cstring>
#include <unordered_map>

#include "engine/core/main_thread.h"
#include "engine/net/reply.h"
#include "engine/net/transport.h"

namespace qh::net_detail {
namespace {

using Clock = std::chrono::steady_clock;

struct InFlight {
  Job job;
  Clock::time_point started;
};

// Holds the transfers whose reply has not been posted yet; an entry's shared pointer keeps its
// request alive meanwhile.
std::unordered_map<emscripten_fetch_t*, InFlight>& inFlight() {
  static std::unordered_map<emscripten_fetch_t*, InFlight> all;
  return all;
}

// The lambda is mutable because it moves the captured reply out when it runs.
void Post(std::shared_ptr<HttpRequest> request, Reply reply) {
  MainThread::PostWorkDone([request = std::move(request), reply = std::move(reply)]() mutable {
    Complete(*request, std::move(reply));
  });
}

void Finish(emscripten_fetch_t* fetch) {
  auto it = inFlight().find(fetch);
  if (it == inFlight().end()) {
    emscripten_fetch_close(fetch);
    return;
  }
  // Taking the entry out first means a handle posts its reply at most once.
  InFlight f = std::move(it->second);
  inFlight().erase(it);
  Reply r;
  r.status = fetch->status;
  // The body is copied because closing the fetch below frees its buffer.
  if (fetch->data && fetch->numBytes > 0) r.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
  if (r.status == 0) {
    // No reply at all: the browser tells a script no more than that.
    r.networkError = true;
    r.body.clear();
    // Elapsed time tells the two failures apart: with a 30 s limit, one after 31 s reads as a
    // timeout, one after 2 s as no connection.
    r.error = Clock::now() - f.started >= f.job.totalTimeout ? "Request timeout" : "Cannot connect to destination host";
  } else if (r.status >= 400) {
    r.error = StatusErrorText(r.status, fetch->statusText);
  }
  emscripten_fetch_close(fetch);
  Post(std::move(f.job.request), std::move(r));
}

}  // namespace

void Send(Job job) {
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, job.request->isPost() ? "POST" : "GET");
  if (job.request->isPost()) {
    // The request keeps its body until the transfer is over.
    attr.requestData = job.request->body().data();
    attr.requestDataSize = job.request->body().size();
  }
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned>(job.totalTimeout.count());
  attr.onsuccess = Finish;
  attr.onerror = Finish;
  const std::string url = job.request->url();
  InFlight entry{std::move(job), Clock::now()};
  emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
  if (!fetch) {
    Reply r;
    r.networkError = true;
    r.error = "Malformed URL";
    Post(std::move(entry.job.request), std::move(r));
    return;
  }
  inFlight().emplace(fetch, std::move(entry));
}

void StopTransfers() {
  // The map is emptied before the loop, so a handle being closed no longer has an entry.
  auto all = std::move(inFlight());
  inFlight().clear();
  for (auto& [fetch, f] : all) {
    emscripten_fetch_close(fetch);  // aborts the transfer; no callback follows
    Reply r;
    r.networkError = true;
    r.error = "Request aborted";
    Post(std::move(f.job.request), std::move(r));
  }
}

}  // namespace qh::net_detail
