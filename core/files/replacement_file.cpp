// The atomic writer's files beside a target: their names, the unnamed file
// where the system has one, and the removal of what killed writes left.
#include "replacement_file.h"

#include <filesystem>
#include <vector>

#include "atomic_file_writer.h"

// Windows replaces a file in its own way (atomic_file_writer.cpp).
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <random>
#include <utility>

namespace tonarik {
namespace {

constexpr std::string_view UniqueTail = "XXXXXX";
constexpr int MaxLinkTries = 100;

// The longest start of `name` of at most `room` bytes that ends before a
// character's start, so that a cut UTF-8 name stays UTF-8.
std::string_view CutToFit(std::string_view name, std::size_t room) {
  if (name.size() <= room) return name;
  std::size_t end = room;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

std::string Pattern(std::string_view prefix, std::string_view name, std::string_view suffix) {
  const std::size_t fixed = prefix.size() + suffix.size() + UniqueTail.size();
  std::string pattern(prefix);
  pattern += CutToFit(name, MaxNameBytes - fixed);
  pattern += suffix;
  pattern += UniqueTail;
  return pattern;
}

std::filesystem::path FolderOf(const std::filesystem::path& target) {
  return target.parent_path().empty() ? "." : target.parent_path();
}

#ifdef O_TMPFILE
// An unnamed file can take a name only through /proc (linkat with
// AT_EMPTY_PATH needs a privilege the user lacks).
std::string ProcPathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }
#endif

}  // namespace

std::string TemporaryNamePattern(std::string_view targetName) { return Pattern(".", targetName, "."); }

std::string SafeCopyNamePattern(std::string_view targetName) { return Pattern(".", targetName, ".old."); }

std::string TemporaryFolderSafeCopyNamePattern(std::string_view targetName, std::uint64_t inode) {
  return Pattern("tonarik-" + std::to_string(inode) + "-", targetName, ".old.");
}

bool MadeFromPattern(std::string_view name, std::string_view pattern) {
  const std::string_view prefix = pattern.substr(0, pattern.size() - UniqueTail.size());
  if (name.size() != pattern.size() || name.substr(0, prefix.size()) != prefix) return false;
  for (const char c : name.substr(prefix.size()))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

TemporaryFile::TemporaryFile(std::string pattern) : m_path(std::move(pattern)) {
  m_fd = ::mkstemp(m_path.data());
  if (m_fd >= 0) ::flock(m_fd, LOCK_EX | LOCK_NB);
}

TemporaryFile::~TemporaryFile() {
  // Removed while still locked, so that no one else takes it for a left one.
  if (!m_kept) ::unlink(m_path.c_str());
  if (m_fd >= 0) ::close(m_fd);
}

int TemporaryFile::close() {
  const int result = ::close(m_fd);
  m_fd = -1;
  return result;
}

ReplacementFile::ReplacementFile(const std::filesystem::path& target) : m_target(target) {
  const std::filesystem::path folder = FolderOf(target);
  // Also the one a write killed at the instant its unnamed file had a name.
  RemoveLeftTemporaries(target);
#ifdef O_TMPFILE
  if (::access("/proc/self/fd", F_OK) == 0) {
    m_fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd >= 0) return;
    // A file system without unnamed files says so in one of these ways.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
      m_error = errno;
      return;
    }
  }
#endif
  m_path = (folder / TemporaryNamePattern(target.filename().string())).string();
  m_fd = ::mkstemp(m_path.data());
  if (m_fd < 0) {
    m_error = errno;
    m_path.clear();
    return;
  }
  ::flock(m_fd, LOCK_EX | LOCK_NB);
}

ReplacementFile::~ReplacementFile() {
  if (!m_placed && !m_path.empty()) ::unlink(m_path.c_str());
  if (m_fd >= 0) ::close(m_fd);
}

int ReplacementFile::linkUnderATemporaryName(std::string& name) {
#ifdef O_TMPFILE
  const std::filesystem::path folder = FolderOf(m_target);
  const std::string pattern = TemporaryNamePattern(m_target.filename().string());
  constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::minstd_rand random(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          static_cast<unsigned>(::getpid()));
  for (int attempt = 0; attempt < MaxLinkTries; ++attempt) {
    std::string candidate = pattern;
    for (std::size_t i = candidate.size() - UniqueTail.size(); i < candidate.size(); ++i)
      candidate[i] = Letters[random() % Letters.size()];
    name = (folder / candidate).string();
    if (::linkat(AT_FDCWD, ProcPathOf(m_fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
#else
  (void)name;
  return ENOTSUP;
#endif
}

int ReplacementFile::replaceTarget() {
  if (m_path.empty()) {
    // Named only for the instant of the rename that puts it in place.
    if (const int error = linkUnderATemporaryName(m_path)) {
      m_path.clear();
      return error;
    }
  }
  const int closed = ::close(m_fd);
  m_fd = -1;
  if (closed != 0) return errno;
  if (::rename(m_path.c_str(), m_target.c_str()) != 0) return errno;
  m_placed = true;
  return 0;
}

void RemoveLeftTemporaries(const std::filesystem::path& target) {
  const std::filesystem::path folder = FolderOf(target);
  const std::string pattern = TemporaryNamePattern(target.filename().string());
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return;
  while (const dirent* entry = ::readdir(listing)) {
    if (!MadeFromPattern(entry->d_name, pattern)) continue;
    const std::string path = (folder / entry->d_name).string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat status {};
    // A running write holds its file's lock; the lock is held across the unlink.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && status.st_nlink == 1 &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(listing);
}

std::vector<std::filesystem::path> LeftOldContents(const std::filesystem::path& path) {
  // The name a write in place writes: a symbolic link's file.
  std::error_code error;
  const std::filesystem::path target = std::filesystem::canonical(path, error);
  struct stat status {};
  if (error || ::stat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  const std::string name = target.filename().string();
  std::vector<std::pair<std::filesystem::path, std::string>> places{{FolderOf(target), SafeCopyNamePattern(name)}};
  if (const auto temporaryFolder = std::filesystem::temp_directory_path(error); !error)
    places.emplace_back(temporaryFolder, TemporaryFolderSafeCopyNamePattern(name, status.st_ino));
  std::vector<std::pair<std::filesystem::path, std::filesystem::file_time_type>> found;
  for (const auto& [folder, pattern] : places) {
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      if (!MadeFromPattern(entry.path().filename().string(), pattern)) continue;
      const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) continue;
      struct stat copy {};
      // A running write in place holds its copy's lock.
      const bool left = ::fstat(fd, &copy) == 0 && S_ISREG(copy.st_mode) && copy.st_uid == ::geteuid() &&
                        ::flock(fd, LOCK_SH | LOCK_NB) == 0;
      ::close(fd);
      if (left) found.emplace_back(entry.path(), entry.last_write_time(error));
    }
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::filesystem::path> paths;
  for (const auto& [copy, time] : found) paths.push_back(copy);
  return paths;
}

}  // namespace tonarik

#else

namespace tonarik {

// Windows never writes a file in place.
std::vector<std::filesystem::path> LeftOldContents(const std::filesystem::path&) { return {}; }

}  // namespace tonarik

#endif
