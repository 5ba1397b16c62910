// Tests of the code reader, and of the entry composer as its inverse.
#include "code_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "code_file.h"
#include "entry_composer.h"
#include "note_composer.h"
#include "note_tables.h"
#include "worked_example.h"

namespace tonarik {
namespace {

constexpr std::int16_t Do = 0, Re = 1, Mi = 2, Fa = 3, So = 4, Ti = 6, Rest = 7;
constexpr std::int16_t Natural = 0, Sharp = 1;
constexpr std::int16_t Middle = 0, Low = 1, High = 2;

CodeNote Note(std::int16_t pitch, std::int16_t sharp = Natural, std::int16_t reg = Middle, std::int16_t length = 0) {
  return CodeNote{pitch, sharp, reg, length};
}

CodeEntry Entry(CodeNote n, std::size_t first, std::size_t last) { return CodeEntry{n, TextRange{first, last}}; }

CodeProblem Problem(std::size_t first, std::size_t last, int line, int column, std::u16string message) {
  return CodeProblem{TextRange{first, last}, line, column, std::move(message)};
}

// The text read by CodeNotesReader in the smallest pieces it takes: each
// ends just after a blank other than CR.
CodeNotesReading ReadInPieces(std::u16string_view text) {
  CodeNotesReading reading;
  CodeNotesReader reader(
      [&](std::span<const CodeNote> notes) { reading.notes.insert(reading.notes.end(), notes.begin(), notes.end()); });
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsCodeBlank(text[i]) || text[i] == u'\r') continue;
    reader.read(text.substr(start, i + 1 - start));
    start = i + 1;
  }
  reader.read(text.substr(start));
  reading.problems = reader.finish();
  return reading;
}

std::vector<CodeNote> NotesOf(const CodeReading& reading) {
  std::vector<CodeNote> notes;
  for (const auto& e : reading.entries) notes.push_back(e.note);
  return notes;
}

// What the reader gives back for a note: the composer writes no semitone
// or register for a rest and no semitone for ミ and シ.
CodeNote Normalised(CodeNote n) {
  if (n.pitchIndex == Rest) n.sharpIndex = n.registerIndex = 0;
  if (n.pitchIndex == Mi || n.pitchIndex == Ti) n.sharpIndex = 0;
  return n;
}

std::u16string KeyText(std::int16_t pitch) { return std::u16string(1, pitch == Rest ? u'0' : char16_t(u'1' + pitch)); }

TEST(ReadCode, EveryKeyAndPressCount) {
  struct Presses {
    std::u16string suffix;
    std::int16_t reg, sharp;
  };
  const Presses ordinary[] = {
      {u"", Middle, Natural}, {u"×2", Middle, Sharp}, {u"×3", Low, Natural},
      {u"×4", Low, Sharp},    {u"×5", High, Natural}, {u"×6", High, Sharp},
  };
  const Presses miTi[] = {{u"", Middle, Natural}, {u"×2", Low, Natural}, {u"×3", High, Natural}};

  for (std::int16_t pitch : {Do, Re, Fa, So, std::int16_t{5}}) {
    for (const auto& p : ordinary) {
      const std::u16string text = KeyText(pitch) + p.suffix;
      EXPECT_EQ(ReadCode(text), (CodeReading{{Entry(Note(pitch, p.sharp, p.reg), 0, text.size() - 1)}, {}}))
          << "pitch " << pitch << " suffix size " << p.suffix.size();
    }
  }
  for (std::int16_t pitch : {Mi, Ti}) {
    for (const auto& p : miTi) {
      const std::u16string text = KeyText(pitch) + p.suffix;
      EXPECT_EQ(ReadCode(text), (CodeReading{{Entry(Note(pitch, p.sharp, p.reg), 0, text.size() - 1)}, {}}))
          << "pitch " << pitch << " suffix size " << p.suffix.size();
    }
  }
  EXPECT_EQ(ReadCode(u"0"), (CodeReading{{Entry(Note(Rest), 0, 0)}, {}}));
}

