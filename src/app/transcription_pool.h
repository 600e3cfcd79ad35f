// Blocks of whole lines transcribed on worker threads and written in the order they
// were given, so that the filter can go on reading while the cores transcribe and
// the output is written.
#ifndef SCRIBORA_APP_TRANSCRIPTION_POOL_H_
#define SCRIBORA_APP_TRANSCRIPTION_POOL_H_

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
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

// Blocks for each thread. However long the text, the memory stays bounded by them;
// a few more than the two a thread needs (one it transcribes, one waiting) let the
// others go on while a thread the system has paused holds up the writing in order.
inline constexpr std::size_t kBlocksPerThread = 6;

// `threads` threads transcribe the blocks and one more writes them, in their order,
// through `write`, so that a write that waits for the disk stops neither the reading
// nor the transcribing.
class TranscriptionPool {
 public:
  // Writes a transcription; false when that fails.
  using Writer = std::function<bool(const SymbolText&)>;

  TranscriptionPool(Language language, std::size_t threads, Writer write);
  // Stops the threads; the blocks not written yet are dropped.
  ~TranscriptionPool();
  TranscriptionPool(const TranscriptionPool&) = delete;
  TranscriptionPool& operator=(const TranscriptionPool&) = delete;

  // Copies `lines` (as LineBatch::add takes them) into the block being filled, after
  // waiting for a free one; false once a write has failed. A failure of a block's
  // transcription (memory short) is thrown here.
  bool add(const SymbolText& lines);
  // The symbols in the block being filled.
  std::size_t filled();
  // Has the block being filled transcribed and written.
  void submit();

  // Submits the block being filled, if it holds anything, and waits until every block
  // is written; false when a write failed. Then `write` may be called by others until
  // the next add().
  bool finish();

 private:
  struct Block {
    explicit Block(Language language) : batch(language) {}
    LineBatch batch;
    SymbolText transcribed;
    std::exception_ptr failure;
    bool done = false;
  };

  void transcribe_blocks();
  void write_blocks();
  void stop();
  Block& at(std::size_t sequence) { return blocks_[sequence % blocks_.size()]; }
  // Whether a write or a transcription failed; then no block is written any more.
  bool failed() const { return write_failed_ || failure_ != nullptr; }
  // Throws the failure of a transcription; false when a write failed.
  bool fine();

  Writer write_;
  std::vector<Block> blocks_;
  std::vector<std::thread> threads_;
  // Sequence numbers of blocks: every block before next_written_ is written and free,
  // before next_submitted_ handed to the threads, before next_taken_ taken by one.
  // The block being filled is next_submitted_, once it is free.
  std::size_t next_written_ = 0;
  std::size_t next_taken_ = 0;
  std::size_t next_submitted_ = 0;
  bool write_failed_ = false;
  std::exception_ptr failure_;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable work_waiting_;
  std::condition_variable block_done_;
  std::condition_variable block_written_;
};

}  // namespace scribora

#endif  // SCRIBORA_APP_TRANSCRIPTION_POOL_H_
