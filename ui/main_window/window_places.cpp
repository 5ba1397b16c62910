// The windows' places: a line each, "NAME OPEN X Y WIDTH HEIGHT".
#include "window_places.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include "whole_file_writer.h"

namespace tonarik {
namespace {

const QString PlacesFileName = QStringLiteral("windows.txt");
constexpr qint64 MaxPlacesBytes = 4096;
constexpr int Fields = 6;

}  // namespace

WindowPlaces ReadWindowPlaces(const QString& folder) {
  WindowPlaces places;
  QFile file(QDir(folder).filePath(PlacesFileName));
  if (!file.open(QIODevice::ReadOnly) || file.size() > MaxPlacesBytes) return places;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.size() != Fields) continue;
    int numbers[Fields - 1];
    bool good = true;
    for (int i = 1; i < Fields && good; ++i) numbers[i - 1] = fields[i].toInt(&good);
    // A place no screen could show is no place.
    if (!good || numbers[3] <= 0 || numbers[4] <= 0) continue;
    places[fields[0]] = WindowPlace{numbers[0] != 0, QRect(numbers[1], numbers[2], numbers[3], numbers[4])};
  }
  return places;
}

std::optional<QString> WriteWindowPlaces(const QString& folder, const WindowPlaces& places) {
  QString text;
  for (const auto& [name, place] : places)
    text += QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                .arg(name)
                .arg(place.open ? 1 : 0)
                .arg(place.geometry.x())
                .arg(place.geometry.y())
                .arg(place.geometry.width())
                .arg(place.geometry.height());
  if (!QDir().mkpath(folder)) return QStringLiteral("フォルダーを作れません: %1").arg(QDir::toNativeSeparators(folder));
  auto written = WriteWholeFile(QDir(folder).filePath(PlacesFileName), text.toUtf8());
  if (!written) return written.error();
  return std::nullopt;
}

}  // namespace tonarik
