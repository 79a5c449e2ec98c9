#include "platform/kernel_clock.h"

#include <dlfcn.h>

constinit KernelClockRead ReadKernelClock = &clock_gettime;

namespace {

// The names the page and its clock read have on the architectures Linux runs on.
constexpr const char* kPageNames[] = {"linux-vdso.so.1", "linux-vdso64.so.1", "linux-vdso32.so.1", "linux-gate.so.1"};
constexpr const char* kReadNames[] = {"__vdso_clock_gettime", "__kernel_clock_gettime"};

KernelClockRead FindKernelClock() {
  for (const char* page_name : kPageNames) {
    // Only a page the dynamic linker already knows: nothing is loaded here. The kernel keeps
    // the page mapped for the life of the process, whatever becomes of the handle.
    void* page = dlopen(page_name, RTLD_LAZY | RTLD_NOLOAD);
    if (page == nullptr) continue;
    void* read = nullptr;
    for (const char* read_name : kReadNames)
      if (read == nullptr) read = dlsym(page, read_name);
    dlclose(page);
    if (read != nullptr) return reinterpret_cast<KernelClockRead>(read);
  }
  return &clock_gettime;
}

[[maybe_unused]] const bool g_found = (ReadKernelClock = FindKernelClock(), true);

}  // namespace

void ResetKernelClock() { ReadKernelClock = FindKernelClock(); }
