#pragma once
// HTTP GET and POST for the game: requests run on one libcurl worker thread and complete on the
// main thread, through the main-thread queue the frame loop drains. In deterministic runs
// the drain waits for every request in flight, so a reply lands on a fixed frame.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "engine/net/http_request.h"

namespace qh::Http {

// Main thread. Sends at once; the request is done after a later MainThread::Drain(). With the
// network overridden off it fails with a network error, still through the queue.
std::shared_ptr<HttpRequest> Get(std::string url);
// The same, as a POST of `body` (application/octet-stream).
std::shared_ptr<HttpRequest> Post(std::string url, std::string body);

// UTF-8 percent-escaping for a path segment: letters and digits stay, all else is %XX.
std::string EscapeURL(std::string_view utf8);

// Limits for requests sent from now on (defaults 10 s to connect, 30 s in all).
void SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total);

// Stops the worker; requests still in flight complete with the network error
// "Request aborted". A later Get starts the worker again. Also runs at exit.
void Shutdown();

}  // namespace qh::Http
