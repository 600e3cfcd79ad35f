#include "app/dropped_file.h"

#include <string_view>

namespace scribora {

bool is_dropped_file(bool one_file_operand, bool output_named, bool console_of_its_own) {
  return one_file_operand && !output_named && console_of_its_own;
}

std::string output_beside(std::string_view path) {
  // Windows takes both slashes as separators, and "C:name" lies on drive C:.
  const std::size_t separator = path.find_last_of("/\\:");
  const std::size_t name_start = separator == std::string_view::npos ? 0 : separator + 1;
  const std::size_t dot = path.rfind('.');
  // A name that only starts with a dot, such as ".notes", has no extension.
  const std::size_t stem_end =
      dot == std::string_view::npos || dot <= name_start ? path.size() : dot;
  return std::string(path.substr(0, stem_end)) + "-output" + std::string(path.substr(stem_end));
}

}  // namespace scribora
