// Offering back the old content a killed write in place left.
#include "left_old_content.h"

#include <QDir>
#include <QMessageBox>

#include "atomic_file_writer.h"
#include "whole_file_writer.h"

namespace tonarik {
namespace {

const QString LeftQuestion =
    QStringLiteral("%1 への前回の書き込みは途中で止まり、元の内容が %2 に残っています。元の内容に戻しますか？");
const QString RestoreFailed = QStringLiteral("元の内容に戻せませんでした。\n%1\n%2");

QString Shown(const std::filesystem::path& path) {
  return QDir::toNativeSeparators(QString::fromStdU16String(path.u16string()));
}

}  // namespace

AfterLeftOldContent OfferLeftOldContent(QWidget* parent, const QString& title, const QString& path) {
  const std::filesystem::path target = NativePath(path);
  const auto left = LeftOldContents(target);
  if (left.empty()) return AfterLeftOldContent::GoOn;
  if (QMessageBox::question(parent, title, LeftQuestion.arg(QDir::toNativeSeparators(path), Shown(left.front())),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
    return AfterLeftOldContent::GoOn;
  const auto restored = RestoreLeftOldContent(target, left.front());
  if (restored) return AfterLeftOldContent::Restored;
  QMessageBox::warning(parent, title,
                       RestoreFailed.arg(QDir::toNativeSeparators(path), QString::fromStdString(restored.error())));
  return AfterLeftOldContent::Stop;
}

}  // namespace tonarik
