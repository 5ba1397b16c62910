#pragma once
// What the readers of text melodies (MML, RTTTL) give, and the cursor they
// share over the bytes of the text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "expected.h"
#include "melody_voice.h"
#include "text_format.h"

namespace tonarik {

struct TextReadError {
  int line = 1;    // from 1
  int column = 1;  // from 1, in characters
  std::u16string message;

  bool operator==(const TextReadError&) const = default;
};

// The voice a text melody holds, or the first error in it.
using TextMelodyReading = Expected<MelodyVoice, TextReadError>;

// A cursor over UTF-8 text that knows its line and column. Every read checks
// the end first; past the end it reads '\0', which no grammar accepts.
class TextCursor {
 public:
  explicit TextCursor(std::string_view text) : m_text(text) {
    if (m_text.substr(0, 3) == "\xEF\xBB\xBF") m_position = 3;
  }

  bool atEnd() const { return m_position >= m_text.size(); }
  char peek() const { return atEnd() ? '\0' : m_text[m_position]; }
  int line() const { return m_line; }
  int column() const { return m_column; }

  // Moves past one character: a whole UTF-8 sequence, or CR LF as one line break.
  void advance() {
    if (atEnd()) return;
    const auto byte = static_cast<unsigned char>(m_text[m_position++]);
    if (byte == '\n' || byte == '\r') {
      if (byte == '\r' && peek() == '\n') ++m_position;
      ++m_line;
      m_column = 1;
      return;
    }
    while (!atEnd() && (static_cast<unsigned char>(m_text[m_position]) & 0xC0) == 0x80) ++m_position;
    ++m_column;
  }

  // Blanks of either width are no part of a melody.
  void skipBlanks() {
    for (;;) {
      const char c = peek();
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        advance();
      } else if (m_text.substr(m_position, 3) == "\xE3\x80\x80") {  // U+3000
        advance();
      } else {
        return;
      }
    }
  }

  // A run of decimal digits, or nothing when there is none. A number too
  // long to mean anything here stops at a value no caller accepts.
  std::optional<int> number() {
    if (peek() < '0' || peek() > '9') return std::nullopt;
    int value = 0;
    while (peek() >= '0' && peek() <= '9') {
      if (value < 1000000) value = value * 10 + (peek() - '0');
      advance();
    }
    return value;
  }

  TextReadError errorHere(std::u16string message) const { return {m_line, m_column, std::move(message)}; }

 private:
  std::string_view m_text;
  std::size_t m_position = 0;
  int m_line = 1;
  int m_column = 1;
};

// The note lengths both notations write as a fraction of a whole note.
inline bool IsNoteLengthNumber(int value) {
  for (int allowed : {1, 2, 4, 8, 16, 32, 64})
    if (value == allowed) return true;
  return false;
}

// The character at the cursor for a message: itself when printable ASCII,
// else a description.
inline std::u16string CharacterText(char c) {
  if (c == '\0') return u"テキストの終わり";
  if (static_cast<unsigned char>(c) >= 0x21 && static_cast<unsigned char>(c) < 0x7F)
    return std::u16string(u"「") + static_cast<char16_t>(c) + u"」";
  return u"使えない文字";
}

}  // namespace tonarik
