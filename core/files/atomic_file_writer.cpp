// Replacing a file's whole content through a temporary file beside it, on POSIX and on Windows.
#include "atomic_file_writer.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "system_error_text.h"
#ifndef _WIN32
#include "replacement_file.h"
#endif

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif
#endif

namespace tonarik {
namespace {

// The content writer as the platforms' writers below take it: nothing, or the reason.
using FdWriter = std::function<std::optional<std::string>(int fd)>;

#ifdef _WIN32

std::string SystemReason(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length ? std::wstring(buffer, length) : L"error " + std::to_wstring(code);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.')) text.pop_back();
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

#else

std::string SystemReason(int code) { return SystemErrorText(code); }

// Shown after "ファイルを保存できませんでした。" and the name: a FIFO, a device
// or a socket is never replaced by a regular file, nor written to.
constexpr const char* NotARegularFile = "通常のファイルではありません";

// An open file descriptor, closed with its owner.
class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

// 0, or the reason why not all of `bytes` reached `fd` at `offset`. A write
// that stops short (a full disk, a size limit) reports no error; the next
// try at the rest is what brings the system's reason.
int WriteAllAt(int fd, std::string_view bytes, off_t offset) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t step =
        ::pwrite(fd, bytes.data() + written, bytes.size() - written, offset + static_cast<off_t>(written));
    if (step < 0 && errno == EINTR) continue;
    if (step < 0) return errno;
    if (step == 0) return ENOSPC;
    written += static_cast<std::size_t>(step);
  }
  return 0;
}

// 0, or the reason why `from` could not be copied whole into `to`, from
// their beginnings; `copied` is the length of `from`.
int CopyAll(int from, int to, off_t& copied) {
  std::vector<char> buffer(std::size_t{1} << 16);
  copied = 0;
  for (;;) {
    const ssize_t step = ::pread(from, buffer.data(), buffer.size(), copied);
    if (step < 0 && errno == EINTR) continue;
    if (step < 0) return errno;
    if (step == 0) return 0;
    if (const int error = WriteAllAt(to, std::string_view(buffer.data(), static_cast<std::size_t>(step)), copied))
      return error;
    copied += step;
  }
}

// The name that finally holds the content: a symbolic link stays a link and
// the file it leads to gets the content. A link to nothing gives the name the
// new file gets.
std::optional<std::string> FollowLinks(const std::filesystem::path& path, std::filesystem::path& target) {
  std::filesystem::path current = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      target = current;
      return std::nullopt;
    }
    std::error_code error;
    const std::filesystem::path link = std::filesystem::read_symlink(current, error);
    if (error) return SystemReason(error.value());
    current = link.is_absolute() ? link : current.parent_path() / link;
  }
  return SystemReason(ELOOP);
}

// The old content while the file itself is overwritten: beside the file, or
// in the temporary folder where its folder takes no new file. Made for the
// user alone, as mkstemp makes it, and named so that the next open or write
// of the file finds it if this write is killed half way.
std::unique_ptr<TemporaryFile> SafeCopyOf(int file, const std::filesystem::path& target, off_t& oldSize, int& error) {
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  const std::string name = target.filename().string();
  struct stat status {};
  if (::fstat(file, &status) != 0) {
    error = errno;
    return nullptr;
  }
  std::error_code noTemporaryFolder;
  const std::filesystem::path temporaryFolder = std::filesystem::temp_directory_path(noTemporaryFolder);
  std::vector<std::filesystem::path> patterns{folder / SafeCopyNamePattern(name)};
  if (!noTemporaryFolder) patterns.push_back(temporaryFolder / TemporaryFolderSafeCopyNamePattern(name, status.st_ino));
  error = EACCES;
  for (const auto& pattern : patterns) {
    auto copy = std::make_unique<TemporaryFile>(pattern.string());
    if (copy->fd() < 0) {
      error = errno;
      continue;
    }
    error = CopyAll(file, copy->fd(), oldSize);
    if (!error && ::fsync(copy->fd()) != 0) error = errno;
    if (!error) return copy;
  }
  return nullptr;
}

