// Reading one ABC tune into one voice.
#include "abc_tune_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "abc_tune_reading.h"
#include "text_melody_reading.h"
#include "utf8.h"

namespace tonarik {
namespace abc {

MelodyVoice TuneReader::read() {
  for (std::size_t l = m_first; l < m_end; ++l) {
    m_line = &m_lines[l];
    const std::string_view text = m_line->text;
    if (text.substr(0, 11) == "%%begintext") m_inText = true;
    if (text.substr(0, 9) == "%%endtext") m_inText = false;
    if (m_inText || text.substr(0, 2) == "%%") continue;
    if (IsAbcFieldLine(text)) {
      fieldLine(text);
    } else if (!m_header || !IsBlankAbcLine(WithoutAbcComment(text))) {
      // Music before K: is a tune without a key, as many files have.
      if (m_header) endHeader();
      music(WithoutAbcComment(text));
    }
  }
  return voice();
}

void TuneReader::endHeader() {
  m_header = false;
  if (!m_unitSet) m_unit = m_meter < 0.75 ? 1.0 / 16 : DefaultUnit;
}

void TuneReader::fieldLine(std::string_view text) {
  const char field = text[0];
  field_(field, WithoutAbcComment(text.substr(2)));
  if (field == 'K' && m_header) {
    endHeader();
    m_voice = m_firstVoice.value_or("1");
  }
}

void TuneReader::field_(char field, std::string_view value) {
  value = AbcTrimmed(value);
  switch (field) {
    case 'K':
      if (!ours()) break;
      ApplyAbcKeyField(value, m_key);
      m_bar.clear();
      break;
    case 'L':
      if (!ours()) break;
      if (const auto unit = AbcFractionOf(value); unit && *unit > 0 && *unit <= 16) {
        m_unit = *unit;
        m_unitSet = true;
      }
      break;
    case 'M':
      if (ours()) meter(value);
      break;
    case 'Q':
      tempo(value);
      break;
    case 'P':
      if (m_header) {
        m_items.setPartOrder(value);
      } else {
        m_items.startPart(value);
      }
      break;
    case 'V':
      voiceField(value);
      break;
    default:
      break;
  }
}

void TuneReader::meter(std::string_view value) {
  if (value == "none" || value.empty()) {
    m_meter = 1;
  } else if (const auto meter = AbcFractionOf(value); meter && *meter > 0 && *meter <= 64) {
    m_meter = *meter;
    if (!m_firstMeter) m_firstMeter = *meter;
  }
  if (!m_header && !m_unitSet) m_unit = m_meter < 0.75 ? 1.0 / 16 : DefaultUnit;
}

void TuneReader::voiceField(std::string_view value) {
  const std::string_view id = value.substr(0, std::min(value.size(), value.find_first_of(" \t")));
  if (!m_firstVoice) {
    // Notes before the first V: belong to the first voice, as "1".
    m_firstVoice = m_items.empty() ? std::string(id) : std::string("1");
  }
  m_voice = std::string(id);
}

void TuneReader::tempo(std::string_view value) {
  const auto bpm = AbcTempoBpm(value);
  if (!bpm) return;
  if (!m_tempo) {
    m_tempo = *bpm;
  } else if (*m_tempo != *bpm && !m_tempoChangeWarned) {
    warn(0, u"途中のテンポの変更は使わず、最初のテンポにしました");
    m_tempoChangeWarned = true;
  }
}

void TuneReader::music(std::string_view text) {
  m_text = text;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!ours()) {
      otherVoice(i);
    } else if (m_skipToBar && text[i] != '|' && text[i] != ':') {
      ++i;
    } else if (!skippedMark(i) && !structure(i)) {
      sound(i);
    }
  }
}

// Another voice's music; only an inline [V:…] can bring the first back.
void TuneReader::otherVoice(std::size_t& i) {
  if (m_text.substr(i, 3) == "[V:") {
    const std::size_t close = m_text.find(']', i);
    const std::size_t stop = close == std::string_view::npos ? m_text.size() : close;
    field_('V', m_text.substr(i + 3, stop - i - 3));
    i = stop;
  }
  ++i;
}

// What takes no time and is passed over: blanks, chord symbols,
// decorations, grace notes (counted). Whether there was one at `i`.
bool TuneReader::skippedMark(std::size_t& i) {
  const std::string_view text = m_text;
  const char c = text[i];
  if (IsAbcBlank(c) || c == '`' || c == '\\' || c == ')' || c == 'y' || c == '*') {
    ++i;
  } else if (c == '"') {
    const std::size_t close = text.find('"', i + 1);
    i = close == std::string_view::npos ? text.size() : close + 1;
  } else if (c == '!' || c == '+') {
    // A decoration; a lone "!" is an old line break.
    const std::size_t close = text.find(c, i + 1);
    i = close == std::string_view::npos ? i + 1 : close + 1;
  } else if (c == '{') {
    const std::size_t close = text.find('}', i + 1);
    const std::size_t stop = close == std::string_view::npos ? text.size() : close;
    for (std::size_t g = i + 1; g < stop; ++g)
      if (AbcLetterIndex(text[g])) ++m_graceNotes;
    i = stop == text.size() ? stop : stop + 1;
  } else if (c == '.' || c == '~' || (c >= 'H' && c <= 'W') || (c >= 'h' && c <= 'w')) {
    ++i;  // a decoration of one letter
  } else {
    return false;
  }
  return true;
}

