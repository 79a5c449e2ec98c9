// Figures beside the limit they are measured against, the raw socket pair (4 KiB writes, a
// thread reading the other end). Under load one measurement of the pair may be half or
// twice another, so it is measured right before and right after every repetition of a
// figure, and the figure's share is the median of its repetitions against the median of
// those measurements. PrintPairFigures, at the end of the run, prints every figure so.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "bench/socket_reader.h"

struct PairFigure {
  std::vector<double> rates;  // bytes a second, one a repetition
  std::vector<double> pair;   // the raw pair's bytes a second, around the repetitions
};

// In the order they were first noted.
inline std::vector<std::pair<std::string, PairFigure>>& PairFigures() {
  static std::vector<std::pair<std::string, PairFigure>> figures;
  return figures;
}

inline PairFigure& PairFigureNamed(const std::string& name) {
  auto& figures = PairFigures();
  for (auto& [n, f] : figures)
    if (n == name) return f;
  return figures.emplace_back(name, PairFigure{}).second;
}

// One pass of 32 MB through a fresh socket pair.
inline double MeasureRawPairOnce() {
  constexpr std::size_t kPassBytes = 32u << 20;
  std::array<char, 4096> block{};
  SocketReader caller;
  if (!caller.ok()) return 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t sent = 0; sent < kPassBytes;) {
    const ssize_t n = write(caller.door_fd(), block.data(), block.size());
    if (n <= 0) return 0;
    sent += static_cast<std::size_t>(n);
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return static_cast<double>(kPassBytes) / took.count();
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Around one repetition of a figure: the pair is measured, the repetition runs (its bytes
// and seconds noted), the pair is measured again.
template <class Repetition>
void MeasureBesidePair(const std::string& name, Repetition repetition) {
  PairFigure& figure = PairFigureNamed(name);
  figure.pair.push_back(MeasureRawPairOnce());
  const auto [bytes, seconds] = repetition();
  if (seconds > 0) figure.rates.push_back(bytes / seconds);
  figure.pair.push_back(MeasureRawPairOnce());
}

inline double MedianRate(const std::string& name) { return Median(PairFigureNamed(name).rates); }

inline void PrintPairFigures() {
  std::printf("\n%-34s %22s   %30s   %s\n", "figure", "median MB/s (min-max)", "raw pair median MB/s (min-max, n)",
              "share");
  for (const auto& [name, f] : PairFigures()) {
    if (f.rates.empty()) continue;
    const double rate = Median(f.rates);
    const double pair = Median(f.pair);
    std::printf("%-34s %8.1f (%6.1f-%6.1f)   %9.1f (%6.1f-%6.1f, %2zu)   %5.1f%%\n", name.c_str(), rate / 1e6,
                *std::min_element(f.rates.begin(), f.rates.end()) / 1e6,
                *std::max_element(f.rates.begin(), f.rates.end()) / 1e6, pair / 1e6,
                *std::min_element(f.pair.begin(), f.pair.end()) / 1e6,
                *std::max_element(f.pair.begin(), f.pair.end()) / 1e6, f.pair.size(), pair > 0 ? 100 * rate / pair : 0);
  }
}

// One figure's median against another's, with the goal beside it.
inline void PrintRatio(const std::string& what, const std::string& name, const std::string& of, double goal) {
  const double a = MedianRate(name), b = MedianRate(of);
  if (a <= 0 || b <= 0) return;
  std::printf("%-60s %5.1f%%  (goal at least %.0f%%)\n", what.c_str(), 100 * a / b, 100 * goal);
}
