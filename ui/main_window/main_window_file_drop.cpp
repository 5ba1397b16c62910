// Files dropped on the main window: a code file opens as 開く does, a score
// or a recording is read in as 読み込み does. A drop on the text box is
// taken too, before the box would paste the file's name as text.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>
#include <functional>

#include "file_service.h"
#include "main_window.h"
#include "melody_import.h"
#include "ui_form1.h"

namespace tonarik {
namespace {

// The first local file a drag carries, or nothing.
QString DroppedFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return url.toLocalFile();
  return {};
}

class FileDropFilter final : public QObject {
 public:
  FileDropFilter(QObject& parent, std::function<void(const QString&)> dropped)
      : QObject(&parent), m_dropped(std::move(dropped)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (DroppedFile(drag->mimeData()).isEmpty()) return QObject::eventFilter(watched, event);
      drag->acceptProposedAction();
      return true;
    }
    if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString path = DroppedFile(drop->mimeData());
      if (path.isEmpty()) return QObject::eventFilter(watched, event);
      drop->acceptProposedAction();
      m_dropped(path);
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(const QString&)> m_dropped;
};

bool NamesMelodyFile(const QString& path) {
  const std::string name = path.toStdString();
  return MelodyFormatOfFileName(name).has_value();
}

}  // namespace

void MainWindow::acceptFileDrops() {
  setAcceptDrops(true);
  auto* filter = new FileDropFilter(*this, [this](const QString& path) { openOrImport(path); });
  installEventFilter(filter);
  m_ui->Text1->viewport()->installEventFilter(filter);
}

void MainWindow::openGivenFile(const QString& path) { openOrImport(QFileInfo(path).absoluteFilePath()); }

void MainWindow::openOrImport(const QString& path) {
  if (NamesMelodyFile(path))
    importMelodyAt(ChosenFile{path, -1});
  else
    openCodeFileAt(path);
}

}  // namespace tonarik
