// The files of a run, read and written in large blocks with the system's own calls.
//
// The output never half replaces what the user had: a path that names a regular file
// (or a link to one) is written to a new temporary file beside it, which is synced
// and then renamed over it in one step. Anything that fails on the way, a signal that
// ends the process included, leaves the earlier file as it was and no temporary file
// behind. Standard output, a path that names no regular file (a device, a FIFO), and a
// path that names one of the process's open descriptors (/dev/stdout, /dev/fd/N) are
// written in place.
#ifndef SCRIBORA_APP_FILES_H_
#define SCRIBORA_APP_FILES_H_

#include <cstddef>
#include <string>

namespace scribora::files {

// A text read from its start to its end: a file or standard input.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens the file `path` for reading; false on failure, with error() telling why.
  bool open(const char* path);
  // Reads standard input from here on; false when it was closed when the process
  // started, with error() telling so.
  bool use_standard_input();

  // Reads up to `size` bytes into `buffer` and returns how many, 0 at the end of the
  // text, or -1 on a failure, with error() telling why.
  long long read(char* buffer, std::size_t size);

  // The system's words for the last failure, for instance "No such file or directory".
  const std::string& error() const { return error_; }

 private:
  friend class OutputFile;

  // Each platform keeps its own handle here.
  long long handle_ = -1;
  bool owned_ = false;
  std::string error_;
};

// The output of a run: a file, replaced whole or not at all, or standard output.
class OutputFile {
 public:
  OutputFile() = default;
  // Abandons what was not committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Starts the output that will replace `path`; false on failure, with error() telling
  // why. Nothing the user had is changed until commit().
  bool open(const char* path);
  // Writes to standard output from here on; commit() then only checks it was written.
  // False when standard output was closed when the process started, with error()
  // telling so.
  bool use_standard_output();

  // Whether this output is written in place into the very file that `input` reads, as
  // with standard output appended to the input file: the run would read what it writes.
  bool overwrites(const InputFile& input) const;

  // Writes all `size` bytes of `data`; false on failure, with error() telling why.
  bool write(const char* data, std::size_t size);

  // Makes what was written the content of the file: it is flushed, synced to the disk
  // and renamed over the path. False on failure, with error() telling why; the earlier
  // file is then as it was and no temporary file is left.
  bool commit();

  // Drops what was written and removes the temporary file.
  void abandon();

  const std::string& error() const { return error_; }

 private:
  long long handle_ = -1;
  bool owned_ = false;
  bool in_place_ = false;
#ifdef _WIN32
  using Path = std::wstring;  // the system's own wide-character names
#else
  using Path = std::string;
#endif
  Path path_;       // the file to replace
  Path temporary_;  // the file written, renamed over path_ by commit()
#ifndef _WIN32
  int folder_ = -1;  // the folder of both, which path_ and temporary_ name files in
  int slot_ = -1;    // where the temporary file is noted for removal at a signal
#endif
  std::string error_;
};

// Makes sure standard input, output and error are open, so that no file the run opens
// takes their place. Called once, where the process starts; a stream that was closed
// then is made the null device, and use_standard_input() and use_standard_output()
// refuse it.
void guard_standard_streams();

// Removes the temporary files of every output not committed yet. Safe in a signal
// handler; the outputs end with the process.
void remove_temporaries();

// The operations the file layer asks the system for, in the order a run makes them.
enum class Operation { kOpen, kRead, kWrite, kSync, kClose, kRename };

// A test's hook that can make an operation fail. When set, it is asked before each
// operation, and when it answers true the operation fails as an input/output error of
// the system would. Null, the default, lets every operation through.
using FaultHook = bool (*)(Operation operation);
void set_fault_hook(FaultHook hook);

// Makes a write past the file-size limit fail as a write error instead of ending the
// process with SIGXFSZ. Called once, where the process starts; nothing to do on Windows.
void ignore_file_size_signal();

}  // namespace scribora::files

#endif  // SCRIBORA_APP_FILES_H_
