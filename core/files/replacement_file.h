#pragma once
// The files the atomic writer makes beside a target on POSIX systems: the
// one that takes the new content before it takes the target's place, and
// the safe copy of the old content while a file is written in place; their
// names, within the system's limit of 255 bytes whatever the target's, so
// that what a killed write left can be told by its name.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tonarik {

// The longest file name (in bytes) the usual file systems take.
inline constexpr std::size_t MaxNameBytes = 255;

// The names, as mkstemp patterns: ".NAME.XXXXXX" for the new content,
// ".NAME.old.XXXXXX" for a safe copy beside the target, and
// "tonarik-INODE-NAME.old.XXXXXX" for one in the temporary folder (the
// inode, which a write in place keeps, tells whose it is). A name too long
// for its pattern is cut, at a character's start, to fit.
std::string TemporaryNamePattern(std::string_view targetName);
std::string SafeCopyNamePattern(std::string_view targetName);
std::string TemporaryFolderSafeCopyNamePattern(std::string_view targetName, std::uint64_t inode);
// Whether `name` is one that mkstemp made of `pattern`.
bool MadeFromPattern(std::string_view name, std::string_view pattern);

// A file that mkstemp made and locked (flock) while its owner lives, so
// that a left one can be told from one a running write uses: closed and
// removed unless kept.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string pattern);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return m_fd; }
  const std::string& path() const { return m_path; }
  int close();
  void keep() { m_kept = true; }

 private:
  std::string m_path;
  int m_fd = -1;
  bool m_kept = false;
};

// The file that takes the new content of `target`, in its folder: without
// a name where the system makes one (O_TMPFILE), so that a killed write
// leaves nothing; elsewhere a TemporaryFile, after the ones earlier killed
// writes of the same target left are removed.
class ReplacementFile {
 public:
  explicit ReplacementFile(const std::filesystem::path& target);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // The open file, or -1 with the system's error number in error().
  int fd() const { return m_fd; }
  int error() const { return m_error; }
  // Closes the file and gives it the target's name in one step; 0, or the
  // system's error number.
  int replaceTarget();

 private:
  int linkUnderATemporaryName(std::string& name);

  std::filesystem::path m_target;
  std::string m_path;  // empty while the file has no name
  int m_fd = -1;
  int m_error = 0;
  bool m_placed = false;
};

// Removes the files beside `target` that earlier writes of it, killed half
// way, left under TemporaryNamePattern: the user's own, regular, and locked
// by no running write.
void RemoveLeftTemporaries(const std::filesystem::path& target);

}  // namespace tonarik
