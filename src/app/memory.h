// Running out of memory, reported wherever it happens.
//
// A failed allocation throws std::bad_alloc, which the run catches to say that memory
// ran out. Throwing takes memory of its own, though: with next to none left the C++
// runtime cannot make the exception and ends the process with "terminate called
// without an active exception". So a small reserve is taken at the start and given
// back at the first failure, just before the throw, for the exception and the report.
// Where there is no reserve to give (it could not be had, or went at an earlier
// failure), the run's shortage report is made at once, without allocating, and the
// process ends with status 1, its temporary files removed.
#ifndef SCRIBORA_APP_MEMORY_H_
#define SCRIBORA_APP_MEMORY_H_

namespace scribora::memory {

// What the filter and the command line say when memory runs out.
inline constexpr char kShortageMessage[] = "scribora: not enough memory\n";

// Takes the reserve and sends every failed allocation through it. Called once, first
// thing in main.
void keep_a_reserve();

// Says that memory ran out, without allocating; the process ends after it. Null, the
// default, writes kShortageMessage to standard error.
using ShortageReport = void (*)();
void set_shortage_report(ShortageReport report);

}  // namespace scribora::memory

#endif  // SCRIBORA_APP_MEMORY_H_
