// Which output the window's sound goes through: the PulseAudio one where a
// server answers it, settled by its first good start, and Qt Multimedia's
// at a start where none does; against stand-ins that answer each start as
// a table says.
#include <QTest>
#include <string>
#include <vector>

#include "server_sound_output.h"

using tonarik::AudioOutput;
using tonarik::ServerAudioOutput;
using tonarik::ToneStream;

namespace {

// One start's answer: its reason (none when it sounds) and whether a
// server answered it.
struct Answer {
  std::optional<QString> reason;
  bool serverAnswered = true;
};
const Answer Sounds{};
const Answer NoServer{u"音声サーバーが動いていません。"_qs, false};
const Answer Refused{u"音声の出力先がありません。"_qs, true};
const Answer QtFails{u"音声の出力を開けませんでした。"_qs, false};

// Answers its starts from `answers` in turn and writes its letter into
// `log` at each, the small letter at each stop.
class ScriptedOutput final : public ServerAudioOutput {
 public:
  ScriptedOutput(char letter, std::vector<Answer> answers, std::string& log)
      : m_letter(letter), m_answers(std::move(answers)), m_log(log) {}
  std::optional<QString> start(ToneStream) override {
    m_log += m_letter;
    m_last = m_next < m_answers.size() ? m_answers[m_next++] : Sounds;
    return m_last.reason;
  }
  void stop() override { m_log += static_cast<char>(m_letter - 'A' + 'a'); }
  std::int64_t playedSamples() const override { return 0; }
  std::optional<QString> failure() const override { return std::nullopt; }
  bool serverAnswered() const override { return m_last.serverAnswered; }

 private:
  char m_letter;
  std::vector<Answer> m_answers;
  std::string& m_log;
  std::size_t m_next = 0;
  Answer m_last;
};

struct Case {
  const char* name;
  bool preferredLoads;  // its module loads (false: missing from the build or the folder)
  std::vector<Answer> preferred;
  bool fallbackLoads;
  std::vector<Answer> fallback;
  // What each start returns, and which outputs were started (P, F) and
  // stopped (p, f), in order.
  std::vector<std::optional<QString>> results;
  std::string asked;
};

const QString ModuleMissing = u"音声出力の部品を読み込めませんでした（not found）。"_qs;

const std::vector<Case> Cases = {
    {"a server answers: its output plays, the fallback is never loaded",
     true,
     {Sounds, Sounds},
     true,
     {},
     {std::nullopt, std::nullopt},
     "PP"},
    {"no server: Qt plays; each start asks the server first, and one that comes up stays",
     true,
     {NoServer, NoServer, Sounds, Sounds},
     true,
     {},
     {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
     "PFfPFfPP"},
    {"no server and Qt fails: the server's reason; the next start asks the server again",
     true,
     {NoServer, Sounds},
     true,
     {QtFails},
     {NoServer.reason, std::nullopt},
     "PFP"},
    {"a server that answers but cannot play: its reason, no fallback",
     true,
     {Refused, Sounds},
     true,
     {},
     {Refused.reason, std::nullopt},
     "PP"},
    {"the server restarting after a good start: its reason, then it plays again",
     true,
     {Sounds, NoServer, Sounds},
     true,
     {},
     {std::nullopt, NoServer.reason, std::nullopt},
     "PPP"},
    {"the PulseAudio module missing: Qt plays", false, {}, true, {}, {std::nullopt, std::nullopt}, "FfF"},
    {"neither module loads: why the fallback's did not", false, {}, false, {}, {ModuleMissing}, ""},
};

class AudioOutputChoiceTest final : public QObject {
  Q_OBJECT

 private slots:
  void choosesWhereAServerAnswers() {
    for (const Case& row : Cases) {
      std::string log;
      tonarik::AudioOutputMaker<ServerAudioOutput> preferred = [&] {
        return std::unique_ptr<ServerAudioOutput>(new ScriptedOutput('P', row.preferred, log));
      };
      if (!row.preferredLoads)
        preferred = [] {
          return tonarik::Expected<std::unique_ptr<ServerAudioOutput>, QString>(tonarik::Unexpected(u"not found"_qs));
        };
      auto fallback = [&]() -> tonarik::Expected<std::unique_ptr<AudioOutput>, QString> {
        if (!row.fallbackLoads) return tonarik::Unexpected(u"not found"_qs);
        return std::unique_ptr<AudioOutput>(new ScriptedOutput('F', row.fallback, log));
      };
      const auto output = tonarik::MakeFallbackAudioOutput(preferred, fallback);
      for (std::size_t i = 0; i < row.results.size(); ++i) {
        const auto result = output->start(ToneStream({}, {}));
        QVERIFY2(result == row.results[i], qPrintable(QStringLiteral("%1, start %2: %3")
                                                          .arg(QString::fromLatin1(row.name))
                                                          .arg(i + 1)
                                                          .arg(result.value_or(u"sounds"_qs))));
      }
      QVERIFY2(log == row.asked, qPrintable(QStringLiteral("%1: asked %2").arg(row.name, log.c_str())));
    }
  }
};

}  // namespace

QTEST_GUILESS_MAIN(AudioOutputChoiceTest)
#include "sound_output_choice_test.moc"
