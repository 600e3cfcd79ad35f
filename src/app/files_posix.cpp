// The file layer on POSIX systems: open(2), read(2) and write(2) on descriptors, and
// the output replaced by fsync(2) and rename(2) of a temporary file in its folder.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "app/files.h"

namespace scribora::files {
namespace {

FaultHook fault_hook = nullptr;

// True when the test's hook makes `operation` fail; errno is then EIO, as after a
// failing disk.
bool injected_fault(Operation operation) {
  if (fault_hook == nullptr || !fault_hook(operation)) return false;
  errno = EIO;
  return true;
}

// One read or write asks for at most this much, well below what a single call can take.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

// More symbolic links in a row than this end in ELOOP, as in the kernel's own walk.
constexpr int kMostLinksFollowed = 40;

// Attempts at a fresh temporary name before the folder is taken to be unusable.
constexpr int kTemporaryNameAttempts = 100;

std::string system_error() {
  return std::strerror(errno);
}

// The folder part of `path` with its final slash, empty for a name in the current folder.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that writing to `path` would write: `path` itself, or the end of its chain
// of symbolic links, which need not exist yet. Links among the folders on the way are
// left to the system, which resolves them on every use alike.
std::string link_target(std::string path) {
  for (int followed = 0; followed < kMostLinksFollowed; ++followed) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string link(PATH_MAX, '\0');
    const ssize_t length = readlink(path.c_str(), link.data(), link.size());
    if (length < 0 || static_cast<std::size_t>(length) == link.size()) return path;
    link.resize(static_cast<std::size_t>(length));
    path = link.front() == '/' ? link : folder_of(path) + link;
  }
  return path;
}

int close_descriptor(long long handle) {
  return close(static_cast<int>(handle));
}

// The process's own counter makes the name unique within the run, the process id
// among the runs at the same time; O_EXCL skips a name left behind by an earlier one.
int create_temporary(const std::string& target, mode_t mode, std::string& temporary) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    temporary = folder_of(target) + "." + name_of(target) + ".scribora-" +
                std::to_string(getpid()) + "-" + std::to_string(counter++);
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

}  // namespace

void set_fault_hook(FaultHook hook) {
  fault_hook = hook;
}

// Ignored, SIGXFSZ no longer ends the run at a file-size limit: the write that would
// pass it fails with EFBIG instead, and the run reports it.
void ignore_file_size_signal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

// ------------------------------------------------------------------- input ---

InputFile::~InputFile() {
  if (owned_) close_descriptor(handle_);
}

bool InputFile::open(const char* path) {
  if (owned_) close_descriptor(handle_);
  handle_ = -1;
  owned_ = false;
  int descriptor = -1;
  if (!injected_fault(Operation::kOpen)) {
    do {
      descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
  }
  if (descriptor < 0) {
    error_ = system_error();
    return false;
  }
  handle_ = descriptor;
  owned_ = true;
  return true;
}

void InputFile::use_standard_input() {
  if (owned_) close_descriptor(handle_);
  handle_ = STDIN_FILENO;
  owned_ = false;
}

long long InputFile::read(char* buffer, std::size_t size) {
  if (injected_fault(Operation::kRead)) {
    error_ = system_error();
    return -1;
  }
  ssize_t count;
  do {
    count = ::read(static_cast<int>(handle_), buffer, std::min(size, kLargestTransfer));
  } while (count < 0 && errno == EINTR);
  if (count < 0) error_ = system_error();
  return count;
}

// ------------------------------------------------------------------ output ---

OutputFile::~OutputFile() {
  abandon();
}

bool OutputFile::open(const char* path) {
  abandon();
  error_.clear();
  if (injected_fault(Operation::kOpen)) {
    error_ = system_error();
    return false;
  }
  path_ = link_target(path);
  struct stat info;
  const bool exists = stat(path_.c_str(), &info) == 0;
  if (!exists && errno != ENOENT) {
    error_ = system_error();
    return false;
  }
  int descriptor;
  if (exists && !S_ISREG(info.st_mode)) {
    // A device or a FIFO cannot be replaced, only written.
    in_place_ = true;
    do {
      descriptor = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
  } else if (exists) {
    // The rename would replace a file the user made read-only, which writing it never could.
    if (faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0) {
      error_ = system_error();
      return false;
    }
    const mode_t permissions = info.st_mode & 0777;
    descriptor = create_temporary(path_, permissions, temporary_);
    // The umask took bits away at the creation; the replacement keeps them all.
    struct stat created;
    if (descriptor >= 0 && fstat(descriptor, &created) == 0 &&
        (created.st_mode & 0777) != permissions && fchmod(descriptor, permissions) != 0) {
      const int reason = errno;
      close(descriptor);
      unlink(temporary_.c_str());
      errno = reason;
      descriptor = -1;
    }
  } else {
    descriptor = create_temporary(path_, 0666, temporary_);
  }
  if (descriptor < 0) {
    error_ = system_error();
    temporary_.clear();
    in_place_ = false;
    return false;
  }
  handle_ = descriptor;
  owned_ = true;
  return true;
}

void OutputFile::use_standard_output() {
  abandon();
  error_.clear();
  handle_ = STDOUT_FILENO;
  owned_ = false;
  in_place_ = true;
}

bool OutputFile::write(const char* data, std::size_t size) {
  if (handle_ < 0) {
    if (error_.empty()) error_ = std::strerror(EBADF);
    return false;
  }
  bool written = !injected_fault(Operation::kWrite);
  while (written && size > 0) {
    const ssize_t count =
        ::write(static_cast<int>(handle_), data, std::min(size, kLargestTransfer));
    if (count < 0 && errno == EINTR) continue;
    written = count >= 0;
    if (written) {
      data += count;
      size -= static_cast<std::size_t>(count);
    }
  }
  if (!written) {
    error_ = system_error();
    abandon();
  }
  return written;
}

bool OutputFile::commit() {
  if (handle_ < 0) {
    if (error_.empty()) error_ = std::strerror(EBADF);
    return false;
  }
  if (!owned_) {
    // Standard output: every write has been checked already.
    handle_ = -1;
    in_place_ = false;
    return true;
  }
  bool done =
      in_place_ || (!injected_fault(Operation::kSync) && fsync(static_cast<int>(handle_)) == 0);
  if (done) {
    // The descriptor is closed even when the hook fails the close.
    const bool close_fails = injected_fault(Operation::kClose);
    done = close_descriptor(handle_) == 0 && !close_fails;
    if (close_fails) errno = EIO;
    handle_ = -1;
    owned_ = false;
  }
  if (done && !in_place_) {
    done = !injected_fault(Operation::kRename) && rename(temporary_.c_str(), path_.c_str()) == 0;
  }
  if (!done) {
    error_ = system_error();
    abandon();
    return false;
  }
  if (!in_place_) {
    // Syncing the folder makes the new name survive a power loss. The file is replaced
    // already, so a folder that cannot be synced is no failure of the run.
    const std::string folder = folder_of(path_);
    const int descriptor =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
      fsync(descriptor);
      close(descriptor);
    }
  }
  temporary_.clear();
  in_place_ = false;
  return true;
}

void OutputFile::abandon() {
  if (owned_) close_descriptor(handle_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
  handle_ = -1;
  owned_ = false;
  in_place_ = false;
  temporary_.clear();
}

}  // namespace scribora::files
