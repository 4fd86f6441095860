#pragma once
namespace qh::app {
// The whole program: parse the command line, set up, run frames, shut down.
// Returns the process exit status (0 finished, 2 refused).
int RunHarness(int argc, char** argv);
}  // namespace qh::app
