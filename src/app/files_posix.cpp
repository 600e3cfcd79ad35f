// The file layer on POSIX systems: open(2), read(2) and write(2) on descriptors, and
// the output replaced by fsync(2) and renameat(2) of a temporary file in its folder.
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <mutex>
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

// A temporary file is named by this prefix and random characters, as mkstemp names
// them: short beside any name a folder allows, and unknown to anyone before it is made.
constexpr char kTemporaryPrefix[] = ".scribora-";
constexpr std::size_t kRandomCharacters = 12;
constexpr char kNameCharacters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Attempts at a fresh temporary name before the folder is taken to be unusable: a
// clash with a file already there takes another random name.
constexpr int kTemporaryNameAttempts = 100;

// The signals that end the process and should not leave a temporary file behind.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                                  SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE};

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

const char* folder_argument(const std::string& folder) {
  return folder.empty() ? "." : folder.c_str();
}

// ------------------------------------------------- temporaries at a signal ---

// Each temporary file not committed yet, as its folder's descriptor and its name, in
// fixed storage that a signal handler may read: it can neither allocate nor lock.
struct TemporarySlot {
  enum State : int { kFree, kFilling, kNoted };
  std::atomic<int> state{kFree};
  int folder = -1;
  char name[sizeof kTemporaryPrefix + kRandomCharacters] = {};
};
// More outputs than a run has at once; one past these is still written, only not
// removed at a signal.
TemporarySlot temporary_slots[16];

int note_temporary(int folder, const std::string& name) {
  for (int i = 0; i < static_cast<int>(std::size(temporary_slots)); ++i) {
    TemporarySlot& slot = temporary_slots[i];
    int expected = TemporarySlot::kFree;
    if (!slot.state.compare_exchange_strong(expected, TemporarySlot::kFilling)) continue;
    slot.folder = folder;
    name.copy(slot.name, sizeof slot.name - 1);
    slot.name[std::min(name.size(), sizeof slot.name - 1)] = '\0';
    slot.state.store(TemporarySlot::kNoted);
    return i;
  }
  return -1;
}

void forget_temporary(int slot) {
  if (slot >= 0) temporary_slots[slot].state.store(TemporarySlot::kFree);
}

// Removes the temporary files and ends the process by the signal's own action, so
// that its status still tells what happened.
extern "C" void remove_temporaries_and_reraise(int signal_number) {
  remove_temporaries();
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  // The signal is held back while this handler runs and ends the process on its return.
  raise(signal_number);
}

// A signal ignored or handled when the process started (under nohup, say) is left so.
void take_ending_signals() {
  static std::once_flag taken;
  std::call_once(taken, [] {
    struct sigaction handler {};
    handler.sa_handler = remove_temporaries_and_reraise;
    sigemptyset(&handler.sa_mask);
    for (const int signal_number : kEndingSignals)
      sigaddset(&handler.sa_mask, signal_number);
    for (const int signal_number : kEndingSignals) {
      struct sigaction before;
      if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_DFL &&
          (before.sa_flags & SA_SIGINFO) == 0) {
        sigaction(signal_number, &handler, nullptr);
      }
    }
  });
}

// ------------------------------------------------------------ the output path ---

// Whether `folder` is the folder of this process's open descriptors, /proc/self/fd or
// what /dev/fd leads to, whose entries stand for descriptors rather than name files.
bool is_descriptor_folder(const std::string& folder) {
  struct stat info;
  if (stat(folder_argument(folder), &info) != 0) return false;
  for (const char* descriptors : {"/proc/self/fd", "/proc/thread-self/fd"}) {
    struct stat own;
    if (stat(descriptors, &own) == 0 && own.st_dev == info.st_dev && own.st_ino == info.st_ino)
      return true;
  }
  return false;
}

// The descriptor that `path` stands for, as /dev/stdout or /dev/fd/3 do, or -1.
int descriptor_named(const std::string& path) {
  const std::string name = name_of(path);
  const bool number = !name.empty() && name.size() <= 9 &&
                      name.find_first_not_of("0123456789") == std::string::npos &&
                      (name[0] != '0' || name.size() == 1);
  if (!number || !is_descriptor_folder(folder_of(path))) return -1;
  return std::stoi(name);
}

