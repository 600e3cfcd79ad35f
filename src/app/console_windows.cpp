// The platform layer on Windows, the console the program is made for: the command
// interpreter clears the console and pauses, and text mode turns each carriage
// return and line feed pair into one line feed on reading and back on writing.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/console.h"

namespace scribora::console {
namespace {

// The prompt of the command interpreter's "PAUSE".
constexpr char kPausePrompt[] = "Press any key to continue . . . ";

// True when `handle` is a console window, which delivers key presses or shows text;
// a file, the null device or a pipe is none.
bool is_console(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

// A vanished console raises no signal.
void outlive_the_console() {}

void clear(std::FILE* out) {
  std::fflush(out);
  std::system("CLS");
}

// "PAUSE" would wait on a pipe until its writer closes it, so away from a
// console the prompt is only shown, as on the other systems. Keys pressed before
// the prompt are discarded, so that the pause waits for a new one.
void pause(std::FILE* out) {
  std::fflush(out);
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (is_console(input)) {
    FlushConsoleInputBuffer(input);
    std::system("PAUSE");
    return;
  }
  std::fputs(kPausePrompt, out);
  std::fputs("\n", out);
  std::fflush(out);
}

std::vector<std::string> arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> result;
  for (int i = 0; i < count; ++i) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string argument(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), size, nullptr, nullptr);
    argument.pop_back();
    result.push_back(std::move(argument));
  }
  LocalFree(wide);
  return result;
}

void write_text(std::FILE* stream, const std::string& text) {
  const HANDLE handle = stream == stderr   ? GetStdHandle(STD_ERROR_HANDLE)
                        : stream == stdout ? GetStdHandle(STD_OUTPUT_HANDLE)
                                           : INVALID_HANDLE_VALUE;
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (handle == INVALID_HANDLE_VALUE || !is_console(handle) || length <= 0) {
    std::fputs(text.c_str(), stream);
    return;
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  std::fflush(stream);
  DWORD written = 0;
  WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

bool has_console_of_its_own() {
  DWORD processes[2];
  return is_console(GetStdHandle(STD_OUTPUT_HANDLE)) && GetConsoleProcessList(processes, 2) == 1;
}

}  // namespace scribora::console
