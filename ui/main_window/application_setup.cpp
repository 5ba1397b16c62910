// What the program sets up before its first window: resources, fonts, translations.
#include "application_setup.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>
#include <algorithm>

#include "atomic_file_writer.h"

static void InitTonarikResources() { Q_INIT_RESOURCE(tonarik); }

namespace tonarik {
namespace {

// The window layouts name Windows faces. Where they are missing, fontconfig
// would hand out a face without Japanese glyphs, so each gets substitutes
// that exist on a usual Linux desktop.
const QString JapaneseGothic = QStringLiteral("ＭＳ Ｐゴシック");

bool LooksLikeGothic(const QString& family) {
  static const QStringList marks = {QStringLiteral("Gothic"), QStringLiteral("ゴシック"), QStringLiteral("Sans")};
  static const QStringList excluded = {QStringLiteral("Mono"), QStringLiteral("Mincho"), QStringLiteral("明朝"),
                                       QStringLiteral("Serif")};
  auto contains = [&family](const QString& mark) { return family.contains(mark, Qt::CaseInsensitive); };
  return std::any_of(marks.begin(), marks.end(), contains) && std::none_of(excluded.begin(), excluded.end(), contains);
}

QStringList JapaneseGothicSubstitutes() {
  QStringList substitutes = {QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
                             QStringLiteral("VL PGothic"), QStringLiteral("Noto Sans CJK JP")};
  for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese)) {
    if (LooksLikeGothic(family) && !substitutes.contains(family)) substitutes.append(family);
  }
  return substitutes;
}

void RegisterFontSubstitutes() {
  const QStringList gothic = JapaneseGothicSubstitutes();
  QFont::insertSubstitutions(JapaneseGothic, gothic);
  QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                             {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
  QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}

// The windows' own font: every control without a font of its own shows
// Japanese text in it.
void UseJapaneseUiFont(QApplication& app) {
  QFont font(JapaneseGothic, 9);
  app.setFont(font);
}

// The standard dialogs and the text box's context menu speak the program's
// language whatever the system's locale.
void LoadQtJapaneseTranslations(QApplication& app) {
  auto* translator = new QTranslator(&app);
  if (translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

}  // namespace

void SetUpApplication(QApplication& app) {
  FailWritesPastTheFileSizeLimit();
  InitTonarikResources();
  RegisterFontSubstitutes();
  UseJapaneseUiFont(app);
  LoadQtJapaneseTranslations(app);
}

}  // namespace tonarik
