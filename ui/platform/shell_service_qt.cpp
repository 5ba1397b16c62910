// The shell service through QDesktopServices, for every system but Windows.
#include <QDesktopServices>
#include <QDir>
#include <QRegularExpression>

#include "shell_service.h"

namespace tonarik {

QUrl ResolveShellTarget(const QString& file, const QString& directory) {
  if (file.isEmpty()) return {};
  // Only these schemes go out as addresses; any other text, a colon in it or
  // not, names a file, so no caption or file name can reach a handler the
  // program never meant to start.
  static const QRegularExpression address(QStringLiteral("^(https?|mailto):"),
                                          QRegularExpression::CaseInsensitiveOption);
  if (address.match(file).hasMatch()) return QUrl(file, QUrl::StrictMode);
  const QDir base = directory.isEmpty() ? QDir::current() : QDir(directory);
  return QUrl::fromLocalFile(QDir::cleanPath(base.absoluteFilePath(file)));
}

namespace {

// Hands the target to the desktop (xdg-open on Linux) as one URL argument;
// no shell command line is ever built, so the text cannot add options or
// commands of its own. The show command has no meaning here.
class DesktopShellService final : public ShellService {
 public:
  void shellExecute(const QString& verb, const QString& file, const QString& directory, int) override {
    if (verb.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0) return;
    const QUrl target = ResolveShellTarget(file, directory);
    if (target.isValid() && !target.isEmpty()) QDesktopServices::openUrl(target);
  }
};

}  // namespace

std::unique_ptr<ShellService> MakeSystemShellService() { return std::make_unique<DesktopShellService>(); }

}  // namespace tonarik
