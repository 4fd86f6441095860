#include <cstdlib>  // names the C library (__GLIBC__)
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/harness.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // glibc gives each thread that allocates an arena of its own, up to eight per core: a
  // software GL driver's rasterisers and the workers left some 40 arenas holding about
  // 2 MB of pages between them, for threads that allocate little. Set before any starts.
  mallopt(M_ARENA_MAX, 2);
#endif
  return qh::app::RunHarness(argc, argv);
}
