// Tests of the composer's rule for one press and of the Change rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "note_choice.h"
#include "note_composer.h"
#include "worked_example.h"

namespace tonarik {
namespace {

using Pieces = std::vector<std::u16string>;

constexpr std::int16_t Do = 0, Mi = 2, Fa = 3, So = 4, Ti = 6, Rest = 7;
constexpr std::int16_t Quarter = 0, DottedEighth = 1, Eighth = 2, Sixteenth = 3, Whole = 4;
constexpr std::int16_t Natural = 0, Sharp = 1;
constexpr std::int16_t Middle = 0, Low = 1, High = 2;

// What the main window does with a result, reduced to plain values: the code
// text, LastPitch, the two boxes and the auto-reset toggle. Each piece is one
// change of the text, and the Change rule runs after each.
struct WindowModel {
  std::u16string text;
  std::int32_t lastPitch = NoLastPitch;
  std::int16_t sharp = Natural;
  std::int16_t reg = Middle;
  int autoReset = AutoResetOn;
  std::u16string status;
  int textChanges = 0;

  NoteEntry press(std::int16_t pitch, std::int16_t length) {
    const NoteEntry entry =
        ComposeNote(NoteChoiceFromIndexes(pitch, sharp, reg, length), autoReset, text.empty(), lastPitch);
    status = entry.status;
    for (const auto& piece : entry.pieces) setText(text + piece);
    if (entry.resetSemitone) sharp = Natural;
    if (entry.resetRegister) reg = Middle;
    lastPitch = entry.lastPitch;
    return entry;
  }

