#pragma once
// The About window (vri.ui). Its widgets keep their object names: Vri this
// window; Label1_0 over Label1_1 the title, drawn twice; Label2 the version;
// Line1 to Line3 the rules; Label3 the author's address.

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
class AboutWindow : public QWidget {
  Q_OBJECT

 public:
  // The address's resting and hover colours.
  static constexpr QRgb AddressResting = 0xC0C0FF;
  static constexpr QRgb AddressHover = 0xFF0000;

  explicit AboutWindow(ShellService& shell, QWidget* parent = nullptr);
  ~AboutWindow() override;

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
  void closeFromSurfaceClick();
  void showAddressResting();
  void openAuthorAddress();
  void showAddressHover();
  void setAddressColour(QRgb rgb);

  std::unique_ptr<Ui::Vri> m_ui;
  ShellService& m_shell;
  QEventLoop* m_modalLoop = nullptr;
  // A click is a press and a release of the left button on the same place.
  bool m_surfacePressed = false;
  bool m_addressPressed = false;
};

}  // namespace tonarik
