#include "platform/kernel_clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

std::int64_t Nanoseconds(const timespec& ts) { return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec; }

// Read straight from the kernel's page, each clock the kit reads tells the time the C
// library's clock_gettime tells just before and just after.
TEST(KernelClockTest, TellsTheTimeTheLibraryTells) {
#if defined(__linux__) && defined(__x86_64__)
  EXPECT_NE(ReadKernelClock, &clock_gettime) << "the kernel's page was not found";
#endif
  for (const clockid_t clock : {CLOCK_MONOTONIC_COARSE, CLOCK_MONOTONIC, CLOCK_REALTIME_COARSE, CLOCK_REALTIME}) {
    SCOPED_TRACE(clock);
    timespec before{}, read{}, after{};
    clock_gettime(clock, &before);
    ASSERT_EQ(ReadKernelClock(clock, &read), 0);
    clock_gettime(clock, &after);
    EXPECT_LE(Nanoseconds(before), Nanoseconds(read));
    EXPECT_LE(Nanoseconds(read), Nanoseconds(after));
  }
}

}  // namespace
