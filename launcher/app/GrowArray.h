// The launcher's growable array of owned items: room grows by a fixed step
// of 1024 items; clearing frees every item; removing one frees it and moves
// the later ones up.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

template <typename T>
class GrowArray {
 public:
  static constexpr size_t kGrowStep = 1024;

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  T* At(int index) const {
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
  }
  T* operator[](int index) const { return At(index); }

  // Appends and returns the index.
  int Add(std::unique_ptr<T> item) {
    if (items_.size() == items_.capacity()) items_.reserve(items_.capacity() + kGrowStep);
    items_.push_back(std::move(item));
    return Count() - 1;
  }
  void Clear() { items_.clear(); }
  void RemoveAt(int index) {
    if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
  }
  // Removes the item at index and hands it to the caller.
  std::unique_ptr<T> TakeAt(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    std::unique_ptr<T> item = std::move(items_[static_cast<size_t>(index)]);
    items_.erase(items_.begin() + index);
    return item;
  }

 private:
  std::vector<std::unique_ptr<T>> items_;
};
