// The main window as the tests drive it: its controls by their object
// names, a click in a list, a choice of pitch and length, the enter button.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <memory>

#include "application_setup.h"
#include "main_window.h"
#include "recording_services.h"
#include "widget_lookup.h"

namespace tonarik::testing {

inline const QStringList Pitches = {u"ド"_qs, u"レ"_qs, u"ミ"_qs, u"ファ"_qs, u"ソ"_qs, u"ラ"_qs, u"シ"_qs, u"休"_qs};
inline const QStringList Lengths = {u"4分"_qs, u"付点8分"_qs, u"8分"_qs, u"16分"_qs,
                                    u"全"_qs,  u"付点2分"_qs, u"2分"_qs, u"付点4分"_qs};

class MainWindowDriver {
 protected:
  // A fresh window for each test function, shown and active.
  bool openWindow() {
    window = std::make_unique<MainWindow>(shell, files);
    window->show();
    return QTest::qWaitForWindowActive(window.get());
  }

  template <typename T>
  T& control(const char* name) {
    return ControlNamed<T>(*window, name);
  }
  QListWidget& list1() { return control<QListWidget>("List1"); }
  QListWidget& list2() { return control<QListWidget>("List2"); }
  QComboBox& combo1() { return control<QComboBox>("Combo1"); }
  QComboBox& combo2() { return control<QComboBox>("Combo2"); }
  QPushButton& check1() { return control<QPushButton>("Check1"); }
  QPushButton& command1() { return control<QPushButton>("Command1"); }
  QPlainTextEdit& text1() { return control<QPlainTextEdit>("Text1"); }
  QLabel& label7() { return control<QLabel>("Label7"); }

  void clickRow(QListWidget& list, int row) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
  }
  void choose(int pitch, int length) {
    clickRow(list1(), pitch);
    clickRow(list2(), length);
  }
  void press() { QTest::mouseClick(&command1(), Qt::LeftButton); }

  RecordingShellService shell;
  RecordingFileService files;
  std::unique_ptr<MainWindow> window;
};

}  // namespace tonarik::testing
