#pragma once
// Helpers for the HTTP tests: draining the main-thread queue as the frame loop would.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/core/main_thread.h"
#include "engine/net/http.h"
#include "engine/net/network.h"

namespace qh::testing {

// Drains once a millisecond until the request is done; false after `limit`.
inline bool DrainUntilDone(const HttpRequest& request, std::chrono::seconds limit = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!request.isDone()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MainThread::Drain();
  }
  return true;
}

// Leaves the process-wide switches as it found them.
class HttpTest : public ::testing::Test {
 protected:
  void TearDown() override {
    MainThread::SetDeterministic(false);
    Network::SetOverride(std::nullopt);
    Http::SetTimeouts(std::chrono::seconds(10), std::chrono::seconds(30));
    MainThread::Drain();
  }
};

// A port on 127.0.0.1 that was just free and now has nobody listening.
int ClosedPort();

}  // namespace qh::testing
