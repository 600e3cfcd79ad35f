// The encodings of the texts the program reads and writes, and their names.
#ifndef SCRIBORA_APP_ENCODING_NAMES_H_
#define SCRIBORA_APP_ENCODING_NAMES_H_

namespace scribora {

enum class Encoding { kWindows1252, kUtf8, kUtf16LE, kUtf16BE };

// "Windows-1252", "UTF-8", "UTF-16LE" or "UTF-16BE", as the console names it.
const char* encoding_name(Encoding encoding);

}  // namespace scribora

#endif  // SCRIBORA_APP_ENCODING_NAMES_H_
