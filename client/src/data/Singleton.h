// The base of the data-table holders: each holder class has one instance
// pointer, set while its one object lives and null before and after.
#pragma once

template <class T>
class Singleton {
 public:
  static T* Instance() { return static_cast<T*>(instance_); }
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;
  virtual ~Singleton() {
    if (instance_ == this) instance_ = nullptr;
  }

 protected:
  // The base part runs first: it keeps its own address (the holder is not
  // yet a T here) and Instance converts once the holder is whole.
  Singleton() { instance_ = this; }

 private:
  static inline Singleton* instance_ = nullptr;  // constant-initialised, so null before any constructor runs
};
