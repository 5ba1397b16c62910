// The start every program that takes one of the README's pictures shares:
// one argument, the picture's file, and the application set up as the
// program sets itself up.
#pragma once

#include <QApplication>
#include <cstdio>

#include "application_setup.h"

namespace tonarik::testing {

inline bool StartScreenshot(QApplication& app, int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return false;
  }
  SetUpApplication(app);
  return true;
}

}  // namespace tonarik::testing
