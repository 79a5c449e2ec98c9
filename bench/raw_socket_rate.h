// The limit every output figure is measured against: bytes a second through a raw socket
// pair with 4 KiB writes, a thread reading the other end. Measured once per run (the
// median of five passes of 64 MB) and kept, so that each figure is printed beside the
// limit of the same run on the same machine.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/socket_reader.h"

inline double MeasureRawSocketPairRate() {
  constexpr std::size_t kPassBytes = 64u << 20;
  constexpr std::size_t kWriteBytes = 4096;
  std::array<char, kWriteBytes> block{};
  std::vector<double> rates;
  for (int pass = 0; pass < 5; ++pass) {
    SocketReader caller;
    if (!caller.ok()) return 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t sent = 0; sent < kPassBytes;) {
      const ssize_t n = write(caller.door_fd(), block.data(), block.size());
      if (n <= 0) return 0;
      sent += static_cast<std::size_t>(n);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    rates.push_back(static_cast<double>(kPassBytes) / took.count());
  }
  std::sort(rates.begin(), rates.end());
  return rates[rates.size() / 2];
}

// Bytes a second of the raw socket pair in this run.
inline double RawSocketPairRate() {
  static const double rate = MeasureRawSocketPairRate();
  return rate;
}

// Counters beside a figure: the raw socket pair's rate (raw_MB/s) and the share of it that
// bytes in seconds come to (of_raw).
inline void NoteShareOfRaw(benchmark::State& state, double bytes, double seconds) {
  const double raw = RawSocketPairRate();
  state.counters["raw_MB/s"] = raw / 1e6;
  state.counters["of_raw"] = seconds > 0 && raw > 0 ? bytes / seconds / raw : 0;
}

// Seconds since a start, for NoteShareOfRaw.
inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
