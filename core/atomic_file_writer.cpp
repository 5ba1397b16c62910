#include "atomic_file_writer.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tonarik {
namespace {

#ifdef _WIN32

std::string systemReason(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length ? std::wstring(buffer, length) : L"error " + std::to_wstring(code);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.'))
    text.pop_back();
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr,
                      nullptr);
  return utf8;
}

#else

std::string systemReason(int code) { return std::strerror(code); }

// Closes and removes the temporary file unless it has taken the target's place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string pattern) : m_path(std::move(pattern)) {
    m_fd = ::mkstemp(m_path.data());
  }
  ~TemporaryFile() {
    if (m_fd >= 0) ::close(m_fd);
    if (!m_kept) ::unlink(m_path.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return m_fd; }
  const std::string& path() const { return m_path; }
  int close() {
    const int result = ::close(m_fd);
    m_fd = -1;
    return result;
  }
  void keep() { m_kept = true; }

 private:
  std::string m_path;
  int m_fd = -1;
  bool m_kept = false;
};

#endif

}  // namespace

#ifdef _WIN32

std::optional<std::string> replaceWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    return systemReason(ERROR_ACCESS_DENIED);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return systemReason(ERROR_ACCESS_DENIED);
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = L".";
  wchar_t temporary[MAX_PATH];
  if (!GetTempFileNameW(folder.c_str(), L"tnk", 0, temporary)) return systemReason(GetLastError());
  HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    DeleteFileW(temporary);
    return systemReason(error);
  }
  const auto fail = [&](DWORD error) {
    CloseHandle(file);
    DeleteFileW(temporary);
    return systemReason(error);
  };
  std::size_t written = 0;
  while (written < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
    DWORD step = 0;
    if (!WriteFile(file, bytes.data() + written, chunk, &step, nullptr)) return fail(GetLastError());
    if (step == 0) return fail(ERROR_DISK_FULL);
    written += step;
  }
  if (!FlushFileBuffers(file)) return fail(GetLastError());
  CloseHandle(file);
  if (!MoveFileExW(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    DeleteFileW(temporary);
    return systemReason(error);
  }
  return std::nullopt;
}

#else

std::optional<std::string> replaceWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  struct stat target {};
  const bool exists = ::stat(path.c_str(), &target) == 0;
  if (exists && S_ISDIR(target.st_mode)) return systemReason(EISDIR);
  // The administrator may write over anything, and the temporary file would
  // even let anyone with a writable folder replace a file marked read-only.
  // A file without any write permission is the user's wish to keep it, as
  // the read-only mark is on Windows.
  if (exists && S_ISREG(target.st_mode) && !(target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
    return systemReason(EACCES);

  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  TemporaryFile temporary((folder / ("." + path.filename().string() + ".XXXXXX")).string());
  if (temporary.fd() < 0) return systemReason(errno);

  // A write that stops short (a full disk, a size limit) reports no error;
  // the next try at the rest is what brings the system's reason.
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t step = ::write(temporary.fd(), bytes.data() + written, bytes.size() - written);
    if (step < 0 && errno == EINTR) continue;
    if (step < 0) return systemReason(errno);
    if (step == 0) return systemReason(ENOSPC);
    written += static_cast<std::size_t>(step);
  }
  // mkstemp makes the file for its owner only; a new file gets what any new
  // file would, an existing one keeps its permissions.
  mode_t mode = 0;
  if (exists) {
    mode = target.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(temporary.fd(), mode) != 0) return systemReason(errno);
  if (::fsync(temporary.fd()) != 0) return systemReason(errno);
  if (temporary.close() != 0) return systemReason(errno);
  if (::rename(temporary.path().c_str(), path.c_str()) != 0) return systemReason(errno);
  temporary.keep();
  return std::nullopt;
}

#endif

}  // namespace tonarik
