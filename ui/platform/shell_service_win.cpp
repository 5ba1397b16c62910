// The shell service through ShellExecute on Windows.
#include <shellapi.h>
#include <windows.h>

#include <string>

#include "shell_service.h"

namespace tonarik {
namespace {

// The text in the system's ANSI code page, as ShellExecuteA takes it.
std::string ToAnsi(const QString& text) {
  const std::wstring wide = text.toStdWString();
  if (wide.empty()) return {};
  const int wideLength = static_cast<int>(wide.size());
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string ansi(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, ansi.data(), size, nullptr, nullptr);
  return ansi;
}

class WindowsShellService final : public ShellService {
 public:
  void shellExecute(const QString& verb, const QString& file, const QString& directory, int showCommand) override {
    // The desktop owns whatever the shell shows, so none of its messages
    // belongs to a window of ours.
    const HWND owner = GetDesktopWindow();
    const std::string ansiVerb = ToAnsi(verb);
    const std::string ansiFile = ToAnsi(file);
    const std::string ansiDirectory = ToAnsi(directory);
    // No parameters (a null pointer); the directory is a pointer to "" when
    // empty, so a bare file name is looked up in the working directory of
    // the moment. The result is not used.
    ShellExecuteA(owner, ansiVerb.c_str(), ansiFile.c_str(), nullptr, ansiDirectory.c_str(), showCommand);
  }
};

}  // namespace

std::unique_ptr<ShellService> MakeSystemShellService() { return std::make_unique<WindowsShellService>(); }

}  // namespace tonarik
