#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class Vri;
}

namespace tonarik {

class ShellService;

// The About window.
class Vri : public QWidget {
  Q_OBJECT

 public:
  explicit Vri(ShellService& shell, QWidget* parent = nullptr);
  ~Vri() override;

 private:
  std::unique_ptr<Ui::Vri> ui;
  ShellService& m_shell;
};

}  // namespace tonarik
