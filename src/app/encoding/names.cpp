#include "app/encoding/names.h"

namespace scribora {

const char* encoding_name(Encoding encoding) {
  switch (encoding) {
    case Encoding::kWindows1252:
      return "Windows-1252";
    case Encoding::kUtf8:
      return "UTF-8";
    case Encoding::kUtf16LE:
      return "UTF-16LE";
    case Encoding::kUtf16BE:
      return "UTF-16BE";
  }
  return "Windows-1252";
}

}  // namespace scribora
