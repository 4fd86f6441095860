#pragma once
// One process-wide instance of T, made on first use. Every access takes the lock, not
// only the first, so a reader on another thread never sees a half-made instance.
//
//   class Cipher : public Singleton<Cipher> { public: Cipher(); ... };
//   Cipher& c = Cipher::Instance();
#include <memory>
#include <mutex>

template <class T>
class Singleton {
 public:
  // If making T throws, the lock is released, the exception goes on to the caller and
  // the next access tries again.
  static T& Instance() {
    std::lock_guard<std::mutex> hold(locker);
    if (!instance) instance = std::make_unique<T>();
    return *instance;
  }

  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

 protected:
  Singleton() = default;
  ~Singleton() = default;

  static inline std::unique_ptr<T> instance;
  static inline std::mutex locker;
};
