// What the window finds again at the next start: ファイル > 最近使ったファイル,
// the last ten files opened, saved or read in; and the places of the piano
// roll and the typing guide, and whether they were open. Both are kept in
// the state folder beside the unsaved text.
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <cstdio>

#include "main_window.h"
#include "piano_roll_window.h"
#include "recent_files.h"
#include "state_folder.h"
#include "typing_guide.h"
#include "ui_form1.h"
#include "window_places.h"

namespace tonarik {
namespace {

const QString RecentTitle = QStringLiteral("最近使ったファイル");
const QString NoRecentFiles = QStringLiteral("（なし）");
const QString GoneMessage = QStringLiteral("ファイルが見つかりません。一覧から外しました。\n%1");
const QString RecentNotKept = QStringLiteral("最近使ったファイルの一覧を控えられませんでした（%1）。");
const QString PianoRollName = QStringLiteral("PianoRoll");
const QString TypingGuideName = QStringLiteral("TypingGuide");

// The place of `window`, as kept; nothing for a window never made.
void Note(WindowPlaces& places, const QString& name, const QWidget* window) {
  if (!window) return;
  places[name] = WindowPlace{window->isVisible(), window->geometry()};
}

}  // namespace

void MainWindow::rememberIn(const StateFolder& folder) {
  m_stateFolder = folder.path();
  m_recent = std::make_unique<RecentFiles>(m_stateFolder);
  for (const auto& [name, place] : ReadWindowPlaces(m_stateFolder)) m_keptPlaces[name] = place.geometry;
  // Each window that was open comes back at its place (placeNewWindow()).
  const WindowPlaces places = ReadWindowPlaces(m_stateFolder);
  const auto wasOpen = [&](const QString& name) {
    const auto kept = places.find(name);
    return kept != places.end() && kept->second.open;
  };
  if (wasOpen(PianoRollName)) showPianoRoll();
  if (wasOpen(TypingGuideName)) showTypingGuide();
  activateWindow();
}

void MainWindow::placeNewWindow(QWidget& window) {
  const auto kept = m_keptPlaces.find(window.objectName());
  if (kept != m_keptPlaces.end()) window.setGeometry(kept->second);
}

void MainWindow::keepWindowPlaces() {
  if (m_stateFolder.isEmpty()) return;
  // A window not made this time keeps the place it had, closed.
  WindowPlaces places;
  for (const auto& [name, geometry] : m_keptPlaces) places[name] = WindowPlace{false, geometry};
  Note(places, PianoRollName, m_pianoRoll);
  Note(places, TypingGuideName, m_guide);
  // The window is going: standard error is the only place left to say it.
  if (auto failure = WriteWindowPlaces(m_stateFolder, places))
    std::fprintf(stderr, "tonarik: %s\n", qPrintable(*failure));
}

void MainWindow::rememberRecentFile(const QString& path) {
  if (!m_recent) return;
  if (auto failure = m_recent->add(path)) m_ui->Label7->setText(RecentNotKept.arg(*failure));
}

void MainWindow::showRecentFiles() {
  QMenu& menu = *m_ui->RecentFiles;
  menu.clear();
  const QStringList paths = m_recent ? m_recent->paths() : QStringList();
  if (paths.isEmpty()) {
    menu.addAction(NoRecentFiles)->setEnabled(false);
    return;
  }
  for (int i = 0; i < paths.size(); ++i) {
    // &1 … &9 and &0 for the tenth, as the keyboard reaches them.
    const QString text = QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(QDir::toNativeSeparators(paths[i]));
    const QString path = paths[i];
    connect(menu.addAction(text), &QAction::triggered, this, [this, path] { openRecentFile(path); });
  }
}

void MainWindow::openRecentFile(const QString& path) {
  if (!QFileInfo::exists(path)) {
    m_recent->remove(path);
    QMessageBox::warning(this, RecentTitle, GoneMessage.arg(QDir::toNativeSeparators(path)));
    return;
  }
  openOrImport(path);
}

}  // namespace tonarik
