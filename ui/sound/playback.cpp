// One melody sounding through an audio output, told entry by entry.
#include "playback.h"

#include <utility>

#include "sound_output.h"

namespace tonarik {
namespace {

// Often enough that the highlight moves with a 16th note at 300 BPM (50 ms).
constexpr int ClockPollMilliseconds = 10;

}  // namespace

Playback::Playback(AudioOutput& output, QObject* parent) : QObject(parent), m_output(output) {
  m_clock.setInterval(ClockPollMilliseconds);
  m_clock.setTimerType(Qt::PreciseTimer);
  connect(&m_clock, &QTimer::timeout, this, &Playback::followClock);
}

Playback::~Playback() {
  if (isPlaying()) m_output.stop();
}

std::optional<QString> Playback::play(std::vector<CodeNote> notes, const ToneSettings& settings) {
  stop();
  std::vector<EntryTiming> timeline = Timeline(notes, settings);
  ToneStream stream(std::move(notes), settings);
  const std::int64_t total = stream.totalSamples();
  if (auto failure = m_output.start(std::move(stream))) return failure;
  m_timeline = std::move(timeline);
  m_totalSamples = total;
  m_soundingEntry = -1;
  m_clock.start();
  followClock();
  return std::nullopt;
}

void Playback::stop() {
  if (!isPlaying()) return;
  m_output.stop();
  end();
}

void Playback::end() {
  m_clock.stop();
  m_timeline.clear();
  m_soundingEntry = -1;
  emit finished();
}

void Playback::followClock() {
  if (auto failure = m_output.failure()) {
    m_output.stop();
    emit error(*failure);
    end();
    return;
  }
  const std::int64_t played = m_output.playedSamples();
  // Only once the clock has passed the last sample is the melody heard to
  // its end; the output sounds silence meanwhile.
  if (played >= m_totalSamples) {
    m_output.stop();
    end();
    return;
  }
  // The clock only goes forward, so the search goes on from the last entry.
  std::size_t entry = m_soundingEntry < 0 ? 0 : static_cast<std::size_t>(m_soundingEntry);
  while (entry + 1 < m_timeline.size() && m_timeline[entry].lastSample < played) ++entry;
  if (entry < m_timeline.size() && static_cast<int>(entry) != m_soundingEntry) {
    m_soundingEntry = static_cast<int>(entry);
    emit soundingEntryChanged(m_soundingEntry);
  }
}

}  // namespace tonarik
