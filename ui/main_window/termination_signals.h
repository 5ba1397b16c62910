#pragma once
// A program asked to end by the system ends as at 終了: SIGTERM, SIGHUP
// (the terminal that started it closed) and SIGINT leave the event loop, so
// that every window goes and keeps its unsaved code; an end the toolkit makes
// itself (the display's connection lost) keeps every window's code first.

class QCoreApplication;

namespace tonarik {

// Called once, after the application is made and before its event loop.
void EndCleanlyOnTermination(QCoreApplication& app);

}  // namespace tonarik
