// The file layer on Windows: CreateFileW, ReadFile and WriteFile on handles, and the
// output replaced by FlushFileBuffers and MoveFileExW of a temporary file in its folder.
#define _CRT_RAND_S  // rand_s, the system's random numbers
#include <stdlib.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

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

// A temporary file is named by this prefix and random characters: short beside any
// name a folder allows, and unknown to anyone before it is made.
constexpr wchar_t kTemporaryPrefix[] = L".scribora-";
constexpr int kRandomCharacters = 12;
constexpr wchar_t kNameCharacters[] =
    L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Attempts at a fresh temporary name before the folder is taken to be unusable: a
// clash with a file already there takes another random name.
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

// The temporary files not committed yet. Ctrl-C, Ctrl-Break and the closing of the
// console window end the process from a thread of the system's own, which removes them
// first; they are opened to allow that.
std::mutex temporaries_lock;
std::vector<std::wstring> temporaries;

BOOL WINAPI remove_temporaries_at_the_end(DWORD) {
  remove_temporaries();
  return FALSE;  // the system's own handler then ends the process
}

void note_temporary(const std::wstring& temporary) {
  static std::once_flag handler_set;
  std::call_once(handler_set, [] { SetConsoleCtrlHandler(remove_temporaries_at_the_end, TRUE); });
  const std::lock_guard<std::mutex> hold(temporaries_lock);
  temporaries.push_back(temporary);
}

void forget_temporary(const std::wstring& temporary) {
  const std::lock_guard<std::mutex> hold(temporaries_lock);
  const auto noted = std::find(temporaries.begin(), temporaries.end(), temporary);
  if (noted != temporaries.end()) temporaries.erase(noted);
}

// A fresh random name each time; CREATE_NEW never opens a file planted there.
HANDLE create_temporary(const std::wstring& target, std::wstring& temporary) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    temporary = folder_of(target) + kTemporaryPrefix;
    for (int i = 0; i < kRandomCharacters; ++i) {
      unsigned int random = 0;
      if (rand_s(&random) != 0) {
        SetLastError(ERROR_GEN_FAILURE);
        return INVALID_HANDLE_VALUE;
      }
      temporary += kNameCharacters[random % (std::size(kNameCharacters) - 1)];
    }
    // Noted before it exists, so that no moment has the file without the note.
    note_temporary(temporary);
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    const DWORD reason = GetLastError();
    forget_temporary(temporary);
    SetLastError(reason);
    if (reason != ERROR_FILE_EXISTS) return INVALID_HANDLE_VALUE;
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

void set_fault_hook(FaultHook hook) {
  fault_hook = hook;
}

// Windows has no file-size signal.
void ignore_file_size_signal() {}

// Nothing to guard here: the C library keeps the three standard descriptors reserved
// even when the process got no handle for them, so no file the run opens can take
// their place; a stream without a handle fails at its use.
void guard_standard_streams() {}

void remove_temporaries() {
  const std::lock_guard<std::mutex> hold(temporaries_lock);
  for (const std::wstring& temporary : temporaries)
    DeleteFileW(temporary.c_str());
}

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

bool InputFile::use_standard_input() {
  if (owned_) CloseHandle(as_handle(handle_));
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  handle_ = as_number(input == nullptr ? INVALID_HANDLE_VALUE : input);
  owned_ = false;
  if (handle_ != as_number(INVALID_HANDLE_VALUE)) return true;
  SetLastError(ERROR_INVALID_HANDLE);
  error_ = system_error();
  return false;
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

bool OutputFile::use_standard_output() {
  abandon();
  error_.clear();
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    error_ = system_error();
    return false;
  }
  handle_ = as_number(output);
  owned_ = false;
  in_place_ = true;
  return true;
}

bool OutputFile::overwrites(const InputFile& input) const {
  const HANDLE output_file = as_handle(handle_);
  const HANDLE input_file = as_handle(input.handle_);
  BY_HANDLE_FILE_INFORMATION output_information{};
  BY_HANDLE_FILE_INFORMATION input_information{};
  return in_place_ && output_file != INVALID_HANDLE_VALUE && input_file != INVALID_HANDLE_VALUE &&
         GetFileType(output_file) == FILE_TYPE_DISK &&
         GetFileInformationByHandle(output_file, &output_information) &&
         GetFileInformationByHandle(input_file, &input_information) &&
         output_information.dwVolumeSerialNumber == input_information.dwVolumeSerialNumber &&
         output_information.nFileIndexHigh == input_information.nFileIndexHigh &&
         output_information.nFileIndexLow == input_information.nFileIndexLow;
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
  forget_temporary(temporary_);
  temporary_.clear();
  in_place_ = false;
  return true;
}

void OutputFile::abandon() {
  if (owned_) CloseHandle(as_handle(handle_));
  if (!temporary_.empty()) {
    DeleteFileW(temporary_.c_str());
    forget_temporary(temporary_);
  }
  handle_ = as_number(INVALID_HANDLE_VALUE);
  owned_ = false;
  in_place_ = false;
  temporary_.clear();
}

}  // namespace scribora::files
