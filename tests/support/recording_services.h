#pragma once
// Stand-ins for the platform services: they record what the windows ask for
// and answer as a test tells them.

#include <QByteArray>
#include <QList>
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QStringList>
#include <memory>

#include "audio_input.h"
#include "file_service.h"
#include "print_service.h"
#include "shell_service.h"
#include "sound_output.h"
#include "state_folder.h"
#include "whole_file_writer.h"

namespace tonarik::testing {

struct ShellCall {
  QString verb;
  QString file;
  QString directory;
  int showCommand = 0;
};

class RecordingShellService final : public ShellService {
 public:
  void shellExecute(const QString& verb, const QString& file, const QString& directory, int showCommand) override {
    calls.append({verb, file, directory, showCommand});
  }
  QList<ShellCall> calls;
};

struct DialogCall {
  QString title;
  QString filter;
  QString proposedFileName;  // or the proposed folder of an open dialog
};

class RecordingFileService final : public FileService {
 public:
  std::optional<QString> askSaveFileName(QWidget*, const QString& title, const QString& filter,
                                         const QString& proposedFileName) override {
    dialogCalls.append({title, filter, proposedFileName});
    return dialogAnswer;
  }
  std::optional<ChosenFile> askSaveFileNameFiltered(QWidget*, const QString& title, const QStringList& filters,
                                                    const QString& proposedFileName) override {
    dialogCalls.append({title, filters.join(u";;"), proposedFileName});
    return filteredAnswer;
  }
  std::optional<ChosenFile> askOpenFileName(QWidget*, const QString& title, const QStringList& filters,
                                            const QString& proposedFolder) override {
    dialogCalls.append({title, filters.join(u";;"), proposedFolder});
    return openAnswer;
  }
  FileContent readFile(const QString& path, qint64 maxBytes) override {
    reads.append(path);
    if (whileReading) whileReading();
    return ReadWholeFile(path, maxBytes);
  }
  FileContent readFileStart(const QString& path, qint64 maxBytes) override {
    reads.append(path);
    if (whileReading) whileReading();
    return ReadFileStart(path, maxBytes);
  }
  Expected<Done, QString> writeFile(const QString& path, const QByteArray& bytes) override {
    writes.append({path, bytes});
    if (writeError) return Unexpected(*writeError);
    if (!realWrites) return Done{};
    return m_system->writeFile(path, bytes);
  }
  // Streamed content goes to the real file, so tests look at what an export
  // wrote; an injected writeError fails it before anything is written.
  Expected<Done, QString> writeFileWith(const QString& path, const ContentWriter& write) override {
    streamedWrites.append(path);
    if (writeError) return Unexpected(*writeError);
    return WriteWholeFileWith(path, write);
  }

  // What the stand-in dialog answers: a path to confirm, or nothing (cancel).
  std::optional<QString> dialogAnswer;
  // What the filtered save dialog and the open dialog answer.
  std::optional<ChosenFile> filteredAnswer;
  std::optional<ChosenFile> openAnswer;
  // What the writer answers: nothing (success) or the reason of a failure.
  std::optional<QString> writeError;
  // Whether writes go on to the system's writer and the real file.
  bool realWrites = false;
  QList<DialogCall> dialogCalls;
  QList<QPair<QString, QByteArray>> writes;
  QStringList streamedWrites;
  // Reads go to the real files, so tests open files they made. A read runs
  // off the GUI thread; `whileReading` makes it as slow as a test needs.
  QStringList reads;
  std::function<void()> whileReading;

 private:
  std::shared_ptr<FileService> m_system = MakeSystemFileService();
};

// An audio output whose clock the test moves: the device "hears" up to the
// sample given, pulling from the stream just what it needs, as a device
// with no buffer of its own would.
class RecordingAudioOutput final : public AudioOutput {
 public:
  std::optional<QString> start(ToneStream stream) override {
    ++starts;
    if (startError) return startError;
    m_stream.emplace(std::move(stream));
    queued.clear();
    m_clock = 0;
    return std::nullopt;
  }
  void stop() override {
    m_stream.reset();
    m_clock = 0;
  }
  std::int64_t playedSamples() const override { return m_clock; }
  std::optional<QString> failure() const override { return m_stream ? failureAnswer : std::nullopt; }

  bool sounding() const { return m_stream.has_value(); }
  void advanceTo(std::int64_t sample) {
    if (!m_stream) return;
    // Odd blocks, as a device asks for them.
    std::int16_t block[997];
    while (static_cast<std::int64_t>(queued.size()) < sample) {
      const std::size_t asked = std::min<std::size_t>(std::size(block), sample - queued.size());
      const std::size_t got = m_stream->fill(std::span(block, asked));
      if (got == 0) break;
      queued.insert(queued.end(), block, block + got);
    }
    m_clock = sample;
  }

  // What start() answers: nothing (a good start) or the reason it failed.
  std::optional<QString> startError;
  // What failure() answers while the sound goes on.
  std::optional<QString> failureAnswer;
  std::vector<std::int16_t> queued;
  int starts = 0;

 private:
  std::optional<ToneStream> m_stream;
  std::int64_t m_clock = 0;
};

// A print dialog that "prints" to a PDF file on A4 with the margins the
// system's dialog proposes, or is cancelled.
class RecordingPrintService final : public PrintService {
 public:
  std::unique_ptr<QPrinter> askPrinter(QWidget*, const QString& title) override {
    titles.append(title);
    if (!printTo) return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(*printTo);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    return printer;
  }

  // The file the printer writes, or nothing: the user cancels the dialog.
  std::optional<QString> printTo;
  QStringList titles;
};

// An audio input that gives what the test pushes, as a microphone would
// have heard it.
class RecordingAudioInput final : public AudioInput {
 public:
  std::optional<QString> start() override {
    ++starts;
    if (startError) return startError;
    m_recording = true;
    return std::nullopt;
  }
  void stop() override { m_recording = false; }
  std::vector<float> takeSamples() override {
    std::vector<float> taken;
    taken.swap(pending);
    return taken;
  }
  int sampleRate() const override { return m_recording ? rate : 0; }
  std::optional<QString> failure() const override { return m_recording ? failureAnswer : std::nullopt; }

  bool recording() const { return m_recording; }
  void push(const std::vector<float>& samples) { pending.insert(pending.end(), samples.begin(), samples.end()); }

  // What start() answers: nothing (a good start) or the reason it failed.
  std::optional<QString> startError;
  // What failure() answers while it records.
  std::optional<QString> failureAnswer;
  std::vector<float> pending;
  int rate = 44100;
  int starts = 0;

 private:
  bool m_recording = false;
};

// The state folder at a place of the test's own.
class FolderAt final : public StateFolder {
 public:
  explicit FolderAt(QString folder) : m_folder(std::move(folder)) {}
  QString path() const override { return m_folder; }

 private:
  QString m_folder;
};

}  // namespace tonarik::testing
