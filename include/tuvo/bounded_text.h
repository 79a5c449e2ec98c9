// BoundedText<N>: a CP437 byte string of at most N characters (N at most 255), the form of
// every text of both programs. Assigning or appending beyond N keeps the first N characters.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Anything that shows its bytes as a view: another BoundedText, a code page 437 literal.
template <class T>
concept ViewsBytes = requires(const T& t) {
  { t.view() } -> std::convertible_to<std::string_view>;
};

template <std::size_t N>
class BoundedText {
  static_assert(N >= 1 && N <= 255, "a text holds at most 255 characters");

 public:
  static constexpr std::size_t kCapacity = N;

  constexpr BoundedText() = default;
  BoundedText(std::string_view bytes) { Assign(bytes); }  // NOLINT: texts convert freely
  BoundedText(const char* bytes) : BoundedText(std::string_view(bytes)) {}
  template <ViewsBytes Bytes>
  BoundedText(const Bytes& other) : BoundedText(std::string_view(other.view())) {}

  void Assign(std::string_view bytes) {
    length_ = static_cast<std::uint8_t>(bytes.size() < N ? bytes.size() : N);
    for (std::size_t i = 0; i < length_; ++i) bytes_[i] = static_cast<std::uint8_t>(bytes[i]);
  }

  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  // 0-based access; the DOS original counted from 1.
  std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }
  std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
  const std::uint8_t* data() const { return bytes_.data(); }

  std::string_view view() const { return {reinterpret_cast<const char*>(bytes_.data()), length_}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT

  // Appends one byte; a full text stays as it is.
  void push_back(std::uint8_t byte) {
    if (length_ < N) bytes_[length_++] = byte;
  }
  void pop_back() {
    if (length_ > 0) --length_;
  }
  void resize(std::size_t n) { length_ = static_cast<std::uint8_t>(n < length_ ? n : length_); }
  void clear() { length_ = 0; }

  BoundedText& operator+=(std::string_view more) {
    for (char c : more) push_back(static_cast<std::uint8_t>(c));
    return *this;
  }
  BoundedText& operator+=(char c) {
    push_back(static_cast<std::uint8_t>(c));
    return *this;
  }

  // Characters from 0-based position pos, at most count of them.
  BoundedText Sub(std::size_t pos, std::size_t count = N) const {
    if (pos >= length_) return {};
    return BoundedText(view().substr(pos, count));
  }

  const std::uint8_t* begin() const { return bytes_.data(); }
  const std::uint8_t* end() const { return bytes_.data() + length_; }

  friend bool operator==(const BoundedText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const BoundedText& a, const BoundedText& b) { return a.view() == b.view(); }
  friend bool operator==(const BoundedText& a, const char* b) { return a.view() == std::string_view(b); }

 private:
  std::uint8_t length_ = 0;
  std::array<std::uint8_t, N> bytes_{};
};

using Text = BoundedText<255>;

// Joining keeps the first 255 characters, as the DOS string type did.
inline Text operator+(const Text& a, std::string_view b) {
  Text out = a;
  out += b;
  return out;
}
