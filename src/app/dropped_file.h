// A file dropped onto the program in Explorer: Windows starts the program with the
// file as its one operand, in a console window of its own that closes when the program
// ends. Such a run writes its transcription beside the file and reports on the console
// as the run without operands does, so that the user sees what happened.
#ifndef SCRIBORA_APP_DROPPED_FILE_H_
#define SCRIBORA_APP_DROPPED_FILE_H_

#include <string>
#include <string_view>

namespace scribora {

// Whether a run is that of a dropped file: one FILE operand (not "-"), no --output,
// and standard output a console window no other process shares. From a command
// interpreter or a script the console is shared, or standard output is no console.
bool is_dropped_file(bool one_file_operand, bool output_named, bool console_of_its_own);

// The file a dropped `path` is transcribed into: beside it, its name's stem followed
// by "-output" and its extension, "Brief.txt" giving "Brief-output.txt".
std::string output_beside(std::string_view path);

}  // namespace scribora

#endif  // SCRIBORA_APP_DROPPED_FILE_H_
