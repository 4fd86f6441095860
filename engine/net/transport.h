#pragma once
// What carries a request: libcurl on its worker thread on the desktop (curl_worker.cpp),
// the browser's own fetch on its event loop in the web build (web/fetch_transport.cpp).
// Either way the reply comes back through MainThread::PostWorkDone, announced by the
// caller with MainThread::BeginWork.
#include <chrono>
#include <memory>

#include "engine/net/http_request.h"

namespace qh::net_detail {

struct Job {
  std::shared_ptr<HttpRequest> request;
  std::chrono::milliseconds connectTimeout;
  std::chrono::milliseconds totalTimeout;
};

void Send(Job job);
// Ends every transfer in flight with the network error "Request aborted".
void StopTransfers();

}  // namespace qh::net_detail
