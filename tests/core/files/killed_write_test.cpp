// The writer when the write cannot finish: killed half way (what is left,
// and the old content found again and put back), names at the system's
// length limit, a small full disk.
#include <grp.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "atomic_file_writer.h"

namespace tonarik {
namespace {

namespace fs = std::filesystem;

// Someone other than the administrator, with a group of the same number.
constexpr uid_t Nobody = 65534;

const std::string OldContent = "old code\r\n";

std::string ContentOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

void WriteContent(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

class KilledWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tonarik-killed-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_base = pattern;
    fs::create_directory(m_base / "files");
    fs::create_directory(m_base / "tmp");
  }
  void TearDown() override {
    std::error_code ignored;
    ::umount2((m_base / "files").c_str(), MNT_DETACH);
    fs::remove_all(m_base, ignored);
  }
  fs::path folder() const { return m_base / "files"; }

  // `work` in a child process, as `who` (the test's own user unless
  // given), with the test's temporary folder; what it wrote to `out`.
  template <typename Work>
  std::string InChild(Work work, uid_t who = ::geteuid()) const {
    int channel[2];
    if (::pipe(channel) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(channel[0]);
      ::setenv("TMPDIR", (m_base / "tmp").c_str(), 1);
      if (who != ::geteuid() && (::setgroups(0, nullptr) != 0 || ::setgid(who) != 0 || ::setuid(who) != 0)) ::_exit(3);
      const std::string out = work();
      if (::write(channel[1], out.data(), out.size()) != static_cast<ssize_t>(out.size())) ::_exit(4);
      ::_exit(0);
    }
    ::close(channel[1]);
    std::string out;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
      out.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return out;
  }

