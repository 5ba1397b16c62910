// The writer against real files in temporary folders: every kind of target a
// save may meet, each save in a child process of its own so that it can run
// as another user, under a file size limit (a full disk) and under a guard
// that ends it if it blocks.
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

namespace tonarik {
namespace {

namespace fs = std::filesystem;

// Someone other than the administrator, with a group of the same number.
constexpr uid_t Nobody = 65534;
// Room left on the full disk: less than the new content.
constexpr rlim_t RoomOnFullDisk = 64;

std::string Repeated(std::string_view piece, int copies) {
  std::string out;
  for (int i = 0; i < copies; ++i) out += piece;
  return out;
}

const std::string NewContent = Repeated(
    "1\x81\x40\x81\x40*\x81\x7e"
    "2\r\n",
    100);
const std::string NotARegularFile = "通常のファイルではありません";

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

void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

bool IsRoot() { return ::geteuid() == 0; }

std::string ContentOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

void WriteContent(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Every name under `folder`, links not followed: a left-over temporary file
// or safe copy shows up here.
std::set<std::string> NamesUnder(const fs::path& folder) {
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

std::optional<Metadata> MetadataOf(const fs::path& path, bool followLinks) {
  struct stat status {};
  if ((followLinks ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0) return std::nullopt;
  return Metadata{status.st_mode, status.st_uid, status.st_gid, status.st_nlink, status.st_ino};
}

// The save in a child process; nothing, or the reason the user is told. A
// save that blocks is ended by the alarm and fails the row.
std::optional<std::string> SaveInChild(const fs::path& path, const WriterCase& row, const fs::path& temporaryFolder,
                                       bool& blocked) {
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

class ReplaceWholeFile : public TemporaryFolders, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(ReplaceWholeFile, TellsTheUserAndLeavesTheDisk) {
  const WriterCase& row = GetParam();
  if ((row.who == Who::Nobody || row.setup == Setup::OwnedByNobody || row.setup == Setup::Device) && !IsRoot())
    GTEST_SKIP() << "needs the administrator";

  const fs::path folder = m_base / "files";
  fs::path path = folder / "code.txt";
  fs::path content = path;  // where the content lives
  const std::string oldContent = Repeated("old code\r\n", row.oldCopies);
  int reader = -1;
  switch (row.setup) {
    case Setup::NewFile:
    case Setup::LockedFolderNewFile:
      break;
    case Setup::PlainFile:
    case Setup::LockedFolder:
      WriteContent(path, oldContent);
      break;
    case Setup::ReadOnlyFile:
      WriteContent(path, oldContent);
      fs::permissions(path, fs::perms(0444));
      break;
    case Setup::MissingFolder:
      path = content = folder / "missing" / "code.txt";
      break;
    case Setup::NameOfAFolder:
      fs::create_directory(path);
      break;
    case Setup::Fifo:
    case Setup::FifoWithReader:
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
      if (row.setup == Setup::FifoWithReader) reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
      break;
    case Setup::Device:
      if (::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
        GTEST_SKIP() << "no device nodes here: " << std::strerror(errno);
      break;
    case Setup::Socket: {
      const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(path.string().size(), sizeof address.sun_path);
      std::strcpy(address.sun_path, path.c_str());
      ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      ::close(socket);
      break;
    }
    case Setup::HardLinks:
      WriteContent(path, oldContent);
      fs::create_hard_link(path, folder / "other name.txt");
      break;
    case Setup::SymbolicLink:
      fs::create_directory(folder / "real");
      content = folder / "real" / "code.txt";
      WriteContent(content, oldContent);
      fs::create_symlink("real/code.txt", path);
      break;
    case Setup::OwnedByNobody:
      WriteContent(path, oldContent);
      ASSERT_EQ(::chown(path.c_str(), Nobody, Nobody), 0);
      fs::permissions(path, fs::perms(0640));
      break;
    case Setup::OthersWritableFile:
      WriteContent(path, oldContent);
      fs::permissions(path, fs::perms(0666));
      fs::permissions(folder, fs::perms(0777));
      break;
  }
  if (row.setup == Setup::LockedFolder) {
    ASSERT_EQ(::chown(path.c_str(), Nobody, Nobody), 0);
  }
  const auto before = MetadataOf(path, false);
  const auto contentBefore = MetadataOf(content, true);
  std::set<std::string> namesAfter = NamesUnder(folder);
  if (row.after == After::NewContent && !before) namesAfter.insert(fs::relative(path, folder).string());

  bool blocked = false;
  const auto reason = SaveInChild(path, row, m_base / "tmp", blocked);
  ASSERT_FALSE(blocked) << "the save blocked";

  if (row.reason.empty()) {
    EXPECT_EQ(reason, std::nullopt);
  } else {
    ASSERT_TRUE(reason.has_value());
    EXPECT_NE(reason->find(row.reason), std::string::npos) << *reason;
  }
  switch (row.after) {
    case After::OldContent:
      EXPECT_EQ(ContentOf(content), oldContent);
      break;
    case After::NewContent:
      EXPECT_EQ(ContentOf(content), NewContent);
      break;
    case After::NoFile:
      EXPECT_FALSE(fs::exists(fs::symlink_status(content)));
      break;
    case After::SameSpecialFile:
      break;
  }
  if (row.setup == Setup::HardLinks) {
    EXPECT_EQ(ContentOf(folder / "other name.txt"), ContentOf(path));
  }
  if (reader >= 0) {
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "the reader was sent something";
    ::close(reader);
  }

  // The name keeps its kind (a link stays a link), and the content's file
  // its owner, group, mode and number of names.
  const auto after = MetadataOf(path, false);
  if (before) {
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->mode & S_IFMT, before->mode & S_IFMT);
  }
  const auto contentAfter = MetadataOf(content, true);
  if (contentBefore && contentAfter) {
    EXPECT_EQ(contentAfter->mode, contentBefore->mode);
    EXPECT_EQ(contentAfter->uid, contentBefore->uid);
    EXPECT_EQ(contentAfter->gid, contentBefore->gid);
    EXPECT_EQ(contentAfter->links, contentBefore->links);
    if (row.inode == Inode::Kept) {
      EXPECT_EQ(contentAfter->inode, contentBefore->inode);
    }
  }
  fs::permissions(folder, fs::perms(0755));
  EXPECT_EQ(NamesUnder(folder), namesAfter) << "a left-over or missing file";
  EXPECT_EQ(NamesUnder(m_base / "tmp"), std::set<std::string>{}) << "a left-over safe copy";
}

constexpr auto Me = Who::Me;
constexpr auto Someone = Who::Nobody;
constexpr bool Full = true, Room = false;
const std::string_view Saved = "";
const std::string_view NotRegular = NotARegularFile;

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceWholeFile,
    ::testing::Values(
        WriterCase{"NewFile", Setup::NewFile, Me, Room, Saved, After::NewContent, Inode::Any},
        WriterCase{"PlainFile", Setup::PlainFile, Me, Room, Saved, After::NewContent, Inode::Any},
        WriterCase{"PlainFileDiskFull", Setup::PlainFile, Me, Full, "ファイルが大きすぎます", After::OldContent,
                   Inode::Kept},
        WriterCase{"ReadOnlyFile", Setup::ReadOnlyFile, Me, Room, "アクセスが許可されていません", After::OldContent,
                   Inode::Kept},
        WriterCase{"MissingFolder", Setup::MissingFolder, Me, Room, "ファイルまたはフォルダーがありません",
                   After::NoFile, Inode::Any},
        WriterCase{"NameOfAFolder", Setup::NameOfAFolder, Me, Room, "フォルダーです", After::SameSpecialFile,
                   Inode::Kept},
        WriterCase{"Fifo", Setup::Fifo, Me, Room, NotRegular, After::SameSpecialFile, Inode::Kept},
        WriterCase{"FifoWithReader", Setup::FifoWithReader, Me, Room, NotRegular, After::SameSpecialFile, Inode::Kept},
        WriterCase{"Device", Setup::Device, Me, Room, NotRegular, After::SameSpecialFile, Inode::Kept},
        WriterCase{"Socket", Setup::Socket, Me, Room, NotRegular, After::SameSpecialFile, Inode::Kept},
        WriterCase{"HardLinks", Setup::HardLinks, Me, Room, Saved, After::NewContent, Inode::Kept},
        WriterCase{"HardLinksDiskFull", Setup::HardLinks, Me, Full, "ファイルが大きすぎます", After::OldContent,
                   Inode::Kept},
        // The old content does not fit in the safe copy: the file is not touched.
        WriterCase{"HardLinksNoRoomForTheSafeCopy", Setup::HardLinks, Me, Full, "ファイルが大きすぎます",
                   After::OldContent, Inode::Kept, 20},
        WriterCase{"SymbolicLink", Setup::SymbolicLink, Me, Room, Saved, After::NewContent, Inode::Any},
        WriterCase{"SymbolicLinkDiskFull", Setup::SymbolicLink, Me, Full, "ファイルが大きすぎます", After::OldContent,
                   Inode::Kept},
        WriterCase{"OwnedByAnother", Setup::OwnedByNobody, Me, Room, Saved, After::NewContent, Inode::Any},
        WriterCase{"OthersWritableFile", Setup::OthersWritableFile, Someone, Room, Saved, After::NewContent,
                   Inode::Kept},
        WriterCase{"OthersWritableFileDiskFull", Setup::OthersWritableFile, Someone, Full, "ファイルが大きすぎます",
                   After::OldContent, Inode::Kept},
        WriterCase{"LockedFolder", Setup::LockedFolder, Someone, Room, Saved, After::NewContent, Inode::Kept},
        WriterCase{"LockedFolderDiskFull", Setup::LockedFolder, Someone, Full, "ファイルが大きすぎます",
                   After::OldContent, Inode::Kept},
        WriterCase{"LockedFolderNewFile", Setup::LockedFolderNewFile, Someone, Room, "アクセスが許可されていません",
                   After::NoFile, Inode::Any}),
    [](const auto& info) { return std::string(info.param.name); });

// Extended attributes and access control lists. Linux keeps a list as the
// attribute system.posix_acl_access (a folder's default one as
// system.posix_acl_default): a version, then a tag, permissions and id per
// entry, little-endian.
struct AclEntry {
  std::uint16_t tag;
  std::uint16_t permissions;
  std::uint32_t id;
};
constexpr std::uint16_t UserObject = 0x01, NamedUser = 0x02, GroupObject = 0x04, Mask = 0x10, Other = 0x20;
constexpr std::uint32_t NoId = 0xFFFFFFFF;

std::string AclBytes(std::initializer_list<AclEntry> entries) {
  std::string bytes;
  const auto put = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(2, 4);
  for (const AclEntry& entry : entries) {
    put(entry.tag, 2);
    put(entry.permissions, 2);
    put(entry.id, 4);
  }
  return bytes;
}

// Read and write for the owner and for nobody by name, read for the rest.
const std::string ReadWriteForNobody = AclBytes(
    {{UserObject, 6, NoId}, {NamedUser, 6, Nobody}, {GroupObject, 4, NoId}, {Mask, 6, NoId}, {Other, 4, NoId}});

using Attributes = std::map<std::string, std::string>;

Attributes AttributesOf(const fs::path& path) {
  Attributes attributes;
  std::string names(4096, '\0');
  const ssize_t size = ::llistxattr(path.c_str(), names.data(), names.size());
  for (std::size_t at = 0; size > 0 && at < static_cast<std::size_t>(size); at = names.find('\0', at) + 1) {
    const std::string name = names.c_str() + at;
    std::string value(4096, '\0');
    const ssize_t length = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    attributes[name] = value.substr(0, length < 0 ? 0 : static_cast<std::size_t>(length));
  }
  return attributes;
}

bool SetAttribute(const fs::path& path, const std::string& name, const std::string& value) {
  return ::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0;
}

enum class AttributeSetup {
  UserAttributeAndAcl,      // the file has both
  FolderDefaultAcl,         // the file has none, its folder gives new files a list
  AttributeOnlyRootMaySet,  // someone saves a file that has one
};

struct AttributeCase {
  const char* name;
  AttributeSetup setup;
  Who who;
  Inode inode;
};

void PrintTo(const AttributeCase& c, std::ostream* os) { *os << c.name; }

class ReplaceWholeFileAttributes : public TemporaryFolders, public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(ReplaceWholeFileAttributes, KeepsTheAttributes) {
  const AttributeCase& row = GetParam();
  if (!IsRoot() && row.who == Who::Nobody) GTEST_SKIP() << "needs the administrator";
  const fs::path folder = m_base / "files";
  const fs::path path = folder / "code.txt";
  WriteContent(path, "old code\r\n");
  switch (row.setup) {
    case AttributeSetup::UserAttributeAndAcl:
      if (!SetAttribute(path, "user.tonarik.note", "kept"))
        GTEST_SKIP() << "this file system keeps no user attributes: " << std::strerror(errno);
      if (!SetAttribute(path, "system.posix_acl_access", ReadWriteForNobody))
        GTEST_SKIP() << "this file system keeps no access control lists: " << std::strerror(errno);
      break;
    case AttributeSetup::FolderDefaultAcl:
      if (!SetAttribute(folder, "system.posix_acl_default", ReadWriteForNobody))
        GTEST_SKIP() << "this file system keeps no access control lists: " << std::strerror(errno);
      break;
    case AttributeSetup::AttributeOnlyRootMaySet:
      if (!SetAttribute(path, "security.tonarik", "kept"))
        GTEST_SKIP() << "this file system keeps no security attributes: " << std::strerror(errno);
      ASSERT_EQ(::chown(path.c_str(), Nobody, Nobody), 0);
      ASSERT_EQ(::chown(folder.c_str(), Nobody, Nobody), 0);
      break;
  }
  const Attributes before = AttributesOf(path);
  const auto metadataBefore = MetadataOf(path, false);

  bool blocked = false;
  const WriterCase save{row.name, Setup::PlainFile, row.who, false, "", After::NewContent, row.inode};
  EXPECT_EQ(SaveInChild(path, save, m_base / "tmp", blocked), std::nullopt);
  EXPECT_EQ(ContentOf(path), NewContent);
  EXPECT_EQ(AttributesOf(path), before);
  const auto metadataAfter = MetadataOf(path, false);
  ASSERT_TRUE(metadataBefore && metadataAfter);
  EXPECT_EQ(metadataAfter->mode, metadataBefore->mode);
  if (row.inode == Inode::Kept) {
    EXPECT_EQ(metadataAfter->inode, metadataBefore->inode);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceWholeFileAttributes,
    ::testing::Values(AttributeCase{"UserAttributeAndAcl", AttributeSetup::UserAttributeAndAcl, Who::Me, Inode::Any},
                      AttributeCase{"FolderDefaultAcl", AttributeSetup::FolderDefaultAcl, Who::Me, Inode::Any},
                      // The new file could not take it: the file itself is written.
                      AttributeCase{"AttributeOnlyRootMaySet", AttributeSetup::AttributeOnlyRootMaySet, Who::Nobody,
                                    Inode::Kept}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tonarik
