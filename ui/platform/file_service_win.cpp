// The file service with the Windows common dialogs.
#include <QDir>
#include <QFileDialog>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

#include <commdlg.h>
#include <windows.h>

#include "file_service.h"

namespace tonarik {
namespace {

// "Text File(*.txt)" becomes the system's "Text File(*.txt)\0*.txt\0\0":
// the text as listed, then the patterns inside its last parentheses.
std::wstring SystemFilter(const QString& filter) {
  const auto open = filter.lastIndexOf(u'(');
  const auto close = filter.lastIndexOf(u')');
  QString patterns = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : QStringLiteral("*.*");
  patterns.replace(u' ', u';');
  std::wstring filterPairs = filter.toStdWString();
  filterPairs += L'\0';
  filterPairs += patterns.toStdWString();
  filterPairs += L'\0';
  return filterPairs;  // c_str() adds the closing second null
}

class WindowsFileService final : public SystemFileAccess {
 public:
  // The system's own dialog. QFileDialog would take a default extension from
  // the filter there; this one has none, so a name typed without one stays.
  std::optional<QString> askSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                         const QString& proposedFileName) override {
    std::vector<wchar_t> file(32768, L'\0');
    const std::wstring proposed = QDir::toNativeSeparators(proposedFileName).toStdWString();
    if (proposed.size() < file.size()) std::copy(proposed.begin(), proposed.end(), file.begin());
    const std::wstring filterSpec = SystemFilter(filter);
    const std::wstring titleText = title.toStdWString();

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = parent ? reinterpret_cast<HWND>(parent->window()->winId()) : nullptr;
    dialog.lpstrFilter = filterSpec.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrTitle = titleText.c_str();
    dialog.lpstrDefExt = nullptr;
    // The help file is opened from the current folder, so the dialog must
    // not move it.
    dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    // Cancelled or failed alike: nothing is written.
    if (!GetSaveFileNameW(&dialog)) return std::nullopt;
    return QDir::fromNativeSeparators(QString::fromWCharArray(file.data()));
  }

  // Several filters and the open dialog: Qt's own dialog, which keeps the
  // chosen filter and needs no extension handling of ours.
  std::optional<ChosenFile> askSaveFileNameFiltered(QWidget* parent, const QString& title, const QStringList& filters,
                                                    const QString& proposedFileName) override {
    QString selectedFilter;
    const QString path =
        QFileDialog::getSaveFileName(parent, title, proposedFileName, filters.join(u";;"), &selectedFilter);
    if (path.isEmpty()) return std::nullopt;
    return ChosenFile{path, static_cast<int>(filters.indexOf(selectedFilter))};
  }

  std::optional<ChosenFile> askOpenFileName(QWidget* parent, const QString& title, const QStringList& filters,
                                            const QString& proposedFolder) override {
    QString selectedFilter;
    const QString path =
        QFileDialog::getOpenFileName(parent, title, proposedFolder, filters.join(u";;"), &selectedFilter);
    if (path.isEmpty()) return std::nullopt;
    return ChosenFile{path, static_cast<int>(filters.indexOf(selectedFilter))};
  }
};

}  // namespace

std::unique_ptr<FileService> MakeSystemFileService() { return std::make_unique<WindowsFileService>(); }

}  // namespace tonarik
