// From 再生 to the first sound at the sound server, for a code of 10 and of
// 10,000 notes, and the resident memory while it plays, through the
// window's own output (PulseAudio's client library) and, in the same run,
// through its Qt Multimedia output alone. Beside them two anchors: a bare
// QAudioSink started on a square wave, and a bare libpulse stream opened
// on a kept connection. The window's first 再生 is apart from the later
// ones: the first sets up the output (and in the first repetition loads
// its module). The sound is taken from the monitor of the server's sink by
// a recorder (parec) whose output this program reads as it comes; the time
// is from triggering 再生 to the arrival of the first loud block.
//
// Needs a PulseAudio server with a sink that nothing else plays to:
// scripts/bench-sound starts one (a null sink "ci") and runs this.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QMediaDevices>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#ifdef TONARIK_BENCH_PULSE
#include <pulse/pulseaudio.h>
#endif

#include "application_setup.h"
#include "main_window.h"
#include "recording_services.h"
#include "sample_melody.h"
#include "server_sound_output.h"
#include "sound_module.h"
#include "tone_renderer.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

long ResidentKilobytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  const auto match =
      QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+)")).match(QString::fromLatin1(status.readAll()));
  return match.hasMatch() ? match.captured(1).toLong() : -1;
}

// The recorder's output, read on a thread of its own: when the last loud
// block arrived.
class MonitorRecorder {
 public:
  MonitorRecorder() {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const char* device = std::getenv("TONARIK_BENCH_MONITOR");
    std::string deviceArg = std::string("--device=") + (device ? device : "ci.monitor");
    char* argv[] = {const_cast<char*>("parec"),
                    const_cast<char*>("--latency-msec=5"),
                    deviceArg.data(),
                    const_cast<char*>("--format=s16le"),
                    const_cast<char*>("--rate=44100"),
                    const_cast<char*>("--channels=1"),
                    nullptr};
    if (posix_spawnp(&m_pid, "parec", &actions, nullptr, argv, environ) != 0) m_pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    m_fd = out[0];
    m_reader = std::thread([this] { read(); });
  }
  ~MonitorRecorder() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
    if (m_reader.joinable()) m_reader.join();
    if (m_fd >= 0) close(m_fd);
  }
  bool running() const { return m_pid > 0; }
  bool delivering() const { return m_blocks.load() > 0; }
  Clock::time_point lastLoud() const { return Clock::time_point(Clock::duration(m_lastLoud.load())); }

 private:
  void read() {
    std::int16_t block[256];
    for (;;) {
      const ssize_t got = ::read(m_fd, block, sizeof block);
      if (got <= 0) return;
      const auto now = Clock::now();
      ++m_blocks;
      for (ssize_t i = 0; i < got / 2; ++i) {
        if (std::abs(block[i]) > 2000) {
          m_lastLoud.store(now.time_since_epoch().count());
          break;
        }
      }
    }
  }

  pid_t m_pid = 0;
  int m_fd = -1;
  std::thread m_reader;
  std::atomic<long> m_blocks{0};
  std::atomic<Clock::rep> m_lastLoud{0};
};

