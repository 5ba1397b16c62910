// Which input 歌って入力 records through: the PulseAudio one where a server
// answers it, settled by its first good start, and Qt Multimedia's at a
// start where none does; against stand-ins that answer each start as a
// table says and record a sample of their own, so each case shows which
// input the recording came from.
#include <QTest>
#include <string>
#include <vector>

#include "server_audio_input.h"

using tonarik::AudioInput;
using tonarik::ServerAudioInput;

namespace {

struct Answer {
  std::optional<QString> reason;
  bool serverAnswered = true;
};
const Answer Records{};
const Answer NoServer{u"音声サーバーが動いていません。"_qs, false};
const Answer Silent{u"音声サーバーが応えません。"_qs, true};
const Answer NoDevice{u"録音の装置（マイク）がありません。"_qs, false};

// Records one sample, its letter's code, at each take after a good start.
class ScriptedInput final : public ServerAudioInput {
 public:
  ScriptedInput(char letter, std::vector<Answer> answers) : m_letter(letter), m_answers(std::move(answers)) {}
  std::optional<QString> start() override {
    m_last = m_next < m_answers.size() ? m_answers[m_next++] : Records;
    m_recording = !m_last.reason;
    return m_last.reason;
  }
  void stop() override { m_recording = false; }
  std::vector<float> takeSamples() override {
    return m_recording ? std::vector<float>{static_cast<float>(m_letter)} : std::vector<float>{};
  }
  int sampleRate() const override { return m_recording ? 44100 : 0; }
  std::optional<QString> failure() const override { return std::nullopt; }
  bool serverAnswered() const override { return m_last.serverAnswered; }

 private:
  char m_letter;
  std::vector<Answer> m_answers;
  std::size_t m_next = 0;
  Answer m_last;
  bool m_recording = false;
};

struct Case {
  const char* name;
  bool pulseLoads;
  std::vector<Answer> pulse;
  bool qtLoads;
  std::vector<Answer> qt;
  // Per start: its reason ("" when it records) and which input the take
  // after it came from (P, Q, or - for none).
  std::vector<std::pair<QString, char>> starts;
};

const QString ModuleMissing = u"音声入力の部品を読み込めませんでした（not found）。"_qs;

const std::vector<Case> Cases = {
    {"a server answers: it records, Qt is never asked",
     true,
     {Records, Records},
     true,
     {NoDevice},
     {{"", 'P'}, {"", 'P'}}},
    {"the server restarted between two recordings: each start is the server's",
     true,
     {Records, Silent, Records},
     true,
     {},
     {{"", 'P'}, {*Silent.reason, '-'}, {"", 'P'}}},
    {"no server: Qt records, and a server that comes up later is found",
     true,
     {NoServer, Records},
     true,
     {},
     {{"", 'Q'}, {"", 'P'}}},
    {"no server, and Qt finds no device: the server's reason",
     true,
     {NoServer},
     true,
     {NoDevice},
     {{*NoServer.reason, '-'}}},
    {"a build without the PulseAudio module: Qt records", false, {}, true, {}, {{"", 'Q'}}},
    {"neither module loads: the input's own reason", false, {}, false, {}, {{ModuleMissing, '-'}}},
};

class AudioInputChoiceTest final : public QObject {
  Q_OBJECT

 private slots:
  void recordsWhereAServerAnswers() {
    for (const Case& row : Cases) {
      tonarik::DeviceMaker<ServerAudioInput> pulse = [&] {
        return std::unique_ptr<ServerAudioInput>(new ScriptedInput('P', row.pulse));
      };
      if (!row.pulseLoads)
        pulse = [] {
          return tonarik::Expected<std::unique_ptr<ServerAudioInput>, QString>(tonarik::Unexpected(u"not found"_qs));
        };
      auto qt = [&]() -> tonarik::Expected<std::unique_ptr<AudioInput>, QString> {
        if (!row.qtLoads) return tonarik::Unexpected(u"not found"_qs);
        return std::unique_ptr<AudioInput>(new ScriptedInput('Q', row.qt));
      };
      const auto input = tonarik::MakeFallbackAudioInput(pulse, qt);
      for (std::size_t i = 0; i < row.starts.size(); ++i) {
        const QString reason = input->start().value_or(QString());
        const std::vector<float> take = input->takeSamples();
        const char from = take.empty() ? '-' : static_cast<char>(take.front());
        const QString where = QStringLiteral("%1, start %2").arg(QString::fromLatin1(row.name)).arg(i + 1);
        QVERIFY2(reason == row.starts[i].first, qPrintable(where + u": "_qs + reason));
        QVERIFY2(from == row.starts[i].second, qPrintable(where + u": recorded by "_qs + QChar::fromLatin1(from)));
        QCOMPARE(input->sampleRate(), from == '-' ? 0 : 44100);
      }
    }
  }
};

}  // namespace

QTEST_GUILESS_MAIN(AudioInputChoiceTest)
#include "audio_input_choice_test.moc"