  void setText(std::u16string newText) {
    text = std::move(newText);
    ++textChanges;
    lastPitch = LastPitchAfterTextChange(text.empty(), lastPitch);
  }
};

NoteEntry Compose(std::int16_t pitch, std::int16_t sharp, std::int16_t reg, std::int16_t length,
                  int autoReset = AutoResetOn, bool textEmpty = true, std::int32_t lastPitch = NoLastPitch) {
  return ComposeNote(NoteChoiceFromIndexes(pitch, sharp, reg, length), autoReset, textEmpty, lastPitch);
}

TEST(ComposeNote, WorkedMelodyPressByPress) {
  WindowModel window;
  int expectedChanges = 0;
  for (const auto& p : testing::WorkedExamplePresses()) {
    SCOPED_TRACE(::testing::Message() << "pitch " << p.pitch << " length " << p.length);
    window.reg = p.reg;
    window.sharp = p.sharp;
    const NoteEntry entry = window.press(p.pitch, p.length);
    expectedChanges += static_cast<int>(p.pieces.size());
    EXPECT_EQ(window.status, p.status);
    EXPECT_EQ(entry.pieces, p.pieces);
    EXPECT_EQ(window.lastPitch, p.lastPitch);
    EXPECT_EQ(window.sharp, p.sharpAfter);
    EXPECT_EQ(window.reg, p.regAfter);
    EXPECT_EQ(window.textChanges, expectedChanges);
  }
  EXPECT_EQ(window.text, testing::WorkedExampleCode);
  EXPECT_EQ(window.text.size(), 51u);
}

// A window that appends a press as one edit runs the Change rule itself; it
// must leave LastPitch where one change per piece would.
TEST(LastPitchAfterAppendedPieces, SameAsOneChangePerPiece) {
  struct Case {
    const char* name;
    std::u16string textBefore;
    Pieces pieces;
    std::int32_t lastPitchBefore;
  };
  const Case cases[] = {
      {"first note into empty text", u"", {u"1　　"}, NoLastPitch},
      {"repeat into text", u"1　　", {u"→　　", u"1　　", u"*×2　　"}, 0},
      {"empty pieces keep empty text empty", u"", {u"", u""}, 3},
      {"empty piece, then text", u"", {u"", u"5　　"}, 3},
      {"no pieces", u"", {}, 3},
      {"lone blank is text", u" ", {u""}, 3},
  };
  for (const Case& c : cases) {
    WindowModel model;
    model.text = c.textBefore;
    model.lastPitch = c.lastPitchBefore;
    for (const auto& piece : c.pieces) model.setText(model.text + piece);
    EXPECT_EQ(LastPitchAfterAppendedPieces(c.textBefore.empty(), c.pieces, c.lastPitchBefore), model.lastPitch)
        << c.name;
  }
}

TEST(ComposeNote, PressSuffixForEveryRegisterAndSemitone) {
  struct Case {
    std::int16_t pitch, reg, sharp;
    std::u16string piece;
  };
  const Case cases[] = {
      {Do, Middle, Natural, u"1　　"}, {Do, Middle, Sharp, u"1×2　　"}, {Mi, Middle, Natural, u"3　　"},
      {Ti, Middle, Natural, u"7　　"}, {Do, Low, Natural, u"1×3　　"},  {Fa, Low, Sharp, u"4×4　　"},
      {Mi, Low, Natural, u"3×2　　"},  {Ti, Low, Natural, u"7×2　　"},  {So, High, Natural, u"5×5　　"},
      {So, High, Sharp, u"5×6　　"},   {Mi, High, Natural, u"3×3　　"}, {Ti, High, Natural, u"7×3　　"},
  };
  for (const auto& c : cases) {
    const NoteEntry entry = Compose(c.pitch, c.sharp, c.reg, Quarter);
    EXPECT_EQ(entry.pieces, Pieces{c.piece}) << "pitch " << c.pitch << " register " << c.reg << " sharp " << c.sharp;
  }
}

// A sharp left in the disabled semitone box must not turn ミ or シ into
// another note: "3×2" is ミ in the low register.
TEST(ComposeNote, SharpHeldByDisabledBoxDoesNotApplyToMiOrTi) {
  struct Case {
    std::int16_t pitch, reg;
    std::u16string piece, status;
  };
  const Case cases[] = {
      {Mi, Middle, u"3　　", u"4分音符のミで、中音域、#なしを入力しました"},
      {Mi, Low, u"3×2　　", u"4分音符のミで、低音域、#なしを入力しました"},
      {Ti, High, u"7×3　　", u"4分音符のシで、高音域、#なしを入力しました"},
  };
  for (const auto& c : cases) {
    const NoteEntry entry = Compose(c.pitch, Sharp, c.reg, Quarter);
    EXPECT_EQ(entry.pieces, Pieces{c.piece});
    EXPECT_EQ(entry.status, c.status);
    // The box still holds the sharp, so the auto-reset clears it as usual.
    EXPECT_TRUE(entry.resetSemitone);
  }
}

TEST(ComposeNote, LengthTokensAfterANoteAndAfterARest) {
  struct Case {
    std::int16_t length;
    Pieces afterNote;  // after "1　　"
    Pieces afterRest;  // after "0"
  };
  const Case cases[] = {
      {0, {}, {u"　　"}},
      {1, {u"*　　"}, {u"　　*×1　　"}},
      {2, {u"*×2　　"}, {u"　　*×2　　"}},
      {3, {u"*×3　　"}, {u"　　*×3　　"}},
      {4, {u"*×4　　"}, {u"　　*×4　　"}},
      {5, {u"*×5　　"}, {u"　　*×5　　"}},
      {6, {u"*×6　　"}, {u"　　*×6　　"}},
      {7, {u"*×7　　"}, {u"　　*×7　　"}},
  };
  for (const auto& c : cases) {
    Pieces note{u"1　　"};
    note.insert(note.end(), c.afterNote.begin(), c.afterNote.end());
    Pieces rest{u"0"};
    rest.insert(rest.end(), c.afterRest.begin(), c.afterRest.end());
    EXPECT_EQ(Compose(Do, Natural, Middle, c.length).pieces, note) << "length " << c.length;
    EXPECT_EQ(Compose(Rest, Natural, Middle, c.length).pieces, rest) << "length " << c.length;
  }
}

TEST(ComposeNote, SeparatorOnlyBeforeARepeatIntoNonEmptyText) {
  struct Case {
    const char* name;
    std::int16_t pitch;
    bool textEmpty;
    std::int32_t lastPitch;
    bool separator;
  };
  const Case cases[] = {
      {"first entry, LastPitch 8", Do, true, NoLastPitch, false},
      {"first entry although LastPitch matches", Do, true, Do, false},
      {"same pitch", Do, false, Do, true},
      {"other pitch", So, false, Do, false},
      {"rest after rest", Rest, false, Rest, true},
      {"note after rest", Do, false, Rest, false},
  };
  for (const auto& c : cases) {
    const NoteEntry entry = Compose(c.pitch, Natural, Middle, Quarter, AutoResetOn, c.textEmpty, c.lastPitch);
    ASSERT_FALSE(entry.pieces.empty()) << c.name;
    EXPECT_EQ(entry.pieces.front() == u"→　　", c.separator) << c.name;
  }
}

TEST(ComposeNote, TwoRestsInARow) {
  WindowModel window;
  EXPECT_EQ(window.press(Rest, Quarter).pieces, (Pieces{u"0", u"　　"}));
  EXPECT_EQ(window.press(Rest, Quarter).pieces, (Pieces{u"→　　", u"0", u"　　"}));
  EXPECT_EQ(window.text, u"0　　→　　0　　");
}

TEST(ComposeNote, EditedTextDecidesTheSeparator) {
  WindowModel window;
  window.press(Do, Quarter);

  window.setText(u"　");  // the user leaves one blank: still a repeat
  EXPECT_EQ(window.press(Do, Quarter).pieces.front(), u"→　　");

  window.setText(u"");  // the user clears the text: a fresh start
  EXPECT_EQ(window.lastPitch, NoLastPitch);
  EXPECT_EQ(window.press(Do, Quarter).pieces, Pieces{u"1　　"});
}

TEST(ComposeNote, AutoResetOnlyWhenTheToggleIsExactlyOneAndNeverAfterARest) {
  struct Case {
    std::int16_t pitch;
    int toggle;
    bool reset;
  };
  const Case cases[] = {
      {So, 1, true}, {So, 0, false}, {So, 2, false}, {So, -1, false}, {Rest, 1, false},
  };
  for (const auto& c : cases) {
    const NoteEntry entry = Compose(c.pitch, Sharp, High, Quarter, c.toggle);
    EXPECT_EQ(entry.resetSemitone, c.reset) << "pitch " << c.pitch << " toggle " << c.toggle;
    EXPECT_EQ(entry.resetRegister, c.reset) << "pitch " << c.pitch << " toggle " << c.toggle;
  }
  // Nothing to put back when the boxes already show their first entries.
  const NoteEntry plain = Compose(So, Natural, Middle, Quarter);
  EXPECT_FALSE(plain.resetSemitone);
  EXPECT_FALSE(plain.resetRegister);
}

TEST(ComposeNote, RestNamesTheHeldBoxesButIgnoresThemInTheCode) {
  const NoteEntry entry = Compose(Rest, Sharp, Low, Quarter);
  EXPECT_EQ(entry.status, u"4分音符の休で、低音域、#ありを入力しました");
  EXPECT_EQ(entry.pieces, (Pieces{u"0", u"　　"}));
  EXPECT_EQ(entry.lastPitch, Rest);
}

TEST(ComposeNote, AfterAutoResetTheSamePitchRepeatsInTheMiddleRegister) {
  WindowModel window;
  window.sharp = Sharp;
  window.reg = High;
  EXPECT_EQ(window.press(So, Quarter).pieces, Pieces{u"5×6　　"});
  EXPECT_EQ(window.press(So, Quarter).pieces, (Pieces{u"→　　", u"5　　"}));
}

TEST(ComposeNote, WithAutoResetOffTheBoxesCarryOver) {
  WindowModel window;
  window.autoReset = 0;
  window.sharp = Sharp;
  window.reg = Low;
  window.press(Do, Quarter);
  EXPECT_EQ(window.press(So, Quarter).pieces, Pieces{u"5×4　　"});
  EXPECT_EQ(window.sharp, Sharp);
  EXPECT_EQ(window.reg, Low);
}

TEST(ComposeNote, RegisterOutsideItsTableDropsOnlyThePitchNumber) {
  for (std::int16_t reg : {std::int16_t{-1}, std::int16_t{3}}) {
    const NoteEntry entry = Compose(So, Natural, reg, Eighth, AutoResetOn, false, So);
    EXPECT_EQ(entry.pieces, (Pieces{u"→　　", u"*×2　　"})) << "register " << reg;
    EXPECT_TRUE(entry.resetRegister);
    EXPECT_EQ(entry.lastPitch, So);
  }
}

// With nothing chosen the code would read "0　　*×-1　　": the user is asked
// instead, and nothing about the melody changes.
TEST(ComposeNote, MissingPitchOrLengthAsksAndChangesNothing) {
  struct Case {
    std::int16_t pitch, length;
    std::u16string status;
  };
  const Case cases[] = {
      {-1, Quarter, u"音階を選んでください"},
      {Do, -1, u"音の長さを選んでください"},
      {Rest, -1, u"音の長さを選んでください"},
      {-1, -1, u"音階と音の長さを選んでください"},
  };
  for (const auto& c : cases) {
    const NoteEntry entry = Compose(c.pitch, Sharp, High, c.length, AutoResetOn, false, 5);
    EXPECT_EQ(entry.status, c.status);
    EXPECT_TRUE(entry.pieces.empty());
    EXPECT_FALSE(entry.resetSemitone);
    EXPECT_FALSE(entry.resetRegister);
    EXPECT_EQ(entry.lastPitch, 5);
  }
}

// Indexes the boxes cannot deliver still give a result and read nothing
// outside a table (the sanitizer build runs this too).
TEST(ComposeNote, AnyIndexesGiveAResult) {
  constexpr auto Min = std::numeric_limits<std::int16_t>::min();
  constexpr auto Max = std::numeric_limits<std::int16_t>::max();
  const std::int16_t values[] = {Min, static_cast<std::int16_t>(Min + 1), -2, -1, 0, 1, 2, 3, 6, 7,
                                 8,   static_cast<std::int16_t>(Max - 1), Max};
  for (auto pitch : values)
    for (auto sharp : values)
      for (auto reg : values)
        for (auto length : values) {
          const NoteEntry entry = Compose(pitch, sharp, reg, length, AutoResetOn, false, pitch);
          ASSERT_FALSE(entry.status.empty());
          for (const auto& piece : entry.pieces) {
            ASSERT_FALSE(piece.empty());
            ASSERT_TRUE(piece == u"0" || piece.ends_with(u"　　"));
          }
        }
  EXPECT_EQ(Compose(Max, Natural, Middle, Quarter).pieces, Pieces{u"-32768　　"});
  EXPECT_EQ(Compose(So, Natural, Middle, Min).pieces, (Pieces{u"5　　", u"*×-32768　　"}));
}

}  // namespace
}  // namespace tonarik
