#pragma once
// The window's status line (Label7): a text longer than the line is shown
// cut at its width with "…", the whole of it in the tooltip; and a 「詳細」
// button at its right end opens the full report behind the text, such as
// every problem of a reading or the whole import report. The label's own
// text stays the whole message, so whoever sets it needs to know nothing of
// this.

#include <QObject>
#include <QString>

class QLabel;
class QToolButton;

namespace tonarik {

class StatusLine final : public QObject {
  Q_OBJECT

 public:
  explicit StatusLine(QLabel& label);

  // Puts `text` in the status line with `details` behind 「詳細」 (titled
  // `title`); a later text without details takes the button away.
  void show(const QString& text, const QString& title, const QString& details);

  // Whether the status line's text is cut at its width.
  bool isElided() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showDetails();
  void placeButton();
  int textWidth() const;

  QLabel& m_label;
  QToolButton* m_detailsButton;
  QString m_textWithDetails;
  QString m_detailsTitle;
  QString m_details;
};

}  // namespace tonarik
