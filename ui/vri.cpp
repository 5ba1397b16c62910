#include "vri.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QMouseEvent>

#include "shell_service.h"
#include "ui_vri.h"

namespace tonarik {

Vri::Vri(ShellService& shell, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::Vri>()), m_shell(shell) {
  ui->setupUi(this);
  // A tool window has no task-bar button; with no frame there is no title
  // bar, so no caption buttons and no way to move or resize the panel.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setFixedSize(size());

  ui->Label3->setText(QString::fromUtf8(TONARIK_AUTHOR_ADDRESS));

  // Every label takes the mouse over its whole box and keeps it from the
  // window; only the address reacts to it.
  for (QLabel* label : {ui->Label3, ui->Label2, ui->Label1_0, ui->Label1_1})
    label->setAttribute(Qt::WA_NoMousePropagation);
  ui->Label3->installEventFilter(this);

  // The rules are drawn over the labels but take no mouse input: a pointer
  // over a rule is over whatever lies beneath it.
  for (QFrame* line : {ui->Line1, ui->Line2, ui->Line3})
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
}

Vri::~Vri() = default;

void Vri::showModally() {
  setWindowModality(Qt::ApplicationModal);
  show();
  QEventLoop loop;
  m_modalLoop = &loop;
  loop.exec(QEventLoop::DialogExec);
  m_modalLoop = nullptr;
}

void Vri::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (m_modalLoop) m_modalLoop->quit();
}

void Vri::mouseMoveEvent(QMouseEvent*) { Vri_MouseMove(); }

void Vri::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_surfacePressed = true;
}

void Vri::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const bool click = m_surfacePressed && rect().contains(event->position().toPoint());
  m_surfacePressed = false;
  if (click) Vri_Click();
}

bool Vri::eventFilter(QObject* watched, QEvent* event) {
  if (watched != ui->Label3) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseMove:
      Label3_MouseMove();
      return true;
    case QEvent::MouseButtonPress:
      // The second press of a double click arrives as a double click and
      // starts no click of its own, so a double click opens the address once.
      m_label3Pressed = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
      return true;
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return true;
      const bool click =
          m_label3Pressed && ui->Label3->rect().contains(mouse->position().toPoint());
      m_label3Pressed = false;
      if (click) Label3_Click();
      return true;
    }
    case QEvent::MouseButtonDblClick:
      m_label3Pressed = false;
      return true;
    default:
      return QWidget::eventFilter(watched, event);
  }
}

void Vri::Vri_Click() { close(); }

void Vri::Vri_MouseMove() { setLabel3Colour(Label3Resting); }

void Vri::Label3_MouseMove() { setLabel3Colour(Label3Hover); }

void Vri::Label3_Click() {
  m_shell.shellExecute(QStringLiteral("open"), ui->Label3->text(), QString(),
                       ShellService::SwShow);
}

void Vri::setLabel3Colour(QRgb rgb) {
  QPalette palette = ui->Label3->palette();
  palette.setColor(QPalette::WindowText, QColor(rgb));
  ui->Label3->setPalette(palette);
}

}  // namespace tonarik
