// Blocks of whole lines transcribed on worker threads and handed back in the order
// they were given, so that the filter can read and write while the cores transcribe.
#ifndef SCRIBORA_APP_TRANSCRIPTION_POOL_H_
#define SCRIBORA_APP_TRANSCRIPTION_POOL_H_

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "app/text_input.h"
#include "app/transcription.h"
#include "engine/language.h"

namespace scribora {

// The most threads the filter takes without being told, so that one filter does not
// take a large machine whole.
inline constexpr std::size_t kMostDefaultJobs = 8;

// The processors the system gives this process, at least 1 and at most kMostDefaultJobs.
std::size_t default_jobs();

// Two blocks for each thread, so that the memory stays bounded however long the text:
// while a thread transcribes one, the other waits for it or to be written.
class TranscriptionPool {
 public:
  TranscriptionPool(Language language, std::size_t threads);
  // Stops the threads; the blocks not handed back are dropped.
  ~TranscriptionPool();
  TranscriptionPool(const TranscriptionPool&) = delete;
  TranscriptionPool& operator=(const TranscriptionPool&) = delete;

  bool empty() const { return in_flight_ == 0; }
  // Whether every block is in flight, so that none can be filled.
  bool full() const { return in_flight_ == blocks_.size(); }

  // Copies `lines` (as LineBatch::add takes them) into the block being filled; the
  // pool must not be full.
  void add(const SymbolText& lines);
  // The symbols in the block being filled; none while every block is in flight.
  std::size_t filled() { return full() ? 0 : at(oldest_ + in_flight_).batch.length(); }
  // Has the block being filled transcribed.
  void submit();

  // Whether the oldest block in flight is transcribed, so that oldest() would not wait.
  bool oldest_ready();

  // The transcription of the oldest block in flight, once it is done; valid until
  // release_oldest(). A failure of its transcription (memory short) is thrown here.
  SymbolText oldest();

  // Frees the place of the oldest block for another.
  void release_oldest();

 private:
  struct Block {
    explicit Block(Language language) : batch(language) {}
    LineBatch batch;
    SymbolText transcribed;
    std::exception_ptr failure;
    bool done = false;
  };

  void work();
  void stop();
  Block& at(std::size_t sequence) { return blocks_[sequence % blocks_.size()]; }

  std::vector<Block> blocks_;
  std::vector<std::thread> threads_;
  // Sequence numbers of blocks: the oldest in flight, the next a thread takes, and the
  // next submitted. Only the filter's thread changes oldest_ and in_flight_.
  std::size_t oldest_ = 0;
  std::size_t in_flight_ = 0;
  std::size_t next_taken_ = 0;
  std::size_t next_submitted_ = 0;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable work_waiting_;
  std::condition_variable block_done_;
};

}  // namespace scribora

#endif  // SCRIBORA_APP_TRANSCRIPTION_POOL_H_
