// Reads a fuzzer's input as a stream of small values and byte strings, so that one
// input can choose sizes, names and contents at once. Reads past the end give zeros
// and empty strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class FuzzInput {
 public:
  FuzzInput(const uint8_t *data, size_t size) : data_(data), size_(size) {}

  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v = (v << 8) | byte();
    return v;
  }
  // A value in [lo, hi].
  int range(int lo, int hi) {
    const uint32_t span = static_cast<uint32_t>(hi - lo) + 1;
    return lo + static_cast<int>(u32() % span);
  }
  // Bytes up to the next zero byte (or the end), the zero consumed.
  std::string text() {
    std::string s;
    while (pos_ < size_ && data_[pos_] != 0) s += static_cast<char>(data_[pos_++]);
    if (pos_ < size_) pos_++;
    return s;
  }
  // Everything not read yet.
  std::string rest() {
    std::string s(reinterpret_cast<const char *>(data_ + pos_), size_ - pos_);
    pos_ = size_;
    return s;
  }
  size_t remaining() const { return size_ - pos_; }

 private:
  const uint8_t *data_;
  size_t size_;
  size_t pos_ = 0;
};
