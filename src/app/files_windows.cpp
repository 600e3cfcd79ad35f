// The file layer on Windows: CreateFileW, ReadFile and WriteFile on handles, and the
// output replaced by FlushFileBuffers and MoveFileExW of a temporary file in its folder.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

#include "app/files.h"

namespace scribora::files {
namespace {

FaultHook fault_hook = nullptr;

// True when the test's hook makes `operation` fail; the last error is then that of a
// failing disk.
bool injected_fault(Operation operation) {
  if (fault_hook == nullptr || !fault_hook(operation)) return false;
  SetLastError(ERROR_IO_DEVICE);
  return true;
}

// One read or write asks for at most this much, well below what a single call can take.
constexpr DWORD kLargestTransfer = DWORD{1} << 30;

// Attempts at a fresh temporary name before the folder is taken to be unusable.
constexpr int kTemporaryNameAttempts = 100;

HANDLE as_handle(long long handle) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle));
}

long long as_number(HANDLE handle) {
  return static_cast<long long>(reinterpret_cast<std::intptr_t>(handle));
}

// The system's message for the last failure without the line end it comes with, in
// UTF-8 like the file names the messages put beside it.
std::string system_error() {
  const DWORD code = GetLastError();
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::string text;
  if (length > 0) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, message, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    text.assign(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, message, static_cast<int>(length), text.data(), size, nullptr,
                        nullptr);
  }
  if (text.empty()) text = "Error " + std::to_string(code);
  LocalFree(message);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

// Paths come in UTF-8, which can name every file; the ANSI code page names only some.
bool to_wide(const char* path, std::wstring& wide) {
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (length <= 0) return false;
  wide.assign(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), length);
  wide.pop_back();
  return true;
}

