#pragma once
// For a library loaded when first needed (dlopen) rather than linked: one of its calls,
// looked up by name into a pointer of the call's own type (decltype of its declaration).
#include <dlfcn.h>

namespace qh {

template <typename F>
bool FindCall(void* library, const char* name, F& call) {
  call = reinterpret_cast<F>(dlsym(library, name));
  return call != nullptr;
}

}  // namespace qh
