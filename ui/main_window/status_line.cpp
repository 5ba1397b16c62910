// The window's status line: a cut text with its tooltip and a details button.
#include "status_line.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace tonarik {
namespace {

const QString DetailsButtonText = QStringLiteral("詳細");
const QString DetailsButtonName = QStringLiteral("StatusDetails");
const QString DetailsDialogName = QStringLiteral("StatusDetailsDialog");
constexpr int DetailsDialogWidth = 480;
constexpr int DetailsDialogHeight = 320;

}  // namespace

StatusLine::StatusLine(QLabel& label) : QObject(&label), m_label(label), m_detailsButton(new QToolButton(&label)) {
  m_detailsButton->setObjectName(DetailsButtonName);
  m_detailsButton->setText(DetailsButtonText);
  m_detailsButton->setAutoRaise(true);
  m_detailsButton->hide();
  connect(m_detailsButton, &QToolButton::clicked, this, &StatusLine::showDetails);
  m_label.installEventFilter(this);
}

void StatusLine::show(const QString& text, const QString& title, const QString& details) {
  m_label.setText(text);
  m_textWithDetails = details.isEmpty() ? QString() : text;
  m_detailsTitle = title;
  m_details = details;
  m_detailsButton->setVisible(!details.isEmpty());
  placeButton();
  m_label.update();
}

int StatusLine::textWidth() const {
  const QRect inside = m_label.contentsRect();
  const int button = m_detailsButton->isVisible() ? m_detailsButton->width() : 0;
  return std::max(0, inside.width() - 2 * m_label.margin() - button);
}

bool StatusLine::isElided() const { return m_label.fontMetrics().horizontalAdvance(m_label.text()) > textWidth(); }

void StatusLine::placeButton() {
  const QRect inside = m_label.contentsRect();
  const int width = m_detailsButton->sizeHint().width();
  m_detailsButton->setGeometry(inside.right() + 1 - width, inside.top(), width, inside.height());
}

bool StatusLine::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &m_label) return false;
  switch (event->type()) {
    case QEvent::Resize:
      placeButton();
      return false;
    case QEvent::Paint: {
      // Someone else's text has no details: the button goes with the text
      // it belonged to.
      if (m_detailsButton->isVisible() && m_label.text() != m_textWithDetails) m_detailsButton->hide();
      // The frame as QLabel draws it, then the text cut to the room left.
      QPainter painter(&m_label);
      QStyleOptionFrame frame;
      frame.initFrom(&m_label);
      frame.frameShape = m_label.frameShape();
      frame.rect = m_label.rect();
      frame.state |= m_label.frameShadow() == QFrame::Sunken ? QStyle::State_Sunken : QStyle::State_Raised;
      frame.lineWidth = m_label.lineWidth();
      frame.midLineWidth = m_label.midLineWidth();
      m_label.style()->drawControl(QStyle::CE_ShapedFrame, &frame, &painter, &m_label);
      QRect room =
          m_label.contentsRect().adjusted(m_label.margin(), m_label.margin(), -m_label.margin(), -m_label.margin());
      room.setWidth(textWidth());
      const QString shown = m_label.fontMetrics().elidedText(m_label.text(), Qt::ElideRight, room.width());
      m_label.style()->drawItemText(&painter, room, static_cast<int>(m_label.alignment()), m_label.palette(),
                                    m_label.isEnabled(), shown, m_label.foregroundRole());
      return true;
    }
    case QEvent::ToolTip: {
      // The whole text where the line shows only its start.
      auto* help = static_cast<QHelpEvent*>(event);
      if (isElided())
        QToolTip::showText(help->globalPos(), m_label.text(), &m_label);
      else
        QToolTip::hideText();
      return true;
    }
    default:
      return false;
  }
}

void StatusLine::showDetails() {
  QDialog dialog(m_label.window());
  dialog.setObjectName(DetailsDialogName);
  dialog.setWindowTitle(m_detailsTitle);
  auto* layout = new QVBoxLayout(&dialog);
  auto* text = new QPlainTextEdit(m_details, &dialog);
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.resize(DetailsDialogWidth, DetailsDialogHeight);
  dialog.exec();
}

}  // namespace tonarik
