/*
 * Passes the command line to RunHarness and returns its status.
 */
#include "app/harness.h"

int main(int argc, char** argv) { return qh::app::RunHarness(argc, argv); }
