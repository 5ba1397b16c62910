// What the save tests share: the worked example's text and bytes, the
// warning's heading, a folder's entries and a file's content, the real save
// dialog's button, and a file service whose dialog the test answers while the
// system writes the file.
#pragma once

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>
#include <optional>

#include "file_service.h"
#include "main_window.h"
#include "widget_lookup.h"
#include "worked_example.h"

namespace tonarik::testing::save {

inline const QString WorkedExample = QString::fromStdU16String(std::u16string(tonarik::testing::WorkedExampleCode));
inline const QByteArray WorkedExampleHex(tonarik::testing::WorkedExampleHex.data(),
                                         static_cast<qsizetype>(tonarik::testing::WorkedExampleHex.size()));
inline const QString FailureHeading = u"ファイルを保存できませんでした。"_qs;

inline QByteArray Hex(const QByteArray& bytes) { return bytes.toHex(' ').toUpper(); }

inline QByteArray ContentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline bool WriteContent(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Everything in a folder, hidden files included: a left-over temporary file
// or a created folder shows up here.
inline QStringList EntriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

inline void ClickSave(QFileDialog& dialog) {
  dialog.findChild<QDialogButtonBox*>(u"buttonBox"_qs)->button(QDialogButtonBox::Save)->click();
}

// The dialog answered by the test, the file written by the real writer.
class AnsweredDialogRealWriter final : public tonarik::FileService {
 public:
  std::optional<QString> askSaveFileName(QWidget*, const QString&, const QString&,
                                         const QString& proposedFileName) override {
    proposals.append(proposedFileName);
    return answer;
  }
  std::optional<tonarik::ChosenFile> askSaveFileNameFiltered(QWidget*, const QString&, const QStringList&,
                                                             const QString&) override {
    return std::nullopt;
  }
  std::optional<tonarik::ChosenFile> askOpenFileName(QWidget*, const QString&, const QStringList&,
                                                     const QString&) override {
    return std::nullopt;
  }
  tonarik::FileContent readFile(const QString& path, qint64 maxBytes) override {
    return m_system->readFile(path, maxBytes);
  }
  tonarik::FileContent readFileStart(const QString& path, qint64 maxBytes) override {
    return m_system->readFileStart(path, maxBytes);
  }
  tonarik::Expected<tonarik::Done, QString> writeFile(const QString& path, const QByteArray& bytes) override {
    return m_system->writeFile(path, bytes);
  }
  tonarik::Expected<tonarik::Done, QString> writeFileWith(const QString& path,
                                                          const tonarik::ContentWriter& write) override {
    return m_system->writeFileWith(path, write);
  }

  std::optional<QString> answer;
  QStringList proposals;

 private:
  std::unique_ptr<tonarik::FileService> m_system = tonarik::MakeSystemFileService();
};

inline QPlainTextEdit& text1(MainWindow& form) { return ControlNamed<QPlainTextEdit>(form, "Text1"); }
inline void trigger(MainWindow& form, const char* action) { ControlNamed<QAction>(form, action).trigger(); }

}  // namespace tonarik::testing::save