void ProcessEventsFor(std::chrono::milliseconds time) {
  const auto end = Clock::now() + time;
  while (Clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Starts `recorder`'s delivery: an idle sink wakes late, so the recorder
// delivers before anything plays. False (the benchmark skipped) when not.
bool RecorderDelivers(const MonitorRecorder& recorder, benchmark::State& state) {
  if (!recorder.running()) {
    state.SkipWithError("parec did not start");
    return false;
  }
  const auto wakeBy = Clock::now() + std::chrono::seconds(10);
  while (!recorder.delivering() && Clock::now() < wakeBy) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (!recorder.delivering()) state.SkipWithError("the monitor delivers nothing");
  return recorder.delivering();
}

// Waits for the first loud block after `start`; false (the benchmark
// skipped) when none comes within 5 s.
bool HeardSince(Clock::time_point start, const MonitorRecorder& recorder, benchmark::State& state) {
  const auto giveUp = start + std::chrono::seconds(5);
  while (recorder.lastLoud() < start && Clock::now() < giveUp)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  const auto heard = recorder.lastLoud();
  if (heard < start) {
    state.SkipWithError("no sound within 5 s");
    return false;
  }
  state.SetIterationTime(std::chrono::duration<double>(heard - start).count());
  return true;
}

// The window's Qt Multimedia output alone, as a system without a PulseAudio
// server plays.
std::unique_ptr<tonarik::AudioOutput> QtAudioOutput() {
  using Made = tonarik::Expected<std::unique_ptr<tonarik::AudioOutput>, QString>;
  return tonarik::MakeFallbackAudioOutput({}, []() -> Made {
    const auto make = tonarik::SoundModuleEntry("tonarik_audio_qt", "tonarikMakeQtAudioOutput");
    if (!make) return tonarik::Unexpected(make.error());
    return std::unique_ptr<tonarik::AudioOutput>(reinterpret_cast<tonarik::AudioOutput* (*)()>(*make)());
  });
}

void BM_PlayToFirstSound(benchmark::State& state) {
  MonitorRecorder recorder;
  if (!RecorderDelivers(recorder, state)) return;

  tonarik::testing::RecordingShellService shell;
  tonarik::testing::RecordingFileService files;
  std::unique_ptr<tonarik::AudioOutput> output =
      state.range(2) == 1 ? QtAudioOutput() : tonarik::MakeSystemAudioOutput();
  tonarik::MainWindow window(shell, files, *output);
  window.show();
  window.findChild<QPlainTextEdit*>(QStringLiteral("Text1"))
      ->setPlainText(QString::fromStdU16String(tonarik::bench::SampleCodeText(state.range(0))));
  QAction& play = *window.findChild<QAction*>(QStringLiteral("Ply"));
  QAction& stop = *window.findChild<QAction*>(QStringLiteral("Stp"));
  ProcessEventsFor(std::chrono::milliseconds(50));
  // A later 再生: the window has played once already.
  if (state.range(1) == 1) {
    play.trigger();
    ProcessEventsFor(std::chrono::milliseconds(200));
    stop.trigger();
    ProcessEventsFor(std::chrono::milliseconds(200));
  }

  long kilobytes = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    play.trigger();
    if (!HeardSince(start, recorder, state)) return;
    ProcessEventsFor(std::chrono::milliseconds(200));
    kilobytes = ResidentKilobytes();
    stop.trigger();
    // Quiet again before the next start.
    ProcessEventsFor(std::chrono::milliseconds(200));
  }
  state.counters["notes"] = static_cast<double>(state.range(0));
  state.counters["rss_playing_kB"] = static_cast<double>(kilobytes);
}
// The anchor: a bare QAudioSink made once, started on a loud square wave
// each time, as the window's output is after its first 再生.
void BM_BareSinkToFirstSound(benchmark::State& state) {
  MonitorRecorder recorder;
  if (!RecorderDelivers(recorder, state)) return;

  QAudioFormat format;
  format.setSampleRate(tonarik::DefaultSampleRate);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  QAudioSink sink(QMediaDevices::defaultAudioOutput(), format);
  QByteArray wave(tonarik::DefaultSampleRate * 2, Qt::Uninitialized);
  auto* samples = reinterpret_cast<std::int16_t*>(wave.data());
  for (int i = 0; i < tonarik::DefaultSampleRate; ++i) samples[i] = (i / 50) % 2 ? 8000 : -8000;
  for (auto _ : state) {
    QBuffer source(&wave);
    source.open(QIODevice::ReadOnly);
    const auto start = Clock::now();
    sink.start(&source);
    if (!HeardSince(start, recorder, state)) return;
    ProcessEventsFor(std::chrono::milliseconds(200));
    sink.stop();
    ProcessEventsFor(std::chrono::milliseconds(200));
  }
}
BENCHMARK(BM_BareSinkToFirstSound)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

#ifdef TONARIK_BENCH_PULSE
// The other anchor: a bare libpulse stream of a loud square wave, opened on
// a connection made once, as the window's output does after its first
// 再生; the stream asks for the same latency.
class BarePulse {
 public:
  BarePulse() {
    pa_threaded_mainloop_start(m_loop);
    pa_threaded_mainloop_lock(m_loop);
    pa_context_set_state_callback(
        m_context,
        [](pa_context*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); },
        m_loop);
    pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr);
    while (PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)) && pa_context_get_state(m_context) != PA_CONTEXT_READY)
      pa_threaded_mainloop_wait(m_loop);
    pa_threaded_mainloop_unlock(m_loop);
  }
  ~BarePulse() {
    pa_threaded_mainloop_lock(m_loop);
    close();
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
  }
  bool connected() const { return pa_context_get_state(m_context) == PA_CONTEXT_READY; }

  void open() {
    pa_threaded_mainloop_lock(m_loop);
    const pa_sample_spec format{PA_SAMPLE_S16LE, tonarik::DefaultSampleRate, 1};
    m_stream = pa_stream_new(m_context, "anchor", &format, nullptr);
    m_written = 0;
    pa_stream_set_write_callback(m_stream, &BarePulse::write, this);
    pa_buffer_attr buffer{static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(pa_usec_to_bytes(50'000, &format)),
                          static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                          static_cast<std::uint32_t>(-1)};
    pa_stream_connect_playback(m_stream, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr);
    pa_threaded_mainloop_unlock(m_loop);
  }
  void stop() {
    pa_threaded_mainloop_lock(m_loop);
    close();
    pa_threaded_mainloop_unlock(m_loop);
  }

 private:
  void close() {
    if (!m_stream) return;
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
  }
  static void write(pa_stream* stream, std::size_t bytes, void* self) {
    auto& bare = *static_cast<BarePulse*>(self);
    std::vector<std::int16_t> wave(bytes / 2);
    for (std::int16_t& sample : wave) sample = (bare.m_written++ / 50) % 2 ? 8000 : -8000;
    pa_stream_write(stream, wave.data(), wave.size() * 2, nullptr, 0, PA_SEEK_RELATIVE);
  }

  pa_threaded_mainloop* m_loop = pa_threaded_mainloop_new();
  pa_context* m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "anchor");
  pa_stream* m_stream = nullptr;
  long m_written = 0;
};

void BM_BarePulseStreamToFirstSound(benchmark::State& state) {
  MonitorRecorder recorder;
  if (!RecorderDelivers(recorder, state)) return;
  BarePulse pulse;
  if (!pulse.connected()) return state.SkipWithError("no PulseAudio server");
  for (auto _ : state) {
    const auto start = Clock::now();
    pulse.open();
    if (!HeardSince(start, recorder, state)) return;
    ProcessEventsFor(std::chrono::milliseconds(200));
    pulse.stop();
    ProcessEventsFor(std::chrono::milliseconds(200));
  }
}
BENCHMARK(BM_BarePulseStreamToFirstSound)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
#endif

// output 0: the window's own (PulseAudio); 1: its Qt Multimedia output.
BENCHMARK(BM_PlayToFirstSound)
    ->ArgNames({"notes", "later", "output"})
    ->Args({10, 0, 0})
    ->Args({10, 1, 0})
    ->Args({10'000, 1, 0})
    ->Args({10, 0, 1})
    ->Args({10, 1, 1})
    ->Args({10'000, 1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  tonarik::SetUpApplication(app);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
