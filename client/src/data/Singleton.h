// The base of the data-table holders: each holder class has one instance
// pointer, set while its one object lives and null before and after.
#pragma once

template <class T>
class Singleton {
 public:
  static T* Instance() { return instance_; }
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;
  virtual ~Singleton() {
    if (instance_ == static_cast<T*>(this)) instance_ = nullptr;
  }

 protected:
  Singleton() { instance_ = static_cast<T*>(this); }

 private:
  static inline T* instance_ = nullptr;  // constant-initialised, so null before any constructor runs
};
