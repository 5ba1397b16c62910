#pragma once
// What the benchmarks of the document's edits share: the main window with a
// code opened through 開く (so the long line lies in paragraphs, as a user
// has it), and the floor each edit is measured against: the same
// replacement of the text in a bare QTextDocument holding the same
// paragraphs, with the layout a plain text box gives it.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPlainTextDocumentLayout>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <chrono>
#include <cstdlib>

#include "code_document.h"
#include "code_file.h"
#include "code_paragraphs.h"
#include "entry_rewrite.h"
#include "main_window.h"
#include "recording_services.h"

namespace tonarik::bench {

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The main window with a code file holding `code` opened through 開く.
struct OpenedWindow {
  testing::RecordingShellService shell;
  testing::RecordingFileService files;
  testing::RecordingAudioOutput audio;
  MainWindow form{shell, files, audio};
  QTemporaryDir folder;

  explicit OpenedWindow(const QString& code) {
    const QString path = folder.filePath(QStringLiteral("melody.txt"));
    const auto bytes = CodeFileBytes(code.toStdU16String());
    QFile file(path);
    if (!bytes || !file.open(QIODevice::WriteOnly)) std::abort();
    file.write(bytes->data(), static_cast<qint64>(bytes->size()));
    file.close();
    files.openAnswer = ChosenFile{path, 0};
    form.show();
    trigger(form, "Opn");
  }
  static void trigger(QWidget& window, const char* action) {
    window.findChild<QAction*>(QLatin1String(action))->trigger();
    QCoreApplication::processEvents();
  }
  CodeDocument& document() { return form.codeDocument(); }
  // Every edit after 開く undone.
  void undoAll() {
    while (document().textDocument().isUndoAvailable() && document().undoName() != QStringLiteral("開く"))
      document().undo();
    QCoreApplication::processEvents();
  }
};

// The floor: `edit` made in a bare document holding `code` in the same
// paragraphs, timed, and undone off the clock.
inline void TimeInBareDocument(benchmark::State& state, const QString& code, const TextReplacement& edit) {
  QTextDocument bare;
  bare.setDocumentLayout(new QPlainTextDocumentLayout(&bare));
  CodeParagraphs& paragraphs = CodeParagraphs::of(bare);
  {
    // In one edit block, as 開く puts it in: else every cut lays out the rest of the line.
    QTextCursor all(&bare);
    all.beginEditBlock();
    paragraphs.insertCode(all, code);
    all.endEditBlock();
  }
  bare.clearUndoRedoStacks();
  const int from = paragraphs.position(edit.position);
  const int to = paragraphs.endPosition(edit.position + edit.removed);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    QTextCursor cursor(&bare);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromStdU16String(edit.inserted));
    state.SetIterationTime(SecondsSince(start));
    bare.undo();
  }
}

}  // namespace tonarik::bench
