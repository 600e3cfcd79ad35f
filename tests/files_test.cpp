// The file layer against a real folder: every failure, injected or the system's own,
// leaves the earlier output.txt byte for byte as it was and no temporary file behind.
#include "app/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace scribora::files {
namespace {

// The array's size counts the closing zero byte, so code that writes it by size takes one off.
constexpr char kEarlier[] = "the earlier output\nof an earlier run\n";
// The pieces go out in one write call each, and the finished file must hold them joined with
// nothing between.
const std::vector<std::string> kPieces = {"Cif2Be & bOBotE\n", "dIBe stra$e Yist nàs3,\n",
                                          "dö0 dIBe s+n4é\n", "CeBint Con wIBedEr.\n"};

std::string joined(const std::vector<std::string>& pieces) {
  std::string text;
  for (const std::string& piece : pieces)
    text += piece;
  return text;
}

// A fresh folder for each test, removed with all it holds.
class FilesTest : public ::testing::Test {
 protected:
  // mkdtemp fills in the six X characters in place, so the pattern has to be a writable string and
  // folder_ is taken from it only afterwards. If this assertion fails, the test body is not run.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "scribora-files.XXXXXX");
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // The hook outlasts a single test. One that stops at a failed assertion, or leaves the hook
    // set, would otherwise inject faults into the next.
    set_fault_hook(nullptr);
    std::filesystem::remove_all(folder_);
  }

  std::string at(const char* name) const { return (folder_ / name).string(); }

  void put(const char* name, const std::string& content) const {
    std::ofstream(at(name), std::ios::binary) << content;
  }

