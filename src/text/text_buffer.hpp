#pragma once
// A growing run of characters written through a pointer: the renderers of
// large outputs ask for room for a whole block of lines at once and write
// into it without a check or a call per character, then say where they
// stopped. Unlike std::string, new room is not filled with zeros first.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace spme {

class TextBuffer {
 public:
  // Where at least `bytes` more characters may be written, after the text.
  char* room(std::size_t bytes) {
    if (capacity_ - size_ < bytes) grow(size_ + bytes);
    return data_.get() + size_;
  }
  // The text now ends at `end`, a place in the room last given.
  void end_at(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
  void clear() { size_ = 0; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  void grow(std::size_t needed) {
    std::size_t capacity = capacity_ < 4096 ? 4096 : capacity_;
    while (capacity < needed) capacity *= 2;
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace spme
