#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class Vri;
}

class QEventLoop;

namespace tonarik {

class ShellService;

// The About window: a borderless black panel with the title, the version and
// the author's web address. Build one per showing, so nothing of an earlier
// showing (the address's hover colour) carries over.
class Vri : public QWidget {
  Q_OBJECT

 public:
  // The address's resting and hover colours.
  static constexpr QRgb Label3Resting = 0xC0C0FF;
  static constexpr QRgb Label3Hover = 0xFF0000;

  explicit Vri(ShellService& shell, QWidget* parent = nullptr);
  ~Vri() override;

  // Shows the window modal for the whole program and returns once it has
  // closed, which only a click on its bare surface does.
  void showModally();

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Vri_Click();
  void Vri_MouseMove();
  void Label3_Click();
  void Label3_MouseMove();
  void setLabel3Colour(QRgb rgb);

  std::unique_ptr<Ui::Vri> ui;
  ShellService& m_shell;
  QEventLoop* m_modalLoop = nullptr;
  // A click is a press and a release of the left button on the same place.
  bool m_surfacePressed = false;
  bool m_label3Pressed = false;
};

}  // namespace tonarik
