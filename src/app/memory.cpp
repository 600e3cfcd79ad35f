#include "app/memory.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/files.h"

namespace scribora::memory {
namespace {

// Room for the exception and for the report of the run that catches it.
constexpr std::size_t kReserveSize = 16 * 1024;

std::atomic<void*> reserve{nullptr};
std::atomic<ShortageReport> shortage_report{nullptr};

// Called by operator new when an allocation fails.
void give_back_the_reserve() {
  if (void* const held = reserve.exchange(nullptr)) {
    std::free(held);
    throw std::bad_alloc();
  }
  files::remove_temporaries();
  if (const ShortageReport report = shortage_report.load()) {
    report();
  } else {
    std::fputs(kShortageMessage, stderr);
  }
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace

void keep_a_reserve() {
  reserve.store(std::malloc(kReserveSize));
  std::set_new_handler(give_back_the_reserve);
}

void set_shortage_report(ShortageReport report) {
  shortage_report.store(report);
}

}  // namespace scribora::memory