  // A write of `path` in a child process that writes part of its content
  // and is then killed.
  void KillHalfWay(const fs::path& path, uid_t who = ::geteuid()) const {
    const pid_t child = ::fork();
    if (child == 0) {
      ::setenv("TMPDIR", (m_base / "tmp").c_str(), 1);
      if (who != ::geteuid() && (::setgroups(0, nullptr) != 0 || ::setgid(who) != 0 || ::setuid(who) != 0)) ::_exit(3);
      (void)ReplaceWholeFileWith(path, [](int fd) -> Expected<Done, std::string> {
        (void)WriteAll(fd, "new, but only hal");
        ::raise(SIGKILL);
        return Done{};
      });
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  }

  fs::path m_base;
};

// A replace by rename leaves nothing, not even a name for its unnamed file;
// a new file is not made at all.
TEST_F(KilledWrite, AReplaceLeavesTheOldFileAndNothingElse) {
  const fs::path path = folder() / "code.txt";
  WriteContent(path, OldContent);
  KillHalfWay(path);
  EXPECT_EQ(NamesIn(folder()), std::set<std::string>{"code.txt"});
  EXPECT_EQ(ContentOf(path), OldContent);
  EXPECT_TRUE(LeftOldContents(path).empty());

  KillHalfWay(folder() / "new.txt");
  EXPECT_EQ(NamesIn(folder()), std::set<std::string>{"code.txt"});
  EXPECT_TRUE(NamesIn(m_base / "tmp").empty());
}

// A file with two names is written in place: a kill leaves both partial and
// the old content in its safe copy, which the next open or write finds and
// can put back.
TEST_F(KilledWrite, AWriteInPlaceLeavesItsOldContentToBePutBack) {
  const fs::path path = folder() / "code.txt";
  WriteContent(path, OldContent);
  fs::create_hard_link(path, folder() / "other name.txt");
  KillHalfWay(path);
  ASSERT_NE(ContentOf(path), OldContent);
  const auto left = LeftOldContents(path);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(ContentOf(left[0]), OldContent);
  EXPECT_EQ(LeftOldContents(folder() / "other name.txt").size(), 0u) << "only the name that was written";

  ASSERT_TRUE(RestoreLeftOldContent(path, left[0]));
  EXPECT_EQ(ContentOf(path), OldContent);
  EXPECT_EQ(ContentOf(folder() / "other name.txt"), OldContent) << "no longer the same file";
  EXPECT_TRUE(LeftOldContents(path).empty());
  EXPECT_EQ(NamesIn(folder()), (std::set<std::string>{"code.txt", "other name.txt"}));
}

// Someone's own file in a folder only the administrator may write: the
// safe copy goes to the temporary folder, named after the file's inode, and
// the next open or write of the file by its owner finds it there.
TEST_F(KilledWrite, AWriteInPlaceInAFolderOfAnothersLeavesItsCopyInTheTemporaryFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the administrator";
  fs::permissions(m_base, fs::perms(0755));
  fs::permissions(m_base / "tmp", fs::perms(0777));
  const fs::path path = folder() / "code.txt";
  WriteContent(path, OldContent);
  ASSERT_EQ(::chown(path.c_str(), Nobody, Nobody), 0);
  KillHalfWay(path, Nobody);
  ASSERT_NE(ContentOf(path), OldContent);
  EXPECT_EQ(NamesIn(folder()), std::set<std::string>{"code.txt"});
  const std::string left = InChild(
      [&] {
        const auto copies = LeftOldContents(path);
        return copies.size() == 1 ? copies[0].string() : std::to_string(copies.size()) + " copies";
      },
      Nobody);
  EXPECT_EQ(fs::path(left).parent_path(), m_base / "tmp") << left;
  EXPECT_EQ(ContentOf(left), OldContent);
  EXPECT_EQ(InChild([&] { return RestoreLeftOldContent(path, left) ? "put back" : "failed"; }, Nobody), "put back");
  EXPECT_EQ(ContentOf(path), OldContent);
  EXPECT_TRUE(NamesIn(m_base / "tmp").empty());
}

// Where a temporary file had a name (a file system without unnamed files),
// the next write of the same target removes what a killed one left, but
// neither one a running write holds nor another target's.
TEST_F(KilledWrite, TheNextWriteRemovesLeftTemporariesOfItsTarget) {
  const fs::path path = folder() / "code.txt";
  WriteContent(path, OldContent);
  for (const char* name :
       {".code.txt.Ab12Cd", ".code.txt.Zz99Yy", ".tune.txt.Ab12Cd", ".code.txt.old.Ab12Cd", ".code.txt.Ab12C"})
    WriteContent(folder() / name, "left");
  const int running = ::open((folder() / ".code.txt.Zz99Yy").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(running, LOCK_EX), 0);
  ASSERT_TRUE(ReplaceWholeFile(path, "new"));
  ::close(running);
  EXPECT_EQ(NamesIn(folder()), (std::set<std::string>{"code.txt", ".code.txt.Zz99Yy", ".tune.txt.Ab12Cd",
                                                      ".code.txt.old.Ab12Cd", ".code.txt.Ab12C"}));
}

// Every legal name can be saved, replaced and written in place, however
// little room it leaves for the temporary file's name.
TEST_F(KilledWrite, NamesUpToTheLimitAreSaved) {
  const std::string Kana = "あ";  // three bytes
  const std::string names[] = {std::string(247, 'a') + ".txt", std::string(244, 'b') + ".txt",
                               std::string(251, 'c') + ".txt", [&] {
                                 std::string name;
                                 while (name.size() + Kana.size() <= 251) name += Kana;
                                 return name + ".txt";
                               }()};
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size());
    const fs::path path = folder() / name;
    const auto saved = ReplaceWholeFile(path, "first");
    ASSERT_TRUE(saved) << saved.error();
    ASSERT_TRUE(ReplaceWholeFile(path, "second"));
    fs::create_hard_link(path, folder() / "link");
    const auto inPlace = ReplaceWholeFile(path, "third");
    ASSERT_TRUE(inPlace) << inPlace.error();
    EXPECT_EQ(ContentOf(folder() / "link"), "third");
    fs::remove(folder() / "link");
    EXPECT_EQ(NamesIn(folder()), std::set<std::string>{name});
    fs::remove(path);
  }
}

// A small file system that fills up: the old content stays, nothing is left.
TEST_F(KilledWrite, ASmallDiskThatFillsUp) {
  if (::mount("tonarik-test", folder().c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "may not mount a tmpfs here: " << std::strerror(errno);
  const fs::path path = folder() / "code.txt";
  WriteContent(path, OldContent);
  const auto written = ReplaceWholeFile(path, std::string(256 * 1024, '1'));
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().find("空き"), std::string::npos) << written.error();
  EXPECT_EQ(ContentOf(path), OldContent);
  EXPECT_EQ(NamesIn(folder()), std::set<std::string>{"code.txt"});
}

}  // namespace
}  // namespace tonarik
