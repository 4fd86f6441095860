#pragma once
// An object's bits read as another type of the same size (std::bit_cast, which the
// browser build's C++ library lacks).
#include <cstring>

namespace qh {

template <class To, class From>
To BitsAs(const From& from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

}  // namespace qh
