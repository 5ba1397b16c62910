// Tests of rewriting entries in the code text.
#include "entry_rewrite.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "code_reader.h"
#include "entry_composer.h"
#include "notes_of_code.h"

namespace tonarik {
namespace {

struct Edit {
  std::u16string text;
  std::int32_t lastPitch;
};

Edit Rewrite(std::u16string_view text, int first, int last, std::u16string_view newCode) {
  const CodeReading reading = ReadCode(text);
  const TextReplacement replacement = RewriteEntries(text, reading.entries, first, last, NotesOfCode(newCode));
  EXPECT_LE(replacement.position + replacement.removed, text.size());
  return {Replaced(text, replacement), replacement.lastPitch};
}

constexpr std::int32_t Do = 0, Re = 1, Mi = 2, Rest = 7;

// Each case: a code, entries first…last replaced by the notes of a code
// (last < first inserts), and the whole text expected afterwards.
TEST(RewriteEntries, JoinsAndTheTextAround) {
  struct Case {
    const char* name;
    std::u16string text;
    int first, last;
    std::u16string notes;
    std::u16string expected;
    std::int32_t lastPitch;
  };
  const Case cases[] = {
      // Arrows gained and lost at the join before the span and after it.
      {"gains the arrow before", u"1　　2　　", 1, 1, u"1", u"1　　→　　1　　", Do},
      {"gains the arrow after", u"1　　2　　3　　", 1, 1, u"3", u"1　　3　　→　　3　　", Mi},
      {"loses the arrow before", u"1　　→　　1　　*×2　　", 1, 1, u"2　　*×2", u"1　　2　　*×2　　", Re},
      {"loses the arrow after", u"1　　→　　1　　", 0, 0, u"2", u"2　　1　　", Do},
      {"keeps an arrow still needed", u"1　　→　　1　　", 1, 1, u"1×5", u"1　　→　　1×5　　", Do},
      {"a sharp is the same key", u"1　　2　　", 1, 1, u"1×2", u"1　　→　　1×2　　", Do},
      {"arrows inside new notes", u"2　　", 0, 0, u"1 1 1", u"1　　→　　1　　→　　1　　", Do},
      // A repeated pitch across a rest, and the rest taken away.
      {"across a rest no arrow", u"1　　0　　1　　", 1, 1, u"0　　*×2", u"1　　0　　*×2　　1　　", Do},
      {"the rest deleted", u"1　　0　　1　　", 1, 1, u"", u"1　　→　　1　　", Do},
      {"a rest after a rest", u"0　　1　　", 1, 1, u"0", u"0　　→　　0　　", Rest},
      {"a deletion drops the arrow", u"1　　→　　1　　2　　", 1, 1, u"", u"1　　2　　", Re},
      // Insertion and deletion at the ends.
      {"insert at the end", u"1　　", 1, 0, u"1", u"1　　→　　1　　", Do},
      {"insert at the start", u"1　　", 0, -1, u"1　　*×2", u"1　　*×2　　→　　1　　", Do},
      {"insert in the middle", u"1　　3　　", 1, 0, u"2", u"1　　2　　3　　", Mi},
      {"insert into empty text", u"", 0, -1, u"5", u"5　　", 4},
      {"delete the last entry", u"1　　2　　", 1, 1, u"", u"1　　", Do},
      {"delete a repeat at the end", u"1　　→　　1　　", 1, 1, u"", u"1　　", Do},
      {"delete the first of a repeat", u"1　　→　　1　　*×2　　", 0, 0, u"", u"1　　*×2　　", Do},
      {"delete everything", u"1　　2　　", 0, 1, u"", u"", NoLastPitch},
      {"more notes than replaced", u"1　　2　　3　　", 1, 1, u"2 2", u"1　　2　　→　　2　　3　　", Mi},
      {"fewer notes than replaced", u"1　　2　　3　　4　　", 1, 2, u"4", u"1　　4　　→　　4　　", 3},
      // Text typed by hand around the span stays as it is.
      {"line break before", u"1　　\n2　　", 1, 1, u"3", u"1　　\n3　　", Mi},
      {"line break after", u"1　　\r\n2　　", 0, 0, u"2", u"2　　\r\n→　　2　　", Re},
      {"line breaks inside kept note for note", u"1\n2\n3", 0, 2, u"2 3 4", u"2　　\n3　　\n4　　", 3},
      {"unreadable part before", u"1　　abc　　2　　", 1, 1, u"3", u"1　　abc　　3　　", Mi},
      {"unreadable part after", u"1　　2　　x?　　3", 1, 1, u"4", u"1　　4　　x?　　3", Mi},
      {"a problem glued after the span", u"1　　2abc", 1, 1, u"3", u"1　　3　　abc", Mi},
      {"hand spaces instead of the pair", u"1 2 3", 1, 1, u"5", u"1 5　　 3", Mi},
      {"a leading arrow stays", u"→　　1　　", 0, 0, u"2", u"→　　2　　", Re},
      {"an arrow at the end stays", u"1　　→　　", 0, 0, u"2", u"2　　→　　", Re},
      // A length the reader rejected never becomes the length of a new note.
      {"a second length stays apart", u"1　　*　　*×3　　2　　", 0, 0, u"1", u"1　　→　　*×3　　2　　", Re},
      {"a length after an arrow stays apart", u"1　　→　　*　　1", 1, 1, u"2", u"1　　→　　*　　2　　", Re},
      // The new text never runs into the text beside it.
      {"after a count without blank", u"1×2", 1, 0, u"3", u"1×2　　3　　", Mi},
      {"deleting between two glued counts", u"1×2　　5　　3×2", 1, 1, u"", u"1×2　　3×2", Mi},
      {"deleting between counts with no blanks", u"1×2*3", 1, 1, u"", u"1×2*", Do},
      {"an arrow removed between glued tokens", u"1→1", 1, 1, u"2", u"1　　2　　", Re},
      // Indexes outside the entries.
      {"first past the end appends", u"1　　", 5, 9, u"2", u"1　　2　　", Re},
  };
  for (const Case& c : cases) {
    const Edit edit = Rewrite(c.text, c.first, c.last, c.notes);
    EXPECT_EQ(edit.text, c.expected) << c.name;
    EXPECT_EQ(edit.lastPitch, c.lastPitch) << c.name;
  }
}

// On codes the composer wrote, any rewrite gives exactly what entering the
// edited melody by hand would give.
TEST(RewriteEntries, SameAsEnteringTheEditedMelody) {
  std::mt19937 random(17);
  std::uniform_int_distribution<int> pitch(0, 7), sharp(0, 1), reg(0, 2), length(0, 7), size(0, 6);
  auto randomNotes = [&](int count) {
    std::vector<CodeNote> notes;
    for (int k = 0; k < count; ++k) {
      CodeNote n{static_cast<std::int16_t>(pitch(random) % 3), static_cast<std::int16_t>(sharp(random)),
                 static_cast<std::int16_t>(reg(random)), static_cast<std::int16_t>(length(random))};
      if (pitch(random) == 7) n = CodeNote{7, 0, 0, n.lengthIndex};
      if (n.pitchIndex == 2) n.sharpIndex = 0;
      notes.push_back(n);
    }
    return notes;
  };
  for (int round = 0; round < 2000; ++round) {
    const std::vector<CodeNote> melody = randomNotes(size(random));
    const std::u16string text = ComposeEntries(melody, true, NoLastPitch).text;
    const CodeReading reading = ReadCode(text);
    ASSERT_EQ(reading.entries.size(), melody.size());
    const int first = std::uniform_int_distribution<int>(0, static_cast<int>(melody.size()))(random);
    const int last = std::uniform_int_distribution<int>(first - 1, static_cast<int>(melody.size()) - 1)(random);
    const std::vector<CodeNote> notes = randomNotes(size(random) % 4);

    std::vector<CodeNote> edited(melody.begin(), melody.begin() + first);
    edited.insert(edited.end(), notes.begin(), notes.end());
    edited.insert(edited.end(), melody.begin() + (last + 1), melody.end());
    const ComposedCode expected = ComposeEntries(edited, true, NoLastPitch);

    const TextReplacement replacement = RewriteEntries(text, reading.entries, first, last, notes);
    ASSERT_EQ(Replaced(text, replacement), expected.text) << "round " << round << " first " << first << " last " << last
                                                          << " notes " << notes.size() << " of " << melody.size();
    ASSERT_EQ(replacement.lastPitch, expected.lastPitch) << "round " << round;
  }
}

}  // namespace
}  // namespace tonarik
