#pragma once
// The worker's result for one request, applied to it on the main thread.
#include <string>

#include "engine/net/http_request.h"

namespace qh::net_detail {

struct Reply {
  long status = 0;
  bool networkError = false;
  std::string error;
  std::string body;
  bool revalidated = false;
};

// Main thread only.
void Complete(HttpRequest& request, Reply reply);

// Stable error texts: nothing in them depends on ports, addresses or timings.
std::string CurlErrorText(int curlCode);
std::string StatusErrorText(long status, std::string_view serverReason);

}  // namespace qh::net_detail
