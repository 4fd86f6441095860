// main() of the browser build's checker: the page's own simulation, run by Node, plays a
// replay again headless (`node quickhands-verify.js --verify FILE`), as the desktop's
// `quickhands --verify` does. Both answer alike, so either build can check the other's games.
#include <cstdio>
#include <string>

#include "app/options.h"
#include "app/verify.h"

int main(int argc, char** argv) {
  qh::app::Options options;
  std::string error;
  if (!qh::app::ParseOptions(argc, argv, options, error) || options.verify.empty()) {
    std::fprintf(stderr, "%s\n", error.empty() ? "usage: quickhands-verify --verify FILE [--state-hash-out FILE]" : error.c_str());
    return 2;
  }
  return qh::app::RunVerify(options);
}