// Writes the new content into the file itself, so that its inode, its other
// names, its owner, its mode and its attributes all stay; for what a replace
// by rename would break or cannot do. The old content waits in a safe copy
// until the new content is written and flushed, and goes back if that fails.
std::optional<std::string> WriteInPlace(const std::filesystem::path& target, const FdWriter& write) {
  // Never blocks, even if the name has turned into a FIFO since it was seen.
  const Descriptor file(::open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return SystemReason(errno);
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return SystemReason(errno);
  if (!S_ISREG(status.st_mode)) return NotARegularFile;

  off_t oldSize = 0;
  int error = 0;
  const auto copy = SafeCopyOf(file.get(), target, oldSize, error);
  if (!copy) return SystemReason(error);

  // The safe copy holds the old content, so the writer may start on an
  // empty file, as it does on a temporary one.
  std::optional<std::string> failure;
  if (::ftruncate(file.get(), 0) != 0 || ::lseek(file.get(), 0, SEEK_SET) != 0) failure = SystemReason(errno);
  if (!failure) failure = write(file.get());
  if (!failure && ::fsync(file.get()) != 0) failure = SystemReason(errno);
  if (!failure) return std::nullopt;

  off_t restored = 0;
  const bool back = ::ftruncate(file.get(), 0) == 0 && CopyAll(copy->fd(), file.get(), restored) == 0 &&
                    restored == oldSize && ::fsync(file.get()) == 0;
  if (back) return failure;
  copy->keep();
  return *failure + "\n元の内容は次のファイルに残してあります: " + copy->path();
}

// Gives the temporary file the target's owner and group; false where the
// user may not.
bool TakeOwner(int fd, const struct stat& target) {
  struct stat made {};
  if (::fstat(fd, &made) != 0) return false;
  if (made.st_uid == target.st_uid && made.st_gid == target.st_gid) return true;
  return ::fchown(fd, made.st_uid == target.st_uid ? static_cast<uid_t>(-1) : target.st_uid,
                  made.st_gid == target.st_gid ? static_cast<gid_t>(-1) : target.st_gid) == 0;
}

#ifdef __linux__

// The names of a file's extended attributes, or nothing with errno set. A
// file system without them has none.
std::optional<std::vector<std::string> > AttributeNames(int fd) {
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP ? std::optional(std::vector<std::string>{}) : std::nullopt;
    std::string list(static_cast<std::size_t>(size), '\0');
    const ssize_t listed = ::flistxattr(fd, list.data(), list.size());
    if (listed < 0 && errno == ERANGE) continue;  // one was added meanwhile
    if (listed < 0) return std::nullopt;
    std::vector<std::string> names;
    for (std::size_t at = 0; at < static_cast<std::size_t>(listed);) {
      const std::size_t end = list.find('\0', at);
      names.push_back(list.substr(at, end - at));
      at = end + 1;
    }
    return names;
  }
}

// Gives `to` exactly the extended attributes of `from`; false where the
// user may not (an attribute of the system's own, a file system that takes
// none). Linux keeps a file's access control list as the attribute
// system.posix_acl_access, so this keeps the list too, bit for bit: that is
// why no ACL library is used. A folder's default list may have given the
// new file attributes the old one lacks; they go.
bool CopyAttributes(int from, int to) {
  const auto names = AttributeNames(from);
  const auto present = AttributeNames(to);
  if (!names || !present) return false;
  for (const std::string& name : *present)
    if (std::find(names->begin(), names->end(), name) == names->end() && ::fremovexattr(to, name.c_str()) != 0)
      return false;
  std::string value;
  for (const std::string& name : *names) {
    ssize_t size = 0;
    do {
      size = ::fgetxattr(from, name.c_str(), nullptr, 0);
      if (size < 0) return false;
      value.resize(static_cast<std::size_t>(size));
      size = ::fgetxattr(from, name.c_str(), value.data(), value.size());
    } while (size < 0 && errno == ERANGE);
    if (size < 0 || ::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(size), 0) != 0) return false;
  }
  return true;
}

#else

bool CopyAttributes(int, int) { return true; }

#endif

#endif

}  // namespace

#ifdef _WIN32

int WriteAll(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const auto chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
    const int step = ::_write(fd, bytes.data() + written, chunk);
    if (step < 0) return errno;
    if (step == 0) return ENOSPC;
    written += static_cast<std::size_t>(step);
  }
  return 0;
}

// The platform's way of replacing the file; nothing, or the reason.
static std::optional<std::string> ReplaceWith(const std::filesystem::path& path, const FdWriter& write) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    return SystemReason(ERROR_ACCESS_DENIED);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return SystemReason(ERROR_ACCESS_DENIED);
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = L".";
  wchar_t temporary[MAX_PATH];
  if (!GetTempFileNameW(folder.c_str(), L"tnk", 0, temporary)) return SystemReason(GetLastError());
  HANDLE file =
      CreateFileW(temporary, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    DeleteFileW(temporary);
    return SystemReason(error);
  }
  // The writers write to a C descriptor, as on every other system; it owns
  // the handle from here on.
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    DeleteFileW(temporary);
    return SystemReason(ERROR_INVALID_HANDLE);
  }
  std::optional<std::string> failure = write(fd);
  if (!failure && !FlushFileBuffers(file)) failure = SystemReason(GetLastError());
  ::_close(fd);
  if (failure) {
    DeleteFileW(temporary);
    return failure;
  }
  if (!MoveFileExW(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    DeleteFileW(temporary);
    return SystemReason(error);
  }
  return std::nullopt;
}

