#pragma once
// The standard coroutine names, wherever the library keeps them: g++'s libstdc++ has
// <coroutine>; the browser build's libc++ (clang 14) still has only the experimental one,
// which the compiler accepts in C++20 mode.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
