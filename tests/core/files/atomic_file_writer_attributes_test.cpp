// The writer keeps a file's extended attributes and access control lists
// across a save.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sys/xattr.h>

#include <initializer_list>
#include <map>
#include <string>

#include "writer_test_folders.h"

namespace tonarik {
namespace {

using namespace writer_test;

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