TEST(ReadCode, TextsAndTheirEntries) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<CodeEntry> entries;
  };
  const Case cases[] = {
      {"empty", u"", {}},
      {"blanks and line breaks only", u"　 \t\r\n\r\n\u2028", {}},
      {"worked example",
       std::u16string(testing::WorkedExampleCode),
       {Entry(Note(Do), 0, 0), Entry(Note(Do, Natural, Middle, 2), 6, 11), Entry(Note(Mi, Natural, Low, 1), 14, 19),
        Entry(Note(Fa, Sharp, High, 3), 22, 29), Entry(Note(Rest, Natural, Middle, 4), 32, 37),
        Entry(Note(Rest, Natural, Middle, 1), 43, 48)}},
      {"every length after a note",
       u"1　　*　　2　　*×7　　",
       {Entry(Note(Do, Natural, Middle, 1), 0, 3), Entry(Note(Re, Natural, Middle, 7), 6, 11)}},
      {"single star after a rest", u"0　　*　　", {Entry(Note(Rest, Natural, Middle, 1), 0, 3)}},
      {"one press written out", u"1×1　3×1", {Entry(Note(Do), 0, 2), Entry(Note(Mi), 4, 6)}},
      {"hand-edited blanks and line breaks",
       u"1 2\t3\n4\r\n5\r6\u20287\u2029 *",
       {Entry(Note(Do), 0, 0), Entry(Note(Re), 2, 2), Entry(Note(Mi), 4, 4), Entry(Note(Fa), 6, 6),
        Entry(Note(So), 9, 9), Entry(Note(5), 11, 11), Entry(Note(Ti, Natural, Middle, 1), 13, 16)}},
      {"length on the next line", u"1\r\n*×3", {Entry(Note(Do, Natural, Middle, 3), 0, 5)}},
      {"x and X for ×",
       u"1x2 *X3 3X2",
       {Entry(Note(Do, Sharp, Middle, 3), 0, 6), Entry(Note(Mi, Natural, Low), 8, 10)}},
      {"full-width keys, star and x as an input method types them",
       u"１ｘ２　＊Ｘ３　３×２　０　＊ｘ４",
       {Entry(Note(Do, Sharp, Middle, 3), 0, 6), Entry(Note(Mi, Natural, Low), 8, 10),
        Entry(Note(Rest, Natural, Middle, 4), 12, 16)}},
      {"glued length", u"1*×2", {Entry(Note(Do, Natural, Middle, 2), 0, 3)}},
      {"glued keys",
       u"12×3*→1",
       {Entry(Note(Do), 0, 0), Entry(Note(Re, Natural, Low, 1), 1, 4), Entry(Note(Do), 6, 6)}},
      {"arrow between different pitches and at the start",
       u"→　1　→　2",
       {Entry(Note(Do), 2, 2), Entry(Note(Re), 6, 6)}},
      {"repeat with its arrow", u"0　　→　　0", {Entry(Note(Rest), 0, 0), Entry(Note(Rest), 6, 6)}},
  };
  for (const auto& c : cases) {
    const CodeReading reading = ReadCode(c.text);
    EXPECT_EQ(reading.entries, c.entries) << c.name;
    EXPECT_TRUE(reading.problems.empty()) << c.name;
    EXPECT_EQ(ReadCodeNotes(c.text), (CodeNotesReading{NotesOf(reading), {}})) << c.name;
    EXPECT_EQ(ReadInPieces(c.text), ReadCodeNotes(c.text)) << c.name;
  }
}

