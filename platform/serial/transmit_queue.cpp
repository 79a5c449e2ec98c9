#include "platform/serial/transmit_queue.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kFirstCapacity = 256;

}  // namespace

void TransmitQueue::Append(const char* bytes, std::size_t count) {
  if (count == 0) return;
  std::memcpy(Room(count), bytes, count);
  Added(count);
}

void TransmitQueue::MakeRoom(std::size_t count) {
  const std::size_t waiting = size();
  if (capacity_ - waiting >= count && head_ >= waiting) {
    // What waits is no longer than what was taken before it: a move to the front that does
    // not overlap, and the storage stays the size it is.
    std::memcpy(storage_.get(), storage_.get() + head_, waiting);
  } else {
    const std::size_t capacity = std::max({kFirstCapacity, 2 * capacity_, waiting + count});
    auto storage = std::make_unique_for_overwrite<char[]>(capacity);
    if (waiting != 0) std::memcpy(storage.get(), storage_.get() + head_, waiting);
    storage_ = std::move(storage);
    capacity_ = capacity;
  }
  head_ = 0;
  tail_ = waiting;
}
