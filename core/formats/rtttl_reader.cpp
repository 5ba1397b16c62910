// The RTTTL reader: one voice from a ringtone text, with errors by line and column.
#include "rtttl_reader.h"

#include <array>
#include <optional>

namespace tonarik {
namespace {

constexpr int DefaultDuration = 4;
constexpr int DefaultOctave = 6;
constexpr int DefaultBeatsPerMinute = 63;
constexpr int HighestBeatsPerMinute = 999;

// Semitones above C of the note letters a-h (h is b, as in German names).
constexpr std::array<int, 8> LetterSemitone = {9, 11, 0, 2, 4, 5, 7, 11};

class RtttlParser {
 public:
  explicit RtttlParser(std::string_view text, CancelCheck cancel) : m_cursor(text), m_cancel(cancel) {}

  TextMelodyReading read() {
    while (!m_cursor.atEnd() && m_cursor.peek() != ':') m_cursor.advance();
    if (m_cursor.atEnd()) return failure(u"名前の後の「:」がありません（名前:d=4,o=6,b=63:音符 の形です）");
    m_cursor.advance();
    if (auto error = settings()) return Unexpected(*error);
    if (auto error = notes()) return Unexpected(*error);
    m_voice.tempoBpm = m_beatsPerMinute;
    m_voice.endBeats = m_time;
    return std::move(m_voice);
  }

 private:
  TextMelodyReading failure(std::u16string message) { return Unexpected(m_cursor.errorHere(std::move(message))); }

  // The middle section: "d=4,o=6,b=63" in any order, any of them left out.
  std::optional<TextReadError> settings() {
    while (true) {
      m_cursor.skipBlanks();
      const char c = AsciiLower(m_cursor.peek());
      if (c == ':') {
        m_cursor.advance();
        return std::nullopt;
      }
      if (m_cursor.atEnd()) return m_cursor.errorHere(u"設定の後の「:」がありません");
      if (c == ',') {
        m_cursor.advance();
        continue;
      }
      const int line = m_cursor.line();
      const int column = m_cursor.column();
      m_cursor.advance();
      m_cursor.skipBlanks();
      if (m_cursor.peek() != '=') return m_cursor.errorHere(u"設定の「=」がありません");
      m_cursor.advance();
      m_cursor.skipBlanks();
      const TextReadError valueAt = m_cursor.errorHere(u"");
      const auto value = m_cursor.number();
      if (!value) return m_cursor.errorHere(u"設定の「=」の後に数がありません");
      auto wrong = [&](std::u16string_view what) {
        return TextReadError{valueAt.line, valueAt.column, std::u16string(what)};
      };
      if (c == 'd') {
        if (!IsNoteLengthNumber(*value)) return wrong(u"d は 1, 2, 4, 8, 16, 32, 64 のどれかです");
        m_duration = *value;
      } else if (c == 'o') {
        if (*value > 9) return wrong(u"o は 0 から 9 までです");
        m_octave = *value;
      } else if (c == 'b') {
        if (*value < 1 || *value > HighestBeatsPerMinute) return wrong(u"b は 1 から 999 までです");
        m_beatsPerMinute = *value;
      } else {
        m_voice.warnings.push_back(PlaceText(line, column) + u"知らない設定を読み飛ばしました");
        ++m_voice.skippedCommands;
      }
    }
  }

  // Notes separated by commas, or by blanks and line breaks alone. A token
  // that is no note is skipped with a warning at its place, so one odd
  // token does not lose the whole ringtone.
  std::optional<TextReadError> notes() {
    while (true) {
      m_cancel.step();
      m_cursor.skipBlanks();
      if (m_cursor.atEnd()) return std::nullopt;
      if (m_cursor.peek() == ',') {  // an empty note, as a trailing comma leaves
        m_cursor.advance();
        continue;
      }
      const TextReadError start = m_cursor.errorHere(u"");
      const std::size_t notesBefore = m_voice.notes.size();
      const double timeBefore = m_time;
      std::optional<TextReadError> problem = note();
      if (!problem && !atSeparator())
        problem = m_cursor.errorHere(CharacterText(m_cursor.peek()) + u"は音符の一部ではありません");
      if (problem) {
        m_voice.warnings.push_back(PlaceText(start.line, start.column) + problem->message +
                                   u"。この音符を読み飛ばしました");
        ++m_voice.skippedCommands;
        m_voice.notes.resize(notesBefore);
        m_time = timeBefore;
        while (!atSeparator()) m_cursor.advance();
      }
    }
  }

  bool atSeparator() const {
    const char c = m_cursor.peek();
    return m_cursor.atEnd() || c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
  }

  std::optional<TextReadError> note() {
    const TextReadError durationAt = m_cursor.errorHere(u"");
    int duration = m_duration;
    if (const auto value = m_cursor.number()) {
      if (!IsNoteLengthNumber(*value))
        return TextReadError{durationAt.line, durationAt.column,
                             u"長さ " + DecimalText(*value) + u" は使えません（1, 2, 4, 8, 16, 32, 64）"};
      duration = *value;
    }
    // "#f", a sharp written before its note, as some phones save it.
    int semitone = 0;
    if (m_cursor.peek() == '#') {
      semitone = 1;
      m_cursor.advance();
    }
    const char letter = AsciiLower(m_cursor.peek());
    const bool rest = letter == 'p';
    if (!rest && (letter < 'a' || letter > 'h'))
      return m_cursor.errorHere(CharacterText(m_cursor.peek()) + u"は音符ではありません（a から g、休符は p）");
    m_cursor.advance();
    if (!rest) semitone += LetterSemitone[static_cast<std::size_t>(letter - 'a')];
    if (m_cursor.peek() == '#') {
      ++semitone;
      m_cursor.advance();
    } else if (AsciiLower(m_cursor.peek()) == 'b' && !rest) {  // "db": D flat, the same key as C sharp
      --semitone;
      m_cursor.advance();
    }
    bool dotted = false;
    if (m_cursor.peek() == '.') {
      dotted = true;
      m_cursor.advance();
    }
    int octave = m_octave;
    if (m_cursor.peek() >= '0' && m_cursor.peek() <= '9') {
      octave = m_cursor.peek() - '0';
      m_cursor.advance();
    }
    if (m_cursor.peek() == '.') {
      if (dotted) return m_cursor.errorHere(u"付点は一つだけです");
      dotted = true;
      m_cursor.advance();
    }
    const double beats = 4.0 / duration * (dotted ? 1.5 : 1.0);
    if (!rest) m_voice.notes.push_back({12 * (octave + 1) + semitone, m_time, beats});
    m_time += beats;
    return std::nullopt;
  }

  TextCursor m_cursor;
  MelodyVoice m_voice;
  int m_duration = DefaultDuration;
  int m_octave = DefaultOctave;
  int m_beatsPerMinute = DefaultBeatsPerMinute;
  double m_time = 0;
  CancelCheck m_cancel;
};

}  // namespace

TextMelodyReading ReadRtttl(std::string_view text, CancelCheck cancel) { return RtttlParser(text, cancel).read(); }

}  // namespace tonarik