#else

int WriteAll(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t step = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (step < 0 && errno == EINTR) continue;
    if (step < 0) return errno;
    if (step == 0) return ENOSPC;
    written += static_cast<std::size_t>(step);
  }
  return 0;
}

// The platform's way of replacing the file; nothing, or the reason.
static std::optional<std::string> ReplaceWith(const std::filesystem::path& path, const FdWriter& write) {
  std::filesystem::path name;
  if (auto failure = FollowLinks(path, name)) return failure;
  struct stat target {};
  const bool exists = ::lstat(name.c_str(), &target) == 0;
  if (exists && S_ISDIR(target.st_mode)) return SystemReason(EISDIR);
  if (exists && !S_ISREG(target.st_mode)) return NotARegularFile;
  // The administrator may write over anything, and the temporary file would
  // even let anyone with a writable folder replace a file marked read-only.
  // A file without any write permission is the user's wish to keep it, as
  // the read-only mark is on Windows.
  if (exists && !(target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) return SystemReason(EACCES);
  // A new inode would leave the other names with the old content.
  if (exists && target.st_nlink > 1) return WriteInPlace(name, write);

  ReplacementFile temporary(name);
  if (temporary.fd() < 0) {
    const int error = temporary.error();
    // A folder that takes no new file may still hold a file the user may write.
    if (exists && (error == EACCES || error == EPERM)) return WriteInPlace(name, write);
    return SystemReason(error);
  }
  if (exists && !TakeOwner(temporary.fd(), target)) return WriteInPlace(name, write);
  // mkstemp makes the file for its owner only; a new file gets what any new
  // file would, an existing one keeps its permissions (after the owner, which
  // would clear the set-user-ID bits) and then its attributes, whose access
  // control list is the finer form of the same permissions.
  mode_t mode = 0;
  if (exists) {
    mode = target.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(temporary.fd(), mode) != 0) return SystemReason(errno);
  // A file the user may not read has no attributes the user could read.
  if (const Descriptor old(exists ? ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) : -1);
      old.get() >= 0 && !CopyAttributes(old.get(), temporary.fd()))
    return WriteInPlace(name, write);

  if (auto failure = write(temporary.fd())) return failure;
  if (::fsync(temporary.fd()) != 0) return SystemReason(errno);
  if (const int error = temporary.replaceTarget()) return SystemReason(error);
  return std::nullopt;
}

#endif

void FailWritesPastTheFileSizeLimit() {
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

Expected<Done, std::string> ReplaceWholeFileWith(const std::filesystem::path& path, const ContentWriter& write) {
  const std::optional<std::string> failure = ReplaceWith(path, [&write](int fd) -> std::optional<std::string> {
    Expected<Done, std::string> written = write(fd);
    if (written) return std::nullopt;
    return std::move(written.error());
  });
  if (failure) return Unexpected(*failure);
  return Done{};
}

Expected<Done, std::string> RestoreLeftOldContent(const std::filesystem::path& path,
                                                  const std::filesystem::path& copy) {
  const int from = ::open(copy.string().c_str(), O_RDONLY);
  if (from < 0) return Unexpected(SystemErrorText(errno));
  std::vector<char> buffer(std::size_t{1} << 16);
  auto restored = ReplaceWholeFileWith(path, [&](int fd) -> Expected<Done, std::string> {
    for (;;) {
      const auto step = ::read(from, buffer.data(), static_cast<unsigned>(buffer.size()));
      if (step < 0) return Unexpected(SystemErrorText(errno));
      if (step == 0) return Done{};
      if (const int error = WriteAll(fd, std::string_view(buffer.data(), static_cast<std::size_t>(step))))
        return Unexpected(SystemErrorText(error));
    }
  });
  ::close(from);
  if (!restored) return restored;
  std::error_code ignored;
  std::filesystem::remove(copy, ignored);
  return Done{};
}

Expected<Done, std::string> ReplaceWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  return ReplaceWholeFileWith(path, [bytes](int fd) -> Expected<Done, std::string> {
    if (const int error = WriteAll(fd, bytes)) return Unexpected(SystemErrorText(error));
    return Done{};
  });
}

}  // namespace tonarik
