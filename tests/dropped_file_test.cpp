// A file dropped onto the program: when a run is one, and where its output goes.
#include "app/dropped_file.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace scribora {
namespace {

TEST(DroppedFile, OnlyOneFileWithoutOutputInAConsoleOfItsOwn) {
  struct Row {
    bool one_file_operand;
    bool output_named;
    bool console_of_its_own;
    bool dropped;
  };
  const Row rows[] = {
      {true, false, true, true},    // dropped in Explorer
      {true, false, false, false},  // from cmd.exe, PowerShell or a script
      {true, true, true, false},    // the output is named
      {true, true, false, false},  {false, false, true, false},  // no operand, or standard input
      {false, true, true, false},  {false, false, false, false}, {false, true, false, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(is_dropped_file(row.one_file_operand, row.output_named, row.console_of_its_own),
              row.dropped)
        << row.one_file_operand << row.output_named << row.console_of_its_own;
  }
}

TEST(DroppedFile, OutputBesideTheFile) {
  const std::pair<const char*, const char*> rows[] = {
      {"Brief.txt", "Brief-output.txt"},
      {"C:\\Users\\J\xC3\xBCrgen\\Brief J\xC3\xBCrgen.txt",
       "C:\\Users\\J\xC3\xBCrgen\\Brief J\xC3\xBCrgen-output.txt"},
      {"C:/Texte/brief.v2.txt", "C:/Texte/brief.v2-output.txt"},
      {"C:\\Texte.alt\\Brief", "C:\\Texte.alt\\Brief-output"},
      {"C:notes.txt", "C:notes-output.txt"},
      {"D:\\.notes", "D:\\.notes-output"},
      {"README", "README-output"},
  };
  for (const auto& [path, output] : rows) {
    EXPECT_EQ(output_beside(path), output) << path;
  }
}

}  // namespace
}  // namespace scribora
