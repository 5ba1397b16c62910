// The writer against real files in temporary folders: every kind of target a
// save may meet, each save in a child process of its own so that it can run
// as another user, under a file size limit (a full disk) and under a guard
// that ends it if it blocks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "writer_test_folders.h"

namespace tonarik {
namespace {

using namespace writer_test;

class ReplaceWholeFile : public TemporaryFolders, public ::testing::WithParamInterface<WriterCase> {};

// The target a row saves to: the name, where its content lives (a link's
// file), a reader held open on a FIFO.
struct Target {
  fs::path path;
  fs::path content;
  int reader = -1;
};

// Makes the row's target in `folder` with the old content; skips the test
// where this machine cannot make it.
void MakeTarget(const WriterCase& row, const fs::path& folder, const std::string& oldContent, Target& target) {
  switch (row.setup) {
    case Setup::NewFile:
    case Setup::LockedFolderNewFile:
      break;
    case Setup::PlainFile:
    case Setup::LockedFolder:
      WriteContent(target.path, oldContent);
      break;
    case Setup::ReadOnlyFile:
      WriteContent(target.path, oldContent);
      fs::permissions(target.path, fs::perms(0444));
      break;
    case Setup::MissingFolder:
      target.path = target.content = folder / "missing" / "code.txt";
      break;
    case Setup::NameOfAFolder:
      fs::create_directory(target.path);
      break;
    case Setup::Fifo:
    case Setup::FifoWithReader:
      ASSERT_EQ(::mkfifo(target.path.c_str(), 0644), 0);
      if (row.setup == Setup::FifoWithReader) target.reader = ::open(target.path.c_str(), O_RDONLY | O_NONBLOCK);
      break;
    case Setup::Device:
      if (::mknod(target.path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
        GTEST_SKIP() << "no device nodes here: " << std::strerror(errno);
      break;
    case Setup::Socket: {
      const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(target.path.string().size(), sizeof address.sun_path);
      std::strcpy(address.sun_path, target.path.c_str());
      ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      ::close(socket);
      break;
    }
    case Setup::HardLinks:
      WriteContent(target.path, oldContent);
      fs::create_hard_link(target.path, folder / "other name.txt");
      break;
    case Setup::SymbolicLink:
      fs::create_directory(folder / "real");
      target.content = folder / "real" / "code.txt";
      WriteContent(target.content, oldContent);
      fs::create_symlink("real/code.txt", target.path);
      break;
    case Setup::OwnedByNobody:
      WriteContent(target.path, oldContent);
      ASSERT_EQ(::chown(target.path.c_str(), Nobody, Nobody), 0);
      fs::permissions(target.path, fs::perms(0640));
      break;
    case Setup::OthersWritableFile:
      WriteContent(target.path, oldContent);
      fs::permissions(target.path, fs::perms(0666));
      fs::permissions(folder, fs::perms(0777));
      break;
  }
  if (row.setup == Setup::LockedFolder) {
    ASSERT_EQ(::chown(target.path.c_str(), Nobody, Nobody), 0);
  }
}

// The content the row expects after the save, in the name and its other
// names; nothing sent to a FIFO's reader.
void ExpectContentAfter(const WriterCase& row, const fs::path& folder, const Target& target,
                        const std::string& oldContent) {
  switch (row.after) {
    case After::OldContent:
      EXPECT_EQ(ContentOf(target.content), oldContent);
      break;
    case After::NewContent:
      EXPECT_EQ(ContentOf(target.content), NewContent);
      break;
    case After::NoFile:
      EXPECT_FALSE(fs::exists(fs::symlink_status(target.content)));
      break;
    case After::SameSpecialFile:
      break;
  }
  if (row.setup == Setup::HardLinks) {
    EXPECT_EQ(ContentOf(folder / "other name.txt"), ContentOf(target.path));
  }
  if (target.reader >= 0) {
    char byte = 0;
    EXPECT_LE(::read(target.reader, &byte, 1), 0) << "the reader was sent something";
    ::close(target.reader);
  }
}

void ExpectKindAndOwnerKept(const WriterCase& row, const Target& target, const std::optional<Metadata>& before,
                            const std::optional<Metadata>& contentBefore) {
  // The name keeps its kind (a link stays a link), and the content's file
  // its owner, group, mode and number of names.
  const auto after = MetadataOf(target.path, false);
  if (before) {
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->mode & S_IFMT, before->mode & S_IFMT);
  }
  const auto contentAfter = MetadataOf(target.content, true);
  if (contentBefore && contentAfter) {
    EXPECT_EQ(contentAfter->mode, contentBefore->mode);
    EXPECT_EQ(contentAfter->uid, contentBefore->uid);
    EXPECT_EQ(contentAfter->gid, contentBefore->gid);
    EXPECT_EQ(contentAfter->links, contentBefore->links);
    if (row.inode == Inode::Kept) {
      EXPECT_EQ(contentAfter->inode, contentBefore->inode);
    }
  }
}

TEST_P(ReplaceWholeFile, TellsTheUserAndLeavesTheDisk) {
  const WriterCase& row = GetParam();
  if ((row.who == Who::Nobody || row.setup == Setup::OwnedByNobody || row.setup == Setup::Device) && !IsRoot())
    GTEST_SKIP() << "needs the administrator";

  const fs::path folder = m_base / "files";
  Target target{folder / "code.txt", folder / "code.txt"};
  const std::string oldContent = Repeated("old code\r\n", row.oldCopies);
  MakeTarget(row, folder, oldContent, target);
  if (HasFatalFailure() || IsSkipped()) return;
  const auto before = MetadataOf(target.path, false);
  const auto contentBefore = MetadataOf(target.content, true);
  std::set<std::string> namesAfter = NamesUnder(folder);
  if (row.after == After::NewContent && !before) namesAfter.insert(fs::relative(target.path, folder).string());

  bool blocked = false;
  const auto reason = SaveInChild(target.path, row, m_base / "tmp", blocked);
  ASSERT_FALSE(blocked) << "the save blocked";

  if (row.reason.empty()) {
    EXPECT_EQ(reason, std::nullopt);
  } else {
    ASSERT_TRUE(reason.has_value());
    EXPECT_NE(reason->find(row.reason), std::string::npos) << *reason;
  }
  ExpectContentAfter(row, folder, target, oldContent);
  ExpectKindAndOwnerKept(row, target, before, contentBefore);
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

}  // namespace
}  // namespace tonarik