TEST(ReadCode, FaultyTextsAndTheirProblems) {
  const std::u16string noKey = u"ここに書けない文字です";
  const std::u16string miTiCount = u"ミとシのキーは3回までです";
  const std::u16string otherCount = u"ド・レ・ファ・ソ・ラのキーは6回までです";
  const std::u16string belowOne = u"押す回数は1回からです";
  const std::u16string restCount = u"休符の0は1回だけ押します";
  const std::u16string countWithoutKey = u"×の前にキーがありません";
  const std::u16string countMissing = u"×のあとに押す回数を書いてください";
  const std::u16string lengthCount = u"*は1回から7回までです";
  const std::u16string noNote = u"この*の前に音符がありません";
  const std::u16string secondLength = u"この音符の長さはもう書かれています";
  const std::u16string repeat = u"同じキーが続くときは間に→を入れてください";

  struct Case {
    const char* name;
    std::u16string text;
    std::vector<CodeProblem> problems;
    std::vector<CodeEntry> entries;
  };
  const Case cases[] = {
      {"a word between notes is one problem",
       u"1　ドレ　2",
       {Problem(2, 3, 1, 3, noKey)},
       {Entry(Note(Do), 0, 0), Entry(Note(Re), 5, 5)}},
      {"no key 8 or 9", u"8　9", {Problem(0, 0, 1, 1, noKey), Problem(2, 2, 1, 3, noKey)}, {}},
      {"full-width 8 and 9, as the others no keys",
       u"８　９",
       {Problem(0, 0, 1, 1, noKey), Problem(2, 2, 1, 3, noKey)},
       {}},
      {"× with no key before it",
       u"×2　x3　×-1　ド×2　xyz",
       {Problem(0, 1, 1, 1, countWithoutKey), Problem(3, 4, 1, 4, countWithoutKey),
        Problem(6, 8, 1, 7, countWithoutKey), Problem(10, 12, 1, 11, noKey), Problem(14, 16, 1, 15, noKey)},
       {}},
      {"ミ pressed four times", u"3×4", {Problem(0, 2, 1, 1, miTiCount)}, {}},
      {"シ pressed six times", u"7×6", {Problem(0, 2, 1, 1, miTiCount)}, {}},
      {"ド pressed seven times", u"1×7", {Problem(0, 2, 1, 1, otherCount)}, {}},
      {"a count of many digits", u"1×23", {Problem(0, 3, 1, 1, otherCount)}, {}},
      {"no presses", u"1×0", {Problem(0, 2, 1, 1, belowOne)}, {}},
      {"negative presses", u"1×-1", {Problem(0, 3, 1, 1, belowOne)}, {}},
      {"rest pressed twice", u"0×2", {Problem(0, 2, 1, 1, restCount)}, {}},
      {"× with no number", u"1×　2", {Problem(0, 1, 1, 1, countMissing)}, {Entry(Note(Re), 3, 3)}},
      {"the length of a faulty note goes with it",
       u"3×4　*×2　5",
       {Problem(0, 2, 1, 1, miTiCount)},
       {Entry(Note(So), 8, 8)}},
      {"length at the start", u"*×2　1", {Problem(0, 2, 1, 1, noNote)}, {Entry(Note(Do), 4, 4)}},
      {"length after the arrow", u"1　→　*", {Problem(4, 4, 1, 5, noNote)}, {Entry(Note(Do), 0, 0)}},
      {"second length", u"1　*　*×2", {Problem(4, 6, 1, 5, secondLength)}, {Entry(Note(Do, Natural, Middle, 1), 0, 2)}},
      {"length eight", u"1　*×8", {Problem(2, 4, 1, 3, lengthCount)}, {Entry(Note(Do), 0, 0)}},
      {"length zero", u"1　*×0", {Problem(2, 4, 1, 3, lengthCount)}, {Entry(Note(Do), 0, 0)}},
      {"length with no number", u"1　*×", {Problem(2, 3, 1, 3, countMissing)}, {Entry(Note(Do), 0, 0)}},
      // What the composer writes when no length was chosen.
      {"length minus one", u"0　　*×-1　　", {Problem(3, 6, 1, 4, lengthCount)}, {Entry(Note(Rest), 0, 0)}},
      {"same key twice",
       u"1　1×2",
       {Problem(2, 4, 1, 3, repeat)},
       {Entry(Note(Do), 0, 0), Entry(Note(Do, Sharp), 2, 4)}},
      {"a faulty note between the same keys",
       u"1　3×4　1",
       {Problem(2, 4, 1, 3, miTiCount)},
       {Entry(Note(Do), 0, 0), Entry(Note(Do), 6, 6)}},
      {"same key after a faulty note of that key",
       u"3×4　3",
       {Problem(0, 2, 1, 1, miTiCount), Problem(4, 4, 1, 5, repeat)},
       {Entry(Note(Mi), 4, 4)}},
      {"same key twice across its length",
       u"1　*　1",
       {Problem(4, 4, 1, 5, repeat)},
       {Entry(Note(Do, Natural, Middle, 1), 0, 2), Entry(Note(Do), 4, 4)}},
      {"two rests glued", u"00", {Problem(1, 1, 1, 2, repeat)}, {Entry(Note(Rest), 0, 0), Entry(Note(Rest), 1, 1)}},
      {"lines by LF, CR LF, CR and U+2028",
       u"1\n2\r\n3\r4\u2028a\u2029x",
       {Problem(9, 9, 5, 1, noKey), Problem(11, 11, 6, 1, noKey)},
       {Entry(Note(Do), 0, 0), Entry(Note(Re), 2, 2), Entry(Note(Mi), 5, 5), Entry(Note(Fa), 7, 7)}},
      {"column counts characters",
       u"ab\r\ncd　x",
       {Problem(0, 1, 1, 1, noKey), Problem(4, 5, 2, 1, noKey), Problem(7, 7, 2, 4, noKey)},
       {}},
      {"a surrogate pair is one column", u"𝄞　8", {Problem(0, 1, 1, 1, noKey), Problem(3, 3, 1, 3, noKey)}, {}},
      {"a lone surrogate",
       std::u16string(1, char16_t(0xD834)) + u"1",
       {Problem(0, 0, 1, 1, noKey)},
       {Entry(Note(Do), 1, 1)}},
  };
  for (const auto& c : cases) {
    const CodeReading reading = ReadCode(c.text);
    EXPECT_EQ(reading.problems, c.problems) << c.name;
    EXPECT_EQ(reading.entries, c.entries) << c.name;
    EXPECT_EQ(ReadCodeNotes(c.text), (CodeNotesReading{NotesOf(reading), c.problems})) << c.name;
    EXPECT_EQ(ReadInPieces(c.text), ReadCodeNotes(c.text)) << c.name;
  }
}