// The folder part of `path` with its final separator, empty for a name in the
// current folder; "C:name" lies in the current folder of drive C:.
std::wstring folder_of(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/:");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

std::wstring name_of(const std::wstring& path) {
  return path.substr(folder_of(path).size());
}

// The path of the file `file` finally is, past every link on the way.
bool final_path(HANDLE file, std::wstring& path) {
  path.assign(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length >= path.size()) {
    path.assign(length, L'\0');
    length = GetFinalPathNameByHandleW(file, path.data(), length,
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  path.resize(length < path.size() ? length : 0);
  return !path.empty();
}

// The process's own counter makes the name unique within the run, the process id
// among the runs at the same time; CREATE_NEW skips a name left behind by an earlier one.
HANDLE create_temporary(const std::wstring& target, std::wstring& temporary) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    temporary = folder_of(target) + L"." + name_of(target) + L".scribora-" +
                std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

void set_fault_hook(FaultHook hook) {
  fault_hook = hook;
}

// Windows has no file-size signal.
void ignore_file_size_signal() {}

// ------------------------------------------------------------------- input ---

InputFile::~InputFile() {
  if (owned_) CloseHandle(as_handle(handle_));
}

bool InputFile::open(const char* path) {
  if (owned_) CloseHandle(as_handle(handle_));
  handle_ = as_number(INVALID_HANDLE_VALUE);
  owned_ = false;
  std::wstring wide_path;
  if (injected_fault(Operation::kOpen) || !to_wide(path, wide_path)) {
    error_ = system_error();
    return false;
  }
  const HANDLE file =
      CreateFileW(wide_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error_ = system_error();
    return false;
  }
  handle_ = as_number(file);
  owned_ = true;
  return true;
}

void InputFile::use_standard_input() {
  if (owned_) CloseHandle(as_handle(handle_));
  handle_ = as_number(GetStdHandle(STD_INPUT_HANDLE));
  owned_ = false;
}

long long InputFile::read(char* buffer, std::size_t size) {
  if (injected_fault(Operation::kRead)) {
    error_ = system_error();
    return -1;
  }
  DWORD count = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, kLargestTransfer));
  if (ReadFile(as_handle(handle_), buffer, wanted, &count, nullptr)) return count;
  // A pipe whose writer has gone is at its end.
  if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
  error_ = system_error();
  return -1;
}

// ------------------------------------------------------------------ output ---

OutputFile::~OutputFile() {
  abandon();
}

bool OutputFile::open(const char* path) {
  abandon();
  error_.clear();
  std::wstring target;
  if (injected_fault(Operation::kOpen) || !to_wide(path, target)) {
    error_ = system_error();
    return false;
  }
  // The file there now, past any link: a file on a disk is replaced; anything else
  // (a device such as NUL, a pipe) can only be written.
  const HANDLE existing =
      CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (existing == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND) {
    error_ = system_error();
    return false;
  }
  if (existing != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION information{};
    in_place_ = GetFileType(existing) != FILE_TYPE_DISK ||
                !GetFileInformationByHandle(existing, &information) ||
                (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A link stays and the file it leads to is replaced. Where the system cannot tell
    // that file's path, the path given is replaced.
    std::wstring resolved;
    if (!in_place_ && final_path(existing, resolved)) target = resolved;
    CloseHandle(existing);
    if (!in_place_ && (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
      // Moving over it would replace a file the user made read-only, which writing never could.
      SetLastError(ERROR_ACCESS_DENIED);
      error_ = system_error();
      return false;
    }
  }
  const HANDLE file =
      in_place_ ? CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                : create_temporary(target, temporary_);
  if (file == INVALID_HANDLE_VALUE) {
    error_ = system_error();
    temporary_.clear();
    in_place_ = false;
    return false;
  }
  handle_ = as_number(file);
  owned_ = true;
  path_ = target;
  return true;
}

void OutputFile::use_standard_output() {
  abandon();
  error_.clear();
  handle_ = as_number(GetStdHandle(STD_OUTPUT_HANDLE));
  owned_ = false;
  in_place_ = true;
}

bool OutputFile::write(const char* data, std::size_t size) {
  if (handle_ == as_number(INVALID_HANDLE_VALUE)) {
    SetLastError(ERROR_INVALID_HANDLE);
    if (error_.empty()) error_ = system_error();
    return false;
  }
  bool written = !injected_fault(Operation::kWrite);
  while (written && size > 0) {
    DWORD count = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, kLargestTransfer));
    written = WriteFile(as_handle(handle_), data, wanted, &count, nullptr) != 0;
    data += count;
    size -= count;
  }
  if (!written) {
    error_ = system_error();
    abandon();
  }
  return written;
}

bool OutputFile::commit() {
  if (handle_ == as_number(INVALID_HANDLE_VALUE)) {
    SetLastError(ERROR_INVALID_HANDLE);
    if (error_.empty()) error_ = system_error();
    return false;
  }
  if (!owned_) {
    // Standard output: every write has been checked already.
    handle_ = as_number(INVALID_HANDLE_VALUE);
    in_place_ = false;
    return true;
  }
  bool done =
      in_place_ || (!injected_fault(Operation::kSync) && FlushFileBuffers(as_handle(handle_)));
  if (done) {
    // The handle is closed even when the hook fails the close.
    const bool close_fails = injected_fault(Operation::kClose);
    done = CloseHandle(as_handle(handle_)) && !close_fails;
    if (close_fails) SetLastError(ERROR_IO_DEVICE);
    handle_ = as_number(INVALID_HANDLE_VALUE);
    owned_ = false;
  }
  if (done && !in_place_) {
    done = !injected_fault(Operation::kRename) &&
           MoveFileExW(temporary_.c_str(), path_.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  if (!done) {
    error_ = system_error();
    abandon();
    return false;
  }
  temporary_.clear();
  in_place_ = false;
  return true;
}

void OutputFile::abandon() {
  if (owned_) CloseHandle(as_handle(handle_));
  if (!temporary_.empty()) DeleteFileW(temporary_.c_str());
  handle_ = as_number(INVALID_HANDLE_VALUE);
  owned_ = false;
  in_place_ = false;
  temporary_.clear();
}

}  // namespace scribora::files
