// What the writer's tests share: temporary folders someone else may reach,
// the kinds of target a save meets, the save run in a child process (as
// another user, under a file size limit, ended if it blocks), and what is on
// the disk before and after.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "atomic_file_writer.h"

namespace tonarik::writer_test {

namespace fs = std::filesystem;

// Someone other than the administrator, with a group of the same number.
inline constexpr uid_t Nobody = 65534;
// Room left on the full disk: less than the new content.
inline constexpr rlim_t RoomOnFullDisk = 64;

inline std::string Repeated(std::string_view piece, int copies) {
  std::string out;
  for (int i = 0; i < copies; ++i) out += piece;
  return out;
}

inline const std::string NewContent = Repeated(
    "1\x81\x40\x81\x40*\x81\x7e"
    "2\r\n",
    100);
inline const std::string NotARegularFile = "通常のファイルではありません";

enum class Setup {
  NewFile,
  PlainFile,
  ReadOnlyFile,
  MissingFolder,
  NameOfAFolder,
  Fifo,
  FifoWithReader,
  Device,
  Socket,
  HardLinks,
  SymbolicLink,
  OwnedByNobody,       // the administrator saves someone's file
  OthersWritableFile,  // someone saves the administrator's file that anyone may write
  LockedFolder,        // someone's own file in the administrator's folder
  LockedFolderNewFile,
};
enum class Who { Me, Nobody };
enum class After { OldContent, NewContent, NoFile, SameSpecialFile };
enum class Inode { Kept, Any };

struct WriterCase {
  const char* name;
  Setup setup;
  Who who;
  bool fullDisk;
  std::string_view reason;  // empty when saved; otherwise part of what the user is told
  After after;
  Inode inode;
  int oldCopies = 1;  // of "old code\r\n"
};

inline void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

inline bool IsRoot() { return ::geteuid() == 0; }

inline std::string ContentOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

inline void WriteContent(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every name under `folder`, links not followed: a left-over temporary file
// or safe copy shows up here.
inline std::set<std::string> NamesUnder(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.insert(fs::relative(entry.path(), folder).string());
  return names;
}

struct Metadata {
  mode_t mode;
  uid_t uid;
  gid_t gid;
  nlink_t links;
  ino_t inode;
};

inline std::optional<Metadata> MetadataOf(const fs::path& path, bool followLinks) {
  struct stat status {};
  if ((followLinks ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0) return std::nullopt;
  return Metadata{status.st_mode, status.st_uid, status.st_gid, status.st_nlink, status.st_ino};
}

// The save in a child process; nothing, or the reason the user is told. A
// save that blocks is ended by the alarm and fails the row.
inline std::optional<std::string> SaveInChild(const fs::path& path, const WriterCase& row,
                                              const fs::path& temporaryFolder, bool& blocked) {
  int channel[2];
  if (::pipe(channel) != 0) throw std::runtime_error("pipe");
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    ::alarm(20);
    ::setenv("TMPDIR", temporaryFolder.c_str(), 1);
    if (row.who == Who::Nobody && (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
      ::_exit(3);
    if (row.fullDisk) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{RoomOnFullDisk, RoomOnFullDisk};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(4);
    }
    const auto written = ReplaceWholeFile(path, NewContent);
    const std::string message = written ? "0" : "1" + written.error();
    if (::write(channel[1], message.data(), message.size()) != static_cast<ssize_t>(message.size())) ::_exit(5);
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string message;
  char buffer[512];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    message.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  blocked = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || message.empty())
    return "child ended with status " + std::to_string(status);
  if (message[0] == '0') return std::nullopt;
  return message.substr(1);
}

class TemporaryFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tonarik-writer-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_base = pattern;
    // Someone else must reach the files; the temporary folder is theirs too.
    fs::permissions(m_base, fs::perms(0755));
    fs::create_directory(m_base / "files");
    fs::create_directory(m_base / "tmp");
    fs::permissions(m_base / "tmp", fs::perms(0777));
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(m_base / "files", fs::perms(0755), ignored);
    fs::remove_all(m_base, ignored);
  }

  fs::path m_base;
};

}  // namespace tonarik::writer_test
