// The console run when the system fails it: every read, write, sync, close or rename
// that the run makes is made to fail in turn, and each time the run must say so, end
// with status 1, and leave the earlier output.txt byte for byte as it was, with no
// temporary file beside it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "app/batch_run.h"
#include "app/files.h"

namespace scribora {
namespace {

namespace fs = std::filesystem;

const std::string kEarlier = "from an earlier run\n";

// The operation to fail and which of its calls; every other call goes through.
files::Operation failing_operation;
int calls_before_failure = 0;
bool failure_made = false;

bool fail_the_chosen_call(files::Operation operation) {
  if (operation != failing_operation || failure_made) return false;
  if (calls_before_failure-- > 0) return false;
  failure_made = true;
  return true;
}

std::string file_content(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

class BatchFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pause must never wait for a key here.
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
    std::string pattern = (fs::temp_directory_path() / "scribora-faults-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    input_ = (folder_ / "input.txt").string();
    output_ = (folder_ / "output.txt").string();
  }
  void TearDown() override {
    files::set_fault_hook(nullptr);
    fs::remove_all(folder_);
  }

  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_))
      found.insert(entry.path().filename().string());
    return found;
  }

  // Runs the console run with the `call`-th call of `operation` failing (counted from
  // 0); false when the run made fewer such calls, so that nothing failed.
  bool run_failing(files::Operation operation, int call, int& status, std::string& console) {
    failing_operation = operation;
    calls_before_failure = call;
    failure_made = false;
    std::ofstream(output_, std::ios::binary) << kEarlier;
    std::FILE* report = std::tmpfile();
    files::set_fault_hook(fail_the_chosen_call);
    status = run_batch({input_.c_str(), output_.c_str()}, report);
    files::set_fault_hook(nullptr);
    std::rewind(report);
    console.clear();
    for (int c; (c = std::fgetc(report)) != EOF;)
      console += static_cast<char>(c);
    std::fclose(report);
    return failure_made;
  }

  fs::path folder_;
  std::string input_;
  std::string output_;
};

TEST_F(BatchFaults, EveryFailedCallIsReportedAndLosesNothing) {
  // A Windows-1252 text, written in one piece, and a UTF-8 one of several pieces.
  std::string long_utf8;
  for (int i = 0; i < 4000; ++i)
    long_utf8 +=
        "Die Stra\xC3\x9F"
        "e ist nass, doch die Sonne scheint schon wieder.\n";
  const std::string texts[] = {"Schiffe und Boote\n", long_utf8};
  struct OperationCase {
    files::Operation operation;
    const char* name;
  };
  const OperationCase operations[] = {
      {files::Operation::kOpen, "open"},   {files::Operation::kRead, "read"},
      {files::Operation::kWrite, "write"}, {files::Operation::kSync, "sync"},
      {files::Operation::kClose, "close"}, {files::Operation::kRename, "rename"},
  };
  for (const std::string& text : texts) {
    std::ofstream(input_, std::ios::binary) << text;
    for (const OperationCase& operation : operations) {
      int failures = 0;
      for (int call = 0;; ++call) {
        SCOPED_TRACE(std::string(operation.name) + " call " + std::to_string(call) + ", text of " +
                     std::to_string(text.size()) + " bytes");
        int status = 0;
        std::string console;
        if (!run_failing(operation.operation, call, status, console)) break;
        ++failures;
        EXPECT_EQ(status, 1);
        const bool input_failed = console.find("Translating ") == std::string::npos;
        const std::string message =
            input_failed ? (operation.operation == files::Operation::kOpen
                                ? "Could not open/find " + input_ +
                                      ". Please name your inputfile \"input.txt\".\n\n"
                                : "Could not read \"" + input_ + "\"\n\n")
                         : "Could not write \"" + output_ + "\"\n\n";
        EXPECT_NE(console.find(message + "Press any key to continue . . . \n"), std::string::npos)
            << console;
        EXPECT_EQ(console.find("Writing"), std::string::npos) << console;
        EXPECT_EQ(file_content(output_), kEarlier);
        EXPECT_EQ(names(), (std::set<std::string>{"input.txt", "output.txt"}));
      }
      EXPECT_GT(failures, 0) << operation.name << " was never called";
    }
  }
}

}  // namespace
}  // namespace scribora