std::vector<CodeNote> EveryNormalisedNote() {
  std::vector<CodeNote> notes;
  for (std::int16_t pitch = 0; pitch < 8; ++pitch)
    for (std::int16_t sharp = 0; sharp < 2; ++sharp)
      for (std::int16_t reg = 0; reg < 3; ++reg)
        for (std::int16_t length = 0; length < 8; ++length) {
          const CodeNote n = Normalised(Note(pitch, sharp, reg, length));
          if (std::find(notes.begin(), notes.end(), n) == notes.end()) notes.push_back(n);
        }
  return notes;
}

// 開く reads a long code off the GUI thread; キャンセル stops the reading.
TEST(ReadCode, AStopEndsALongReading) {
  const std::u16string text(2 * CancelCheck::StepsPerLook, u'1');
  CancelToken stopped;
  stopped.requestStop();
  EXPECT_EQ(ReadCode(text, 0, {}).entries.size(), text.size());
  EXPECT_THROW(ReadCode(text, 0, stopped), WorkCancelled);
}

// 開く counts the entries and problems in a stream before the text goes in.
TEST(CodeNotesReader, AStopEndsALongReading) {
  const std::u16string text(2 * CancelCheck::StepsPerLook, u'1');
  CancelToken stopped;
  stopped.requestStop();
  std::size_t notes = 0;
  CodeNotesReader reader([&](std::span<const CodeNote> block) { notes += block.size(); });
  reader.read(text);
  const CodeNotesReading whole = ReadCodeNotes(text);
  EXPECT_EQ(reader.finish(), whole.problems);
  EXPECT_EQ(notes, whole.notes.size());
  CodeNotesReader stoppedReader([](std::span<const CodeNote>) {}, stopped);
  EXPECT_THROW(stoppedReader.read(text), WorkCancelled);
}

TEST(ReadCode, GivesBackEveryPairOfEntriesTheComposerWrites) {
  const std::vector<CodeNote> notes = EveryNormalisedNote();
  for (const CodeNote& a : notes) {
    for (const CodeNote& b : notes) {
      const std::vector<CodeNote> pair{a, b};
      const std::u16string text = ComposeEntries(pair, true, NoLastPitch).text;
      const CodeReading reading = ReadCode(text);
      ASSERT_TRUE(reading.problems.empty()) << "pitches " << a.pitchIndex << " " << b.pitchIndex;
      ASSERT_EQ(NotesOf(reading), pair) << "pitches " << a.pitchIndex << " " << b.pitchIndex;
    }
  }
}