// Tuplets, bars, endings, inline fields, an overlaid voice. Whether there
// was one at `i`.
bool TuneReader::structure(std::size_t& i) {
  const std::string_view text = m_text;
  const char c = text[i];
  const char next = i + 1 < text.size() ? text[i + 1] : '\0';
  if (c == '(') {
    tuplet(i);
  } else if (c == '|' || c == ':' || (c == '[' && next == '|')) {
    bar(i);
  } else if (c == '[' && next >= '0' && next <= '9') {
    ++i;
    ending(i);
  } else if (c == '[' && i + 2 < text.size() && IsAbcFieldLine(text.substr(i + 1))) {
    const std::size_t close = text.find(']', i);
    const std::size_t stop = close == std::string_view::npos ? text.size() : close;
    field_(text[i + 1], text.substr(i + 3, stop - i - 3));
    i = stop == text.size() ? stop : stop + 1;
  } else if (c == '&') {
    // A voice overlaid on the first: the rest of its bar is skipped.
    m_skipToBar = true;
    ++i;
  } else {
    return false;
  }
  return true;
}

// Notes, chords, rests and ties; anything else is skipped and reported.
void TuneReader::sound(std::size_t& i) {
  const std::string_view text = m_text;
  const char c = text[i];
  if (c == '[') {
    chord(i);
  } else if (IsAccidentalOrLetter(c)) {
    const std::size_t start = i;
    if (const auto note = noteAt(i)) {
      addItem({note->first, note->second, false, false});
      after(i);
    } else {
      skipped(start);
      i = std::max(i, start + 1);
    }
  } else if (c == 'z' || c == 'x') {
    ++i;
    addItem({0, 4 * m_unit * length(i), true, false});
    after(i);
  } else if (c == 'Z' || c == 'X') {
    ++i;
    const int bars = AbcDigitsAt(text, i).value_or(1);
    addItem({0, 4 * m_meter * std::min(bars, 10000), true, false});
  } else if (c == '-') {
    ++i;  // a tie after a blank or a bar, taken as the note's
    tieLast();
  } else {
    skipped(i);
    ++i;
  }
}

void TuneReader::tieLast() {
  if (AbcItem* last = m_items.last(); last != nullptr && !last->rest) last->tieToNext = true;
}

void TuneReader::addItem(AbcItem item) {
  if (m_firstVoice && m_voice != *m_firstVoice) return;
  if (!m_firstVoice && !item.rest) m_firstVoice = m_voice;
  item.beats *= m_nextFactor;
  m_nextFactor = 1;
  if (m_tupletLeft > 0) {
    item.beats *= m_tupletFactor;
    --m_tupletLeft;
  }
  if (!m_items.add(item)) tooLong();
}

void TuneReader::tooLong() {
  if (m_tooLongWarned) return;
  m_tooLongWarned = true;
  warn(0, u"曲が長すぎるので、途中までを読みました");
}

void TuneReader::skipped(std::size_t index) {
  const auto byte = static_cast<unsigned char>(m_text[index]);
  SkippedCharacter& seen = m_skipped[byte < 0x80 ? byte : 0];
  if (seen.count++ == 0) {
    seen.line = m_line->number;
    seen.column = AbcColumnOf(m_text, index);
  }
}

void TuneReader::warn(std::size_t index, std::u16string_view text) {
  m_warnings.push_back(PlaceText(m_line->number, AbcColumnOf(m_line->text, index)) + std::u16string(text));
}

MelodyVoice TuneReader::voice() {
  MelodyVoice voice;
  voice.tempoBpm = m_tempo.value_or(DefaultTempo);
  voice.chordsReduced = m_chordsReduced;
  voice.beatsPerBar = 4 * m_firstMeter.value_or(m_meter);
  AbcPlayedItems::Played played = std::move(m_items).played();
  if (played.cut) tooLong();
  voice.notes.reserve(played.items.size());
  double time = 0;
  bool tieOpen = false;
  for (const AbcItem& item : played.items) {
    if (item.rest) {
      tieOpen = false;
    } else if (tieOpen && voice.notes.back().midiPitch == item.pitch) {
      voice.notes.back().durationBeats += item.beats;
    } else {
      voice.notes.push_back({item.pitch, time, item.beats});
    }
    tieOpen = !item.rest && item.tieToNext;
    time += item.beats;
  }
  voice.endBeats = time;
  voice.warnings = std::move(m_warnings);
  addSkippedWarnings(voice);
  return voice;
}

// Grace notes are told once, by their own line; each character skipped
// by one line with its first place and count.
void TuneReader::addSkippedWarnings(MelodyVoice& voice) const {
  if (m_graceNotes > 0) voice.warnings.push_back(u"装飾音 " + DecimalText(m_graceNotes) + u" 個を読み飛ばしました");
  for (std::size_t c = 0; c < m_skipped.size(); ++c) {
    const SkippedCharacter& seen = m_skipped[c];
    if (seen.count == 0) continue;
    std::u16string text = PlaceText(seen.line, seen.column) +
                          (c == 0 ? std::u16string(u"使えない文字") : CharacterText(static_cast<char>(c))) +
                          u"を読み飛ばしました";
    if (seen.count > 1) text += u"（全部で " + DecimalText(seen.count) + u" 回）";
    voice.warnings.push_back(std::move(text));
    voice.skippedCommands += seen.count;
  }
}

}  // namespace abc

MelodyVoice ReadAbcTune(const std::vector<AbcLine>& lines, std::size_t first, std::size_t end) {
  return abc::TuneReader(lines, first, end).read();
}

}  // namespace tonarik
