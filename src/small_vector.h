// A sequence that keeps its first Inline elements inside the object and moves to the heap only
// beyond them. Move lists and undo histories are hot and almost always short, so the common case
// never allocates. Elements must be trivially copyable.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

namespace vg {

template <class T, size_t Inline>
class SmallVector {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  SmallVector() = default;
  SmallVector(const SmallVector& other) { append_all(other); }
  SmallVector& operator=(const SmallVector& other) {
    if (this != &other) {
      size_ = 0;
      append_all(other);
    }
    return *this;
  }
  SmallVector(SmallVector&& other) noexcept { take(other); }
  SmallVector& operator=(SmallVector&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~SmallVector() { release(); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool on_heap() const { return data_ != inline_data(); }

  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

  [[gnu::always_inline]] void push_back(const T& value) {
    if (size_ == capacity_) [[unlikely]] grow(capacity_ * 2);
    data_[size_++] = value;
  }
  // Appends an element left for the caller to fill in place, so that a large record is written
  // once instead of being assembled in a temporary and copied.
  [[gnu::always_inline]] T& push_back_slot() {
    if (size_ == capacity_) [[unlikely]] grow(capacity_ * 2);
    return data_[size_++];
  }
  void pop_back() { --size_; }
  void clear() { size_ = 0; }

  friend bool operator==(const SmallVector& a, const SmallVector& b) {
    if (a.size_ != b.size_) return false;
    for (size_t i = 0; i < a.size_; ++i) {
      if (!(a[i] == b[i])) return false;
    }
    return true;
  }

 private:
  T* inline_data() { return std::launder(reinterpret_cast<T*>(storage_)); }
  const T* inline_data() const { return std::launder(reinterpret_cast<const T*>(storage_)); }

  [[gnu::noinline]] void grow(size_t capacity) {
    T* block = static_cast<T*>(::operator new(capacity * sizeof(T)));
    if (size_ != 0) std::memcpy(static_cast<void*>(block), data_, size_ * sizeof(T));
    release();
    data_ = block;
    capacity_ = capacity;
  }

  void append_all(const SmallVector& other) {
    if (other.size_ > capacity_) grow(other.size_);
    if (other.size_ != 0) std::memcpy(static_cast<void*>(data_), other.data_, other.size_ * sizeof(T));
    size_ = other.size_;
  }

  // Steals a heap block; inline elements are copied, since they live inside `other`.
  void take(SmallVector& other) {
    if (other.on_heap()) {
      data_ = other.data_;
      capacity_ = other.capacity_;
      size_ = other.size_;
      other.data_ = other.inline_data();
      other.capacity_ = Inline;
      other.size_ = 0;
    } else {
      append_all(other);
      other.size_ = 0;
    }
  }

  void release() {
    if (on_heap()) ::operator delete(data_);
    data_ = inline_data();
    capacity_ = Inline;
  }

  T* data_ = inline_data();
  size_t size_ = 0;
  size_t capacity_ = Inline;
  alignas(T) unsigned char storage_[Inline * sizeof(T)];
};

}  // namespace vg