  // A link is followed, so this gives the target's bytes. A file that cannot be opened reads as an
  // empty string, which differs from each text the tests expect.
  std::string content(const char* name) const {
    std::ifstream file(at(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  // The names in the folder: a temporary file left behind shows up here.
  std::set<std::string> names() const {
    std::set<std::string> found;
    // Entries are listed by their own names, so a link counts as itself even when its target does
    // not exist.
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      found.insert(entry.path().filename().string());
    }
    return found;
  }

  std::filesystem::path folder_;
};

// The descriptors open in this process: one left open by a failed call shows up here.
std::set<int> open_descriptors() {
  std::set<int> found;
  // fcntl with F_GETFD fails for a number that is not an open descriptor and changes nothing for
  // one that is. Descriptors from 1024 upwards are not looked at.
  for (int descriptor = 0; descriptor < 1024; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1) found.insert(descriptor);
  }
  return found;
}

// The whole replacement as the run makes it; the name of the call that failed, or
// empty when all succeeded.
std::string replace(OutputFile& output, const std::string& path,
                    const std::vector<std::string>& pieces) {
  // A failed step returns at once and commit is not tried. The output belongs to the caller and is
  // still alive then, so the caller's checks see what the failing call itself cleaned up, not what
  // the destructor does later.
  if (!output.open(path.c_str())) return "open";
  for (const std::string& piece : pieces) {
    if (!output.write(piece.data(), piece.size())) return "write";
  }
  return output.commit() ? "" : "commit";
}

// ------------------------------------------------------------ faults ---

// The hook fails the call numbered `failing_call` of `failing_operation`, counting
// from 1, and counts how many such calls were made.
Operation failing_operation;
int failing_call;
// This has to go back to 0 before the hook is set again, or the count would go on from the last
// run.
int calls_made;

// True makes the call fail. Only the one chosen call does: with failing_call 2 the first call
// passes, the second fails and a third passes again. Calls of other operations pass and are not
// counted.
bool fail_the_chosen_call(Operation operation) {
  if (operation != failing_operation) return false;
  return ++calls_made == failing_call;
}

struct FaultCase {
  Operation operation;
  const char* name;
  // The step that replace() must name when this operation fails. Sync, close and rename faults
  // must all come out of commit().
  const char* failing_step;
};

constexpr FaultCase kOutputFaults[] = {
    {Operation::kOpen, "open", "open"},       {Operation::kWrite, "write", "write"},
    {Operation::kSync, "sync", "commit"},     {Operation::kClose, "close", "commit"},
    {Operation::kRename, "rename", "commit"},
};

// For every call of every kind the replacement makes, that call failing changes
// nothing: with an earlier output.txt and without one.
TEST_F(FilesTest, EveryFailingCallLeavesTheEarlierFileAndNoTemporary) {
  for (const bool earlier_exists : {true, false}) {
    for (const FaultCase& fault : kOutputFaults) {
      // The loop has no fixed end, because the number of calls is not known here. If the
      // replacement makes two calls of a kind, rounds 1 and 2 fail one each, and round 3 meets no
      // fault and breaks out.
      for (int call = 1;; ++call) {
        // The last round of the previous fault succeeded and left the new text behind, so each
        // round starts by clearing it. Removing a file that is not there is no error.
        std::filesystem::remove(at("output.txt"));
        if (earlier_exists) put("output.txt", kEarlier);
        // Both snapshots are taken before the output exists, so that a file or descriptor it
        // leaves behind shows up as a difference.
        const std::set<std::string> before = names();
        const std::set<int> descriptors_before = open_descriptors();
        failing_operation = fault.operation;
        failing_call = call;
        calls_made = 0;
        set_fault_hook(fail_the_chosen_call);
        OutputFile output;
        const std::string failed_step = replace(output, at("output.txt"), kPieces);
        // The hook goes before the checks and before the output's destructor, so neither meets an
        // injected fault.
        set_fault_hook(nullptr);
        const std::string where = std::string(fault.name) + " call " + std::to_string(call) +
                                  (earlier_exists ? " over an earlier file" : " of a new file");
        // Less-than and not unequal: after the fault, cleaning up may make more calls of the same
        // kind and carry the count past the chosen number.
        if (calls_made < call) {
          // The replacement made fewer such calls: no fault, and the new text is in place.
          EXPECT_EQ(failed_step, "") << where << ": " << output.error();
          EXPECT_EQ(content("output.txt"), joined(kPieces)) << where;
          // If the very first round meets no fault, the operation never reached the hook and the
          // table row would have tested nothing.
          EXPECT_GT(call, 1) << where << ": the replacement never made this call";
          break;
        }
        EXPECT_EQ(failed_step, fault.failing_step) << where;
        // The hook only answers yes or no; the file layer has to supply the reason, which is the
        // system's text for EIO.
        EXPECT_EQ(output.error(), "Input/output error") << where;
        // Without an earlier file the set is empty, so this also shows that no output.txt was
        // made. The output is still alive here, so the failed call must have removed its temporary
        // by itself.
        EXPECT_EQ(names(), before) << where;
        EXPECT_EQ(open_descriptors(), descriptors_before) << where;
        if (earlier_exists) {
          EXPECT_EQ(content("output.txt"), kEarlier) << where;
        }
      }
    }
  }
}

// One failed write must spoil the whole output: if commit() went through afterwards, a text with a
// gap would replace the earlier file.
TEST_F(FilesTest, AWriteAfterAFailedOneFailsAndKeepsTheReason) {
  put("output.txt", kEarlier);
  failing_operation = Operation::kWrite;
  failing_call = 1;
  calls_made = 0;
  set_fault_hook(fail_the_chosen_call);
  OutputFile output;
  ASSERT_TRUE(output.open(at("output.txt").c_str()));
  EXPECT_FALSE(output.write("a", 1));
  // The hook would let this one pass, since only call 1 is chosen. The refusal has to come from
  // the output remembering its failure.
  EXPECT_FALSE(output.write("b", 1));
  EXPECT_FALSE(output.commit());
  EXPECT_EQ(output.error(), "Input/output error");
  EXPECT_EQ(content("output.txt"), kEarlier);
  EXPECT_EQ(names(), std::set<std::string>{"output.txt"});
}

TEST_F(FilesTest, AnInputFaultIsReportedAsAnInputOutputError) {
  put("input.txt", "Schiffe und Boote\n");
  for (const Operation operation : {Operation::kOpen, Operation::kRead}) {
    failing_operation = operation;
    failing_call = 1;
    calls_made = 0;
    set_fault_hook(fail_the_chosen_call);
    InputFile input;
    char buffer[64];
    // An open that fails skips the read. For the read, 0 would mean the end of the file and counts
    // as success, so only a negative result is a failure.
    const bool read = input.open(at("input.txt").c_str()) && input.read(buffer, sizeof buffer) >= 0;
    set_fault_hook(nullptr);
    EXPECT_FALSE(read) << (operation == Operation::kOpen ? "open" : "read");
    EXPECT_EQ(input.error(), "Input/output error");
  }
}

// ------------------------------------------------------ the system's own ---

// A file-size limit makes the write fail instead of ending the process. It is set
// in a child, so that the limit and the ignored signal end with it.
TEST_F(FilesTest, AFileSizeLimitFailsTheWriteAndKillsNothing) {
  put("output.txt", kEarlier);
  // The child's assertions would not reach the parent's test result, so it sends its error text
  // through this pipe and its verdict as the exit status.
  int reason_pipe[2];
  ASSERT_EQ(pipe(reason_pipe), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default the system ends a process that writes past the limit, with SIGXFSZ. With the
    // signal ignored, the write call fails with EFBIG instead.
    ignore_file_size_signal();
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    // 10000 bytes against a limit of 4096: the start of the text may still be written, but the
    // whole cannot be.
    const std::string text(10000, 'x');
    OutputFile output;
    const bool written = output.open(at("output.txt").c_str()) &&
                         output.write(text.data(), text.size()) && output.commit();
    const std::string reason = output.error();
    (void)!::write(reason_pipe[1], reason.data(), reason.size());
    // _exit runs no destructors and none of the test framework's exit handlers. A temporary file
    // must therefore be gone through the failed call alone, which the parent checks by the names
    // in the folder. Status 0 means that the write failed as it should.
    _exit(written ? 1 : 0);
  }
  // While the parent holds its own copy of the writing end, the read loop below would never see
  // the end of the data.
  close(reason_pipe[1]);
  std::string reason;
  char buffer[256];
  // The loop ends when the child exits and its end of the pipe closes, so the wait below is short.
  for (ssize_t count; (count = ::read(reason_pipe[0], buffer, sizeof buffer)) > 0;) {
    reason.append(buffer, static_cast<std::size_t>(count));
  }
  close(reason_pipe[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write past the limit succeeded";
  EXPECT_EQ(reason, "File too large");
  EXPECT_EQ(content("output.txt"), kEarlier);
  EXPECT_EQ(names(), std::set<std::string>{"output.txt"});
}

// A rename onto the link's own name would put a plain file in the link's place and leave the
// target with its earlier text. The path has to be resolved first.
TEST_F(FilesTest, ALinkStaysAndItsTargetIsReplaced) {
  struct LinkCase {
    const char* what;
    // Null stands for the absolute path of real.txt, which is known only once the folder has been
    // made. A relative text counts from the folder of the link, not from the working directory.
    const char* link_text;
    bool target_exists;
  };
  const LinkCase cases[] = {
      {"a relative link to a file", "real.txt", true},
      {"a link to a file not made yet", "real.txt", false},
      {"an absolute link to a file", nullptr, true},
  };
  for (const LinkCase& row : cases) {
    // This removes the link itself and not the file it points to, so both need removing.
    std::filesystem::remove(at("output.txt"));
    std::filesystem::remove(at("real.txt"));
    if (row.target_exists) put("real.txt", kEarlier);
    const std::string link_text = row.link_text != nullptr ? row.link_text : at("real.txt");
    ASSERT_EQ(symlink(link_text.c_str(), at("output.txt").c_str()), 0);
    OutputFile output;
    EXPECT_EQ(replace(output, at("output.txt"), kPieces), "") << row.what << ": " << output.error();
    EXPECT_TRUE(std::filesystem::is_symlink(at("output.txt"))) << row.what;
    EXPECT_EQ(std::filesystem::read_symlink(at("output.txt")).string(), link_text) << row.what;
    EXPECT_EQ(content("real.txt"), joined(kPieces)) << row.what;
    EXPECT_EQ(names(), (std::set<std::string>{"output.txt", "real.txt"})) << row.what;
  }
}

TEST_F(FilesTest, AFullDeviceIsWrittenInPlaceAndFailsTheWrite) {
  ASSERT_EQ(symlink("/dev/full", at("output.txt").c_str()), 0);
  for (const std::string& path : {std::string("/dev/full"), at("output.txt")}) {
    OutputFile output;
    // The step must be "write" and not "commit": the device reports the lack of space while the
    // data is handed over. No rename can be involved, since a device must not be swapped for a
    // plain file.
    EXPECT_EQ(replace(output, path, kPieces), "write") << path;
    EXPECT_EQ(output.error(), "No space left on device") << path;
  }
  struct stat device;
  ASSERT_EQ(stat("/dev/full", &device), 0);
  // Still a character device: a run with enough rights could have put a regular file in its place.
  EXPECT_TRUE(S_ISCHR(device.st_mode));
  EXPECT_EQ(names(), std::set<std::string>{"output.txt"});
}

TEST_F(FilesTest, AFullStandardOutputFailsTheWrite) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  // This copy keeps the real standard output reachable while descriptor 1 points to the full
  // device.
  const int saved = dup(STDOUT_FILENO);
  dup2(full, STDOUT_FILENO);
  OutputFile output;
  output.use_standard_output();
  const bool written = output.write(kEarlier, sizeof kEarlier - 1);
  const bool committed = output.commit();
  // Standard output is put back before the first expectation, so that the framework's own messages
  // do not go to the full device.
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(full);
  EXPECT_FALSE(written);
  EXPECT_FALSE(committed);
  EXPECT_EQ(output.error(), "No space left on device");
}

TEST_F(FilesTest, AFifoIsWrittenInPlace) {
  ASSERT_EQ(mkfifo(at("output.txt").c_str(), 0600), 0);
  // A reader already there, so that opening the FIFO for writing does not wait.
  const int reader = ::open(at("output.txt").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  OutputFile output;
  EXPECT_EQ(replace(output, at("output.txt"), kPieces), "") << output.error();
  // One byte more than expected, so that surplus output would show as a longer text instead of
  // being cut off unseen.
  std::string received(joined(kPieces).size() + 1, '\0');
  // The text is far smaller than a pipe's buffer, so the writer finished without waiting and one
  // read fetches it all.
  const ssize_t count = ::read(reader, received.data(), received.size());
  close(reader);
  ASSERT_GE(count, 0);
  received.resize(static_cast<std::size_t>(count));
  EXPECT_EQ(received, joined(kPieces));
  struct stat fifo;
  // lstat looks at the name itself: a replacement by rename would have left a regular file here.
  ASSERT_EQ(lstat(at("output.txt").c_str(), &fifo), 0);
  EXPECT_TRUE(S_ISFIFO(fifo.st_mode));
}

// ------------------------------------------------------------ permissions ---

TEST_F(FilesTest, TheReplacementKeepsThePermissionBits) {
  // The umask is fixed so that the rows mean the same everywhere. Under 022 a newly made file
  // cannot get 0666 from its creation, only 0644, so that row passes only if the bits are set
  // explicitly.
  const mode_t saved_umask = umask(022);
  for (const mode_t bits : {0640, 0604, 0666, 0755, 0600}) {
    put("output.txt", kEarlier);
    ASSERT_EQ(chmod(at("output.txt").c_str(), bits), 0);
    OutputFile output;
    EXPECT_EQ(replace(output, at("output.txt"), kPieces), "") << output.error();
    struct stat replaced;
    ASSERT_EQ(stat(at("output.txt").c_str(), &replaced), 0);
    EXPECT_EQ(replaced.st_mode & 0777, bits) << std::oct << bits;
  }
  umask(saved_umask);
}

TEST_F(FilesTest, ANewFileFollowsTheUmask) {
  for (const mode_t mask : {022, 027, 077, 002}) {
    std::filesystem::remove(at("output.txt"));
    const mode_t saved_umask = umask(mask);
    OutputFile output;
    const std::string failed_step = replace(output, at("output.txt"), kPieces);
    // The umask belongs to the whole process, so it is put back before any check can end the test.
    umask(saved_umask);
    EXPECT_EQ(failed_step, "") << output.error();
    struct stat created;
    ASSERT_EQ(stat(at("output.txt").c_str(), &created), 0);
    // For example, mask 027 leaves 0640 of 0666, and mask 077 leaves 0600.
    EXPECT_EQ(created.st_mode & 0777, 0666 & ~mask) << "umask " << std::oct << mask;
  }
}

// Writing could never change a file without write permission; replacing must not either.
TEST_F(FilesTest, AFileWithoutWritePermissionIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may write every file";
  put("output.txt", kEarlier);
  ASSERT_EQ(chmod(at("output.txt").c_str(), 0444), 0);
  OutputFile output;
  // A rename needs write permission on the folder only and would succeed here, so the refusal has
  // to come from a check of the file itself, before any data is taken.
  EXPECT_EQ(replace(output, at("output.txt"), kPieces), "open");
  EXPECT_EQ(output.error(), "Permission denied");
  EXPECT_EQ(content("output.txt"), kEarlier);
  EXPECT_EQ(names(), std::set<std::string>{"output.txt"});
}

// The owner and group stay where the process may give them, as the superuser may (the
// rows of another user's file need the superuser and are passed over otherwise);
// set-user-ID, set-group-ID and sticky bits are not carried to the new content.
TEST_F(FilesTest, TheReplacementKeepsOwnerAndGroupButNoSpecialBits) {
  const bool superuser = geteuid() == 0;
  constexpr uid_t kOtherUser = 65534;
  constexpr gid_t kOtherGroup = 65534;
  const struct {
    const char* what;
    bool other_owner;
    mode_t bits;
    mode_t kept;
  } cases[] = {
      {"another user's file", true, 0640, 0640},
      {"a set-user-ID program", false, 04755, 0755},
      {"set-group-ID and sticky", false, 03775, 0775},
      {"another user's set-user-ID program", true, 04750, 0750},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    if (row.other_owner && !superuser) continue;
    put("output.txt", kEarlier);
    if (row.other_owner) {
      // The owner is changed before the bits are set, because chown may clear set-user-ID and
      // set-group-ID.
      ASSERT_EQ(chown(at("output.txt").c_str(), kOtherUser, kOtherGroup), 0);
    }
    ASSERT_EQ(chmod(at("output.txt").c_str(), row.bits), 0);
    struct stat earlier;
    ASSERT_EQ(stat(at("output.txt").c_str(), &earlier), 0);
    OutputFile output;
    EXPECT_EQ(replace(output, at("output.txt"), kPieces), "") << output.error();
    struct stat replaced;
    ASSERT_EQ(stat(at("output.txt").c_str(), &replaced), 0);
    // The earlier file still exists while its replacement is being made, so the two cannot share
    // an inode number. An equal number would mean that the file was overwritten in place.
    EXPECT_NE(replaced.st_ino, earlier.st_ino) << "the file was not replaced";
    EXPECT_EQ(replaced.st_uid, earlier.st_uid);
    EXPECT_EQ(replaced.st_gid, earlier.st_gid);
    // The mask 07777 takes in the three special bits as well: 04755 must come back as 0755, and
    // 03775 as 0775.
    EXPECT_EQ(replaced.st_mode & 07777, row.kept) << std::oct << (replaced.st_mode & 07777);
    EXPECT_EQ(content("output.txt"), joined(kPieces));
  }
}

// In a sticky folder that everyone may write, a link that neither the user nor the
// folder's owner made is not followed, as the kernel follows none: anyone could have
// planted it there to have another user's run replace a file of the planter's choice.
TEST_F(FilesTest, ALinkPlantedInASharedFolderIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "planting a link as another user needs the superuser";
  constexpr uid_t kOtherUser = 65534;
  constexpr uid_t kThirdUser = 65533;
  // The user is the superuser, number 0, in every row. A link is refused only if the folder is
  // sticky, others may write to it, and the link's owner is neither 0 nor the folder's owner. The
  // last two rows each take away one of the folder's conditions, and the link is followed again.
  const struct {
    const char* what;
    mode_t folder_bits;
    uid_t folder_owner;
    uid_t link_owner;
    bool followed;
  } cases[] = {
      {"another user's link in a shared sticky folder", 01777, 0, kOtherUser, false},
      {"a link of the folder's owner", 01777, kOtherUser, kOtherUser, true},
      {"a link of neither in another user's sticky folder", 01777, kOtherUser, kThirdUser, false},
      {"the user's own link", 01777, kOtherUser, 0, true},
      {"a folder without the sticky bit", 0777, 0, kOtherUser, true},
      {"a sticky folder others may not write", 01775, 0, kOtherUser, true},
  };
  put("target.txt", kEarlier);
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    const std::string shared = at("shared");
    std::filesystem::remove_all(shared);
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chown(shared.c_str(), row.folder_owner, row.folder_owner), 0);
    // The bits are set apart from mkdir because the umask would take some of them away there.
    ASSERT_EQ(chmod(shared.c_str(), row.folder_bits), 0);
    const std::string link = shared + "/output.txt";
    ASSERT_EQ(symlink(at("target.txt").c_str(), link.c_str()), 0);
    // lchown changes the link itself; chown would follow it and change the owner of target.txt.
    ASSERT_EQ(lchown(link.c_str(), row.link_owner, row.link_owner), 0);
    // A row whose link was followed has put the new text here, so the earlier one is restored for
    // each row.
    put("target.txt", kEarlier);
    OutputFile output;
    const std::string failed_step = replace(output, link, kPieces);
    if (row.followed) {
      EXPECT_EQ(failed_step, "") << output.error();
      EXPECT_EQ(content("target.txt"), joined(kPieces));
    } else {
      EXPECT_EQ(failed_step, "open");
      EXPECT_EQ(output.error(), "Permission denied");
      EXPECT_EQ(content("target.txt"), kEarlier);
    }
    // Followed or refused, the link itself must survive.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
  }
}

// ------------------------------------------------------- temporary names ---

// The temporary name does not grow with the name of the output: any name the folder
// allows can be replaced.
TEST_F(FilesTest, TheLongestNameAFolderAllowsIsReplaced) {
  // 255 bytes is the usual limit for one name on Linux file systems, so adding even one character
  // to such a name would make the temporary file impossible to create.
  for (const std::size_t length : {std::size_t{238}, std::size_t{255}}) {
    const std::string name(length, 'n');
    put(name.c_str(), kEarlier);
    OutputFile output;
    EXPECT_EQ(replace(output, at(name.c_str()), kPieces), "") << length << ": " << output.error();
    EXPECT_EQ(content(name.c_str()), joined(kPieces));
    EXPECT_EQ(names(), std::set<std::string>{name});
    std::filesystem::remove(at(name.c_str()));
  }
}

// Names that could be known before the run (the process id and a counter) were
// planted by another user as links; none of them may stop the run or be written.
TEST_F(FilesTest, PlantedNamesDoNotStopTheReplacement) {
  put("output.txt", kEarlier);
  put("elsewhere.txt", "not to be written\n");
  std::set<std::string> planted;
  for (int counter = 0; counter < 1000; ++counter) {
    const std::string name =
        ".output.txt.scribora-" + std::to_string(getpid()) + "-" + std::to_string(counter);
    // All planted links lead to one file, so a write through any of them would change
    // elsewhere.txt, which is checked at the end.
    ASSERT_EQ(symlink(at("elsewhere.txt").c_str(), at(name.c_str()).c_str()), 0);
    planted.insert(name);
  }
  OutputFile output;
  // The steps are called one by one and not through replace(), so that the folder can be looked at
  // while the temporary file exists.
  ASSERT_TRUE(output.open(at("output.txt").c_str())) << output.error();
  std::set<std::string> temporaries;
  for (const std::string& name : names()) {
    if (name != "output.txt" && name != "elsewhere.txt" && planted.count(name) == 0)
      temporaries.insert(name);
  }
  ASSERT_EQ(temporaries.size(), 1u);
  // A fixed bound on the name, whatever the length of the output's own name.
  EXPECT_LE(temporaries.begin()->size(), 32u) << *temporaries.begin();
  ASSERT_TRUE(output.write(kPieces[0].data(), kPieces[0].size()));
  ASSERT_TRUE(output.commit()) << output.error();
  EXPECT_EQ(content("output.txt"), kPieces[0]);
  EXPECT_EQ(content("elsewhere.txt"), "not to be written\n");
}

// ---------------------------------------------------------- two at once ---

TEST_F(FilesTest, TwoOutputsAtOnceShareNoTemporaryAndTheLastCommitWinsWhole) {
  // The lengths differ so that both orders test something: when the 15000 bytes come last, a tail
  // of the 20000 written before them would show if the file were overwritten instead of replaced.
  const std::string first(20000, 'a');
  const std::string second(15000, 'b');
  for (const bool first_commits_last : {true, false}) {
    put("output.txt", kEarlier);
    OutputFile one;
    OutputFile other;
    ASSERT_TRUE(one.open(at("output.txt").c_str())) << one.error();
    ASSERT_TRUE(other.open(at("output.txt").c_str())) << other.error();
    // Both outputs are open on the same path, so a shared temporary name would give only two names
    // here.
    EXPECT_EQ(names().size(), 3u) << "the two temporaries and output.txt";
    ASSERT_TRUE(one.write(first.data(), first.size()));
    ASSERT_TRUE(other.write(second.data(), second.size()));
    OutputFile& committed_first = first_commits_last ? other : one;
    OutputFile& committed_last = first_commits_last ? one : other;
    ASSERT_TRUE(committed_first.commit()) << committed_first.error();
    // The first commit must show its own text whole, although the other output is still open with
    // its data written.
    EXPECT_EQ(content("output.txt"), first_commits_last ? second : first);
    ASSERT_TRUE(committed_last.commit()) << committed_last.error();
    EXPECT_EQ(content("output.txt"), first_commits_last ? first : second);
    EXPECT_EQ(names(), std::set<std::string>{"output.txt"});
  }
}

TEST_F(FilesTest, AnAbandonedOutputLeavesNothing) {
  put("output.txt", kEarlier);
  {
    // This output ends with its block, without commit() or abandon(), so its destructor has to
    // clean up.
    OutputFile dropped;
    ASSERT_TRUE(dropped.open(at("output.txt").c_str()));
    ASSERT_TRUE(dropped.write(kPieces[0].data(), kPieces[0].size()));
  }
  OutputFile abandoned;
  ASSERT_TRUE(abandoned.open(at("output.txt").c_str()));
  ASSERT_TRUE(abandoned.write(kPieces[0].data(), kPieces[0].size()));
  // The object lives on past the checks below, so this call and not the destructor must have
  // removed the temporary file.
  abandoned.abandon();
  EXPECT_EQ(content("output.txt"), kEarlier);
  EXPECT_EQ(names(), std::set<std::string>{"output.txt"});
}

// ------------------------------------------------------------------ input ---

TEST_F(FilesTest, AMissingInputFileIsReported) {
  InputFile input;
  EXPECT_FALSE(input.open(at("input.txt").c_str()));
  EXPECT_EQ(input.error(), "No such file or directory");
}

TEST_F(FilesTest, ReadingInBlocksReturnsEveryByte) {
  constexpr std::size_t kBlock = 4096;
  // An empty file, a single byte, exactly one block, and 12305 bytes, which end in a part block of
  // 17.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kBlock, 3 * kBlock + 17}) {
    std::string text(size, '\0');
    // The first term alone repeats every 256 bytes and would make all blocks alike. The second
    // shifts it: byte 0 is 0 but byte 4096 is 16, so a block lost, repeated or swapped is noticed.
    for (std::size_t i = 0; i < size; ++i)
      text[i] = static_cast<char>(i * 7 + i / 251);
    put("input.txt", text);
    InputFile input;
    ASSERT_TRUE(input.open(at("input.txt").c_str())) << input.error();
    std::string read;
    char block[kBlock];
    // Declared outside the loop because its last value is checked: 0 is the end of the file, a
    // negative one a failed read.
    long long count;
    while ((count = input.read(block, sizeof block)) > 0) {
      read.append(block, static_cast<std::size_t>(count));
    }
    EXPECT_EQ(count, 0) << input.error();
    EXPECT_EQ(read, text) << size << " bytes";
  }
}

}  // namespace
}  // namespace scribora::files
