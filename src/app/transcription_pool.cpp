#include "app/transcription_pool.h"

#include <algorithm>

#ifdef __linux__
#include <sched.h>
#endif

namespace scribora {

std::size_t default_jobs() {
  std::size_t processors = std::thread::hardware_concurrency();
#ifdef __linux__
  // A process limited to some processors (taskset, a container) should not start more
  // threads than it may run at once.
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    processors = static_cast<std::size_t>(CPU_COUNT(&allowed));
  }
#endif
  return std::clamp<std::size_t>(processors, 1, kMostDefaultJobs);
}

TranscriptionPool::TranscriptionPool(Language language, std::size_t threads) {
  blocks_.reserve(2 * threads);
  for (std::size_t i = 0; i < 2 * threads; ++i)
    blocks_.emplace_back(language);
  threads_.reserve(threads);
  try {
    for (std::size_t i = 0; i < threads; ++i)
      threads_.emplace_back([this] { work(); });
  } catch (...) {
    // The threads started so far are stopped before the failure goes on.
    stop();
    throw;
  }
}

TranscriptionPool::~TranscriptionPool() {
  stop();
}

void TranscriptionPool::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_waiting_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void TranscriptionPool::add(const SymbolText& lines) {
  // The block is free and no thread looks at it until it is submitted.
  at(oldest_ + in_flight_).batch.add(lines);
}

void TranscriptionPool::submit() {
  Block& block = at(oldest_ + in_flight_);
  block.done = false;
  block.failure = nullptr;
  ++in_flight_;
  {
    const std::lock_guard lock(mutex_);
    ++next_submitted_;
  }
  work_waiting_.notify_one();
}

bool TranscriptionPool::oldest_ready() {
  const std::lock_guard lock(mutex_);
  return at(oldest_).done;
}

SymbolText TranscriptionPool::oldest() {
  Block& block = at(oldest_);
  {
    std::unique_lock lock(mutex_);
    block_done_.wait(lock, [&block] { return block.done; });
  }
  if (block.failure) std::rethrow_exception(block.failure);
  return block.transcribed;
}

void TranscriptionPool::release_oldest() {
  ++oldest_;
  --in_flight_;
}

void TranscriptionPool::work() {
  for (;;) {
    std::size_t sequence;
    {
      std::unique_lock lock(mutex_);
      work_waiting_.wait(lock, [this] { return stopping_ || next_taken_ < next_submitted_; });
      if (stopping_) return;
      sequence = next_taken_++;
    }
    Block& block = at(sequence);
    try {
      block.transcribed = block.batch.transcribe();
    } catch (...) {
      block.failure = std::current_exception();
    }
    {
      const std::lock_guard lock(mutex_);
      block.done = true;
    }
    block_done_.notify_one();
  }
}

}  // namespace scribora
