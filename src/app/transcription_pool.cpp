/*
 * Runs a ring of line blocks between one calling thread, the workers that transcribe and a single
 * writer thread. The caller fills a block with add() and hands it over with submit(); workers take
 * blocks in sequence but may finish them in any order, and the writer waits for the next one in
 * sequence. The mutex guards the counters and flags, while the blocks themselves are filled,
 * transcribed and written outside it, since each belongs to one thread at a time. A failure stops
 * the writer for good and reaches the caller from add() or finish().
 */
#include "app/transcription_pool.h"

#include <algorithm>
#include <utility>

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
  // When the call fails, the count from hardware_concurrency() stands.
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    processors = static_cast<std::size_t>(CPU_COUNT(&allowed));
  }
#endif
  // hardware_concurrency() may return 0, which becomes 1 here; 16 processors give 8.
  return std::clamp<std::size_t>(processors, 1, kMostDefaultJobs);
}

TranscriptionPool::TranscriptionPool(Language language, std::size_t threads, Writer write)
    : write_(std::move(write)) {
  // The blocks are all made before a thread starts and the vector never grows later, so references
  // from at() stay valid.
  blocks_.reserve(kBlocksPerThread * threads);
  for (std::size_t i = 0; i < kBlocksPerThread * threads; ++i)
    blocks_.emplace_back(language);
  threads_.reserve(threads + 1);
  try {
    threads_.emplace_back([this] { write_blocks(); });
    for (std::size_t i = 0; i < threads; ++i)
      threads_.emplace_back([this] { transcribe_blocks(); });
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
    // Set under the lock, so that a thread between testing its condition and going to sleep cannot
    // miss the wake-up.
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_waiting_.notify_all();
  block_done_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

// Call with mutex_ held, as it reads what the writer sets.
bool TranscriptionPool::fine() {
  if (failure_) std::rethrow_exception(failure_);
  return !write_failed_;
}

bool TranscriptionPool::add(const SymbolText& lines) {
  {
    std::unique_lock lock(mutex_);
    // With 12 blocks and next_written_ at 3, sequence 14 may be filled, but 15 shares slot 3 and
    // waits.
    block_written_.wait(
        lock, [this] { return failed() || next_submitted_ < next_written_ + blocks_.size(); });
    if (!fine()) return false;
  }
  // The block is free, and no other thread looks at it until it is submitted.
  at(next_submitted_).batch.add(lines);
  return true;
}

std::size_t TranscriptionPool::filled() {
  {
    const std::lock_guard lock(mutex_);
    // A block still in flight is not being filled yet.
    if (next_submitted_ >= next_written_ + blocks_.size()) return 0;
  }
  return at(next_submitted_).batch.length();
}

void TranscriptionPool::submit() {
  {
    const std::lock_guard lock(mutex_);
    Block& block = at(next_submitted_);
    // The slot may still say done from its previous round, which would let the writer take it
    // before it is transcribed.
    block.done = false;
    block.failure = nullptr;
    ++next_submitted_;
  }
  work_waiting_.notify_one();
}

bool TranscriptionPool::finish() {
  if (filled() > 0) submit();
  std::unique_lock lock(mutex_);
  block_written_.wait(lock, [this] { return failed() || next_written_ == next_submitted_; });
  return fine();
}

void TranscriptionPool::transcribe_blocks() {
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

void TranscriptionPool::write_blocks() {
  for (;;) {
    Block* block;
    {
      std::unique_lock lock(mutex_);
      block_done_.wait(lock, [this] {
        return stopping_ || (next_written_ < next_submitted_ && at(next_written_).done);
      });
      if (stopping_) return;
      block = &at(next_written_);
    }
    const bool written = block->failure == nullptr && write_(block->transcribed);
    {
      const std::lock_guard lock(mutex_);
      if (block->failure) {
        failure_ = block->failure;
      } else if (!written) {
        write_failed_ = true;
      } else {
        // Only now may the slot be filled again; until then block->transcribed must stay valid for
        // write_.
        ++next_written_;
      }
    }
    block_written_.notify_one();
    if (!written) return;
  }
}

}  // namespace scribora
