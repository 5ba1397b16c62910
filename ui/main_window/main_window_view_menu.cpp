// The 表示 menu: the piano roll's window and 入力ガイド, the typing guide,
// each made at its first showing and raised by every later one; the guide
// follows the code document and sounds its steps through playback.
#include <QEvent>
#include <QPlainTextEdit>
#include <functional>

#include "code_document.h"
#include "main_window.h"
#include "piano_roll_window.h"
#include "typing_guide.h"
#include "ui_form1.h"

namespace tonarik {
namespace {

// Calls back after each click into the text box, once the text box has put
// its cursor where the click went.
class ClickWatcher final : public QObject {
 public:
  ClickWatcher(QObject& watched, std::function<void()> clicked) : QObject(&watched), m_clicked(std::move(clicked)) {
    watched.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) m_clicked();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> m_clicked;
};

}  // namespace

void MainWindow::showPianoRoll() {
  if (!m_pianoRoll) {
    m_pianoRoll = new PianoRollWindow(
        *m_document, [this] { return currentNoteChoice(); }, this);
    placeNewWindow(*m_pianoRoll);
    connect(m_pianoRoll, &PianoRollWindow::auditionRequested, this, &MainWindow::soundEntry);
    connect(m_pianoRoll, &PianoRollWindow::playOrStopRequested, this, &MainWindow::playOrStopEntries);
  }
  m_pianoRoll->show();
  m_pianoRoll->raise();
  m_pianoRoll->activateWindow();
}

void MainWindow::showTypingGuide() {
  if (!m_guide) {
    m_guide = new TypingGuide(*m_document, this);
    placeNewWindow(*m_guide);
    if (const auto [first, last] = m_document->selectedEntries(); first <= last) m_guide->moveTo(first);

    // The guide goes where the user points: a click in the text, or the
    // cursor put on an entry from elsewhere (the piano roll). An edit leaves
    // it on its entry, which the guide follows by itself.
    auto pointed = [this] {
      if (const auto [first, last] = m_document->selectedEntries(); first <= last) m_guide->moveTo(first);
    };
    new ClickWatcher(*m_ui->Text1->viewport(), pointed);
    connect(m_document, &CodeDocument::entriesPointed, m_guide, pointed);

    auto highlight = [this] {
      m_document->setHighlight(CodeDocument::Highlight::Guide, m_guide->isVisible() ? m_guide->currentEntry() : -1);
    };
    connect(m_guide, &TypingGuide::currentEntryChanged, this, highlight);
    connect(m_guide, &TypingGuide::visibilityChanged, this, highlight);
    connect(m_guide, &TypingGuide::entrySoundRequested, this, &MainWindow::soundEntry);
  }
  m_guide->show();
  m_guide->raise();
  m_guide->activateWindow();
}

}  // namespace tonarik
