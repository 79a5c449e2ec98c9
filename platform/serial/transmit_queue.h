// The door's bytes on their way to the line: added at the back, taken from the front. The
// storage is the queue's own and written by index, so a byte added alone is a test and a
// store; it grows only when what waits does not fit, and is never given back while the port
// is open (it holds about one transmit buffer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class TransmitQueue {
 public:
  std::size_t size() const { return tail_ - head_; }
  bool empty() const { return tail_ == head_; }
  const char* data() const { return storage_.get() + head_; }

  void Push(char byte) {
    if (tail_ == capacity_) [[unlikely]] MakeRoom(1);
    storage_[tail_++] = byte;
  }
  void Append(const char* bytes, std::size_t count);
  // Room for count more bytes at the back: write them there, then say how many with Added.
  char* Room(std::size_t count) {
    if (capacity_ - tail_ < count) MakeRoom(count);
    return storage_.get() + tail_;
  }
  void Added(std::size_t count) { tail_ += count; }

  void Consume(std::size_t count) {
    head_ += count;
    if (head_ >= tail_) Clear();
  }
  // Only the first count bytes stay.
  void KeepFirst(std::size_t count) {
    if (count < size()) tail_ = head_ + count;
  }
  void Clear() { head_ = tail_ = 0; }

 private:
  // Moves what waits to the front, or into larger storage when that leaves too little room.
  void MakeRoom(std::size_t count);

  std::unique_ptr<char[]> storage_;
  std::size_t capacity_ = 0;
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
};
