// The About window: its look, the address's hover colour, and a click that closes it.
#include "about_window.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QMouseEvent>

#include "shell_service.h"
#include "ui_vri.h"

namespace tonarik {

AboutWindow::AboutWindow(ShellService& shell, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::Vri>()), m_shell(shell) {
  m_ui->setupUi(this);
  // A tool window has no task-bar button; with no frame there is no title
  // bar, so no caption buttons and no way to move or resize the panel.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setFixedSize(size());

  m_ui->Label3->setText(QString::fromUtf8(TONARIK_AUTHOR_ADDRESS));

  // Every label takes the mouse over its whole box and keeps it from the
  // window; only the address reacts to it.
  for (QLabel* label : {m_ui->Label3, m_ui->Label2, m_ui->Label1_0, m_ui->Label1_1})
    label->setAttribute(Qt::WA_NoMousePropagation);
  m_ui->Label3->installEventFilter(this);

  // The rules are drawn over the labels but take no mouse input: a pointer
  // over a rule is over whatever lies beneath it.
  for (QFrame* line : {m_ui->Line1, m_ui->Line2, m_ui->Line3}) line->setAttribute(Qt::WA_TransparentForMouseEvents);
}

AboutWindow::~AboutWindow() = default;

void AboutWindow::showModally() {
  setWindowModality(Qt::ApplicationModal);
  show();
  QEventLoop loop;
  m_modalLoop = &loop;
  loop.exec(QEventLoop::DialogExec);
  m_modalLoop = nullptr;
}

void AboutWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (m_modalLoop) m_modalLoop->quit();
}

void AboutWindow::mouseMoveEvent(QMouseEvent*) { showAddressResting(); }

void AboutWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_surfacePressed = true;
}

void AboutWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const bool click = m_surfacePressed && rect().contains(event->position().toPoint());
  m_surfacePressed = false;
  if (click) closeFromSurfaceClick();
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_ui->Label3) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseMove:
      showAddressHover();
      return true;
    case QEvent::MouseButtonPress:
      // The second press of a double click arrives as a double click and
      // starts no click of its own, so a double click opens the address once.
      m_addressPressed = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
      return true;
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return true;
      const bool click = m_addressPressed && m_ui->Label3->rect().contains(mouse->position().toPoint());
      m_addressPressed = false;
      if (click) openAuthorAddress();
      return true;
    }
    case QEvent::MouseButtonDblClick:
      m_addressPressed = false;
      return true;
    default:
      return QWidget::eventFilter(watched, event);
  }
}

void AboutWindow::closeFromSurfaceClick() { close(); }

void AboutWindow::showAddressResting() { setAddressColour(AddressResting); }

void AboutWindow::showAddressHover() { setAddressColour(AddressHover); }

void AboutWindow::openAuthorAddress() {
  m_shell.shellExecute(QStringLiteral("open"), m_ui->Label3->text(), QString(), ShellService::SwShow);
}

void AboutWindow::setAddressColour(QRgb rgb) {
  QPalette palette = m_ui->Label3->palette();
  palette.setColor(QPalette::WindowText, QColor(rgb));
  m_ui->Label3->setPalette(palette);
}

}  // namespace tonarik
