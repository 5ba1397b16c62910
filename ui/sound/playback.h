#pragma once
// One melody sounding through an audio output, with the entry being heard
// told as the output's clock passes it. The window shows what the signals
// say; this class knows nothing of the widgets.

#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>
#include <vector>

#include "code_note.h"
#include "tone_renderer.h"

namespace tonarik {

class AudioOutput;

class Playback final : public QObject {
  Q_OBJECT

 public:
  explicit Playback(AudioOutput& output, QObject* parent = nullptr);
  ~Playback() override;

  // Sounds `notes` from their start, ending what sounded before. Nothing on
  // success, else the output's reason; then nothing sounds.
  std::optional<QString> play(std::vector<CodeNote> notes, const ToneSettings& settings);

  // Ends the sound at once (finished() follows). Harmless when nothing sounds.
  void stop();

  bool isPlaying() const { return m_clock.isActive(); }

 signals:
  // The entry now heard, by its position in the notes given to play().
  void soundingEntryChanged(int index);
  // The sound is over: heard to its end, stopped, or failed.
  void finished();
  // The output stopped by itself in the middle (finished() follows).
  void error(const QString& reason);

 private:
  void followClock();
  void end();

  AudioOutput& m_output;
  // Polls the output's own clock; the position always comes from the
  // output, the timer only decides how often it is asked.
  QTimer m_clock;
  std::vector<EntryTiming> m_timeline;
  std::int64_t m_totalSamples = 0;
  int m_soundingEntry = -1;
};

}  // namespace tonarik