// The kernel follows a symbolic link in a sticky folder that others may write only for
// the link's owner or the folder's: anyone could have planted it there. The program
// follows links itself, so it applies the same rule.
bool may_follow(const std::string& link, const struct stat& link_info) {
  struct stat folder;
  if (stat(folder_argument(folder_of(link)), &folder) != 0) return true;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || link_info.st_uid == geteuid() || link_info.st_uid == folder.st_uid;
}

// Where writing to `path` would write: `path` itself, or the end of its chain of
// symbolic links, which need not exist yet; `descriptor` is set when the chain leads to
// one of the process's open descriptors. Links among the folders on the way are left
// to the system, which resolves them on every use alike. False, with errno EACCES, at
// a link that may not be followed.
bool resolve_output(std::string& path, int& descriptor) {
  descriptor = -1;
  for (int followed = 0; followed < kMostLinksFollowed; ++followed) {
    descriptor = descriptor_named(path);
    if (descriptor >= 0) return true;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    if (!may_follow(path, info)) {
      errno = EACCES;
      return false;
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t length = readlink(path.c_str(), link.data(), link.size());
    if (length < 0 || static_cast<std::size_t>(length) == link.size()) return true;
    link.resize(static_cast<std::size_t>(length));
    path = link.front() == '/' ? link : folder_of(path) + link;
  }
  return true;
}

int close_descriptor(long long handle) {
  return close(static_cast<int>(handle));
}

// Creates a temporary file of a fresh random name in `folder` with O_EXCL, which never
// opens a file planted there, and notes it for removal at a signal.
int create_temporary(int folder, mode_t mode, std::string& temporary, int& slot) {
  take_ending_signals();
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    unsigned char random[kRandomCharacters];
    ssize_t got;
    while ((got = getrandom(random, sizeof random, 0)) < 0 && errno == EINTR) {
    }
    if (got != static_cast<ssize_t>(sizeof random)) return -1;
    temporary = kTemporaryPrefix;
    for (const unsigned char byte : random)
      temporary += kNameCharacters[byte % (sizeof kNameCharacters - 1)];
    // Noted before it exists, so that no moment has the file without the note.
    slot = note_temporary(folder, temporary);
    const int descriptor =
        openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor >= 0) return descriptor;
    const int reason = errno;
    forget_temporary(slot);
    slot = -1;
    errno = reason;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// The earlier file's owner and group where the process may give them (as the superuser,
// or a group the user belongs to), and its permission bits without set-user-ID,
// set-group-ID and sticky bits, which a replacement must not carry to new content.
bool take_owner_and_permissions(int descriptor, const struct stat& earlier) {
  struct stat created;
  if (fstat(descriptor, &created) != 0) return false;
  if ((created.st_uid != earlier.st_uid || created.st_gid != earlier.st_gid) &&
      fchown(descriptor, earlier.st_uid, earlier.st_gid) != 0) {
    (void)fchown(descriptor, static_cast<uid_t>(-1), earlier.st_gid);
  }
  const mode_t permissions = earlier.st_mode & 0777;
  // The umask took bits away at the creation; the replacement keeps them all.
  return (created.st_mode & 07777) == permissions || fchmod(descriptor, permissions) == 0;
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

namespace {

// The standard streams that were closed when the process started: reading a closed
// standard input as an empty text, or writing a closed standard output to nowhere,
// would pass for a success.
bool closed_at_start[3] = {false, false, false};

}  // namespace

void guard_standard_streams() {
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) {
      closed_at_start[descriptor] = true;
      // open() takes the lowest free descriptor, which is this one.
      open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
  }
}

void remove_temporaries() {
  const int saved_errno = errno;
  for (const TemporarySlot& slot : temporary_slots) {
    if (slot.state.load() == TemporarySlot::kNoted) unlinkat(slot.folder, slot.name, 0);
  }
  errno = saved_errno;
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

bool InputFile::use_standard_input() {
  if (owned_) close_descriptor(handle_);
  handle_ = -1;
  owned_ = false;
  if (closed_at_start[STDIN_FILENO]) {
    error_ = std::strerror(EBADF);
    return false;
  }
  handle_ = STDIN_FILENO;
  return true;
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
  std::string target = path;
  int named_descriptor;
  if (!resolve_output(target, named_descriptor)) {
    error_ = system_error();
    return false;
  }
  if (named_descriptor >= 0) {
    // Written where the descriptor stands, as a shell's redirection to it would be:
    // a file the shell holds is neither emptied nor taken away by a rename. A standard
    // stream closed at the start is the null device only to guard its place.
    const bool guarded = named_descriptor <= STDERR_FILENO && closed_at_start[named_descriptor];
    const int flags = guarded ? -1 : fcntl(named_descriptor, F_GETFL);
    const int descriptor = guarded || flags == -1 || (flags & O_ACCMODE) == O_RDONLY
                               ? (errno = EBADF, -1)
                               : fcntl(named_descriptor, F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0) {
      error_ = system_error();
      return false;
    }
    handle_ = descriptor;
    owned_ = true;
    in_place_ = true;
    return true;
  }
  path_ = name_of(target);
  // The folder is held open, so that the temporary file and the rename stay in it
  // whatever happens to the path meanwhile. A folder that may be searched but not read
  // still takes the file; only its sync is lost. A name that ends in a slash names a
  // folder; the empty name names nothing, as open() says of it.
  int folder = path_.empty()
                   ? (errno = target.empty() ? ENOENT : EISDIR, -1)
                   : ::open(folder_argument(folder_of(target)), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_PATH
  if (folder < 0 && errno == EACCES) {
    folder = ::open(folder_argument(folder_of(target)), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
#endif
  if (folder < 0) {
    error_ = system_error();
    return false;
  }
  folder_ = folder;
  struct stat info;
  const bool exists = fstatat(folder_, path_.c_str(), &info, 0) == 0;
  int descriptor = -1;
  if (exists && !S_ISREG(info.st_mode)) {
    // A device or a FIFO cannot be replaced, only written.
    in_place_ = true;
    do {
      descriptor = openat(folder_, path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
  } else if (exists) {
    // The rename would replace a file the user made read-only, which writing it never could.
    if (faccessat(folder_, path_.c_str(), W_OK, AT_EACCESS) == 0) {
      descriptor = create_temporary(folder_, info.st_mode & 0777, temporary_, slot_);
      if (descriptor >= 0 && !take_owner_and_permissions(descriptor, info)) {
        const int reason = errno;
        close(descriptor);
        descriptor = -1;
        errno = reason;
      }
    }
  } else if (errno == ENOENT) {
    descriptor = create_temporary(folder_, 0666, temporary_, slot_);
  }
  if (descriptor < 0) {
    error_ = system_error();
    abandon();
    return false;
  }
  handle_ = descriptor;
  owned_ = true;
  return true;
}

bool OutputFile::use_standard_output() {
  abandon();
  error_.clear();
  if (closed_at_start[STDOUT_FILENO]) {
    error_ = std::strerror(EBADF);
    return false;
  }
  handle_ = STDOUT_FILENO;
  owned_ = false;
  in_place_ = true;
  return true;
}

bool OutputFile::overwrites(const InputFile& input) const {
  struct stat output_file;
  struct stat input_file;
  return in_place_ && handle_ >= 0 && input.handle_ >= 0 &&
         fstat(static_cast<int>(handle_), &output_file) == 0 && S_ISREG(output_file.st_mode) &&
         fstat(static_cast<int>(input.handle_), &input_file) == 0 &&
         output_file.st_dev == input_file.st_dev && output_file.st_ino == input_file.st_ino;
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
  if (done && !temporary_.empty()) {
    done = !injected_fault(Operation::kRename) &&
           renameat(folder_, temporary_.c_str(), folder_, path_.c_str()) == 0;
    // Syncing the folder makes the new name survive a power loss. The file is replaced
    // already, so a folder that cannot be synced is no failure of the run.
    if (done) {
      temporary_.clear();
      forget_temporary(slot_);
      slot_ = -1;
      fsync(folder_);
    }
  }
  if (!done) {
    error_ = system_error();
    abandon();
    return false;
  }
  abandon();
  return true;
}

void OutputFile::abandon() {
  const int saved_errno = errno;
  if (owned_) close_descriptor(handle_);
  if (!temporary_.empty()) unlinkat(folder_, temporary_.c_str(), 0);
  forget_temporary(slot_);
  if (folder_ >= 0) close(folder_);
  handle_ = -1;
  owned_ = false;
  in_place_ = false;
  temporary_.clear();
  folder_ = -1;
  slot_ = -1;
  errno = saved_errno;
}

}  // namespace scribora::files