// Also with every blank replaced by what a hand edit might leave there.
TEST(ReadCode, GivesBackLongRandomMelodies) {
  std::mt19937 random(20240601);
  const std::u16string blanks = u"\u3000 \t\n\r\u2028";
  for (int melody = 0; melody < 4; ++melody) {
    std::vector<CodeNote> notes;
    std::vector<CodeNote> expected;
    for (int i = 0; i < 5000; ++i) {
      const CodeNote n = Note(static_cast<std::int16_t>(random() % 8), static_cast<std::int16_t>(random() % 2),
                              static_cast<std::int16_t>(random() % 3), static_cast<std::int16_t>(random() % 8));
      notes.push_back(n);
      expected.push_back(Normalised(n));
    }
    const std::u16string text = ComposeEntries(notes, true, NoLastPitch).text;
    const CodeReading reading = ReadCode(text);
    EXPECT_TRUE(reading.problems.empty());
    EXPECT_EQ(NotesOf(reading), expected);

    std::u16string edited = text;
    for (char16_t& c : edited)
      if (c == u'\u3000') c = blanks[random() % blanks.size()];
    const CodeReading editedReading = ReadCode(edited);
    EXPECT_TRUE(editedReading.problems.empty());
    EXPECT_EQ(NotesOf(editedReading), expected);
    // In pieces, and its notes handed on in blocks.
    EXPECT_EQ(ReadInPieces(edited), (CodeNotesReading{expected, {}}));
  }
}

TEST(ComposeEntries, SeparatorAcrossTheJoin) {
  struct Case {
    const char* name;
    bool textEmpty;
    std::int32_t lastPitch;
    std::vector<CodeNote> notes;
    ComposedCode composed;
  };
  const Case cases[] = {
      {"same pitch after text", false, Do, {Note(Do)}, {u"→　　1　　", Do}},
      {"same pitch into an empty text", true, Do, {Note(Do)}, {u"1　　", Do}},
      {"rest after rest", false, Rest, {Note(Rest, Natural, Middle, 4)}, {u"→　　0　　*×4　　", Rest}},
      {"other pitch", false, Do, {Note(So, Sharp, High)}, {u"5×6　　", So}},
      {"repeat inside the notes",
       true,
       NoLastPitch,
       {Note(Do), Note(Do, Natural, Middle, 1)},
       {u"1　　→　　1　　*　　", Do}},
      {"nothing to add", false, Fa, {}, {u"", Fa}},
  };
  for (const auto& c : cases) EXPECT_EQ(ComposeEntries(c.notes, c.textEmpty, c.lastPitch), c.composed) << c.name;
}

// Composed a block at a time: the same bytes as the whole code converted,
// across many block ends, from the first entry (no separator before it)
// on, and nothing for no notes.
TEST(ComposedCodeFileBytes, SameBytesAsTheWholeCode) {
  std::mt19937 random(20240602);
  std::vector<CodeNote> notes{Note(Do), Note(Do)};
  for (int i = 0; i < 30000; ++i)
    notes.push_back(Note(static_cast<std::int16_t>(random() % 8), static_cast<std::int16_t>(random() % 2),
                         static_cast<std::int16_t>(random() % 3), static_cast<std::int16_t>(random() % 8)));
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2}, notes.size()}) {
    const std::span<const CodeNote> some(notes.data(), count);
    EXPECT_EQ(ComposedCodeFileBytes(some), CodeFileBytes(ComposeEntries(some, true, NoLastPitch).text)) << count;
  }
}

// In place as in a copy, from a text with no CR to one that starts or ends with one.
TEST(WithLfLineBreaks, EveryCrLfAndLoneCrBecomesLf) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"", u""},
      {u"1\u3000\u30002", u"1\u3000\u30002"},
      {u"1\r\n2", u"1\n2"},
      {u"1\r2\r", u"1\n2\n"},
      {u"\r\r\n\n", u"\n\n\n"},
      {u"1\n2\r\n3\u2028", u"1\n2\n3\u2028"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(WithLfLineBreaks(std::u16string_view(text)), expected);
    EXPECT_EQ(WithLfLineBreaks(std::u16string(text)), expected);
  }
}

TEST(ComposeEntries, NormalisesAHandEditedCode) {
  const CodeReading reading = ReadCode(u"1 *x2\r\n1×2\t3X2 *");
  EXPECT_EQ(ComposeEntries(NotesOf(reading), true, NoLastPitch).text, u"1　　*×2　　→　　1×2　　3×2　　*　　");
}

}  // namespace
}  // namespace tonarik
