#pragma once
// The notes and rests of an ABC tune's first voice in the order they are
// played: repeats |: :| with first and second endings played out as they
// are read, and the tune's parts (P:A, P:B in the body) in the order of the
// header's P: (P:AABB, P:(AB)2C), as the ABC standard defines and abc2midi
// plays: music before the first part first, then the parts in that order;
// without a P: in the header, in the order they are written.

#include <cstddef>
#include <string_view>
#include <vector>

namespace tonarik {

// One note or rest of the first voice.
struct AbcItem {
  int pitch = 0;
  double beats = 0;
  bool rest = false;
  bool tieToNext = false;
};

class AbcPlayedItems {
 public:
  // Whether the item was kept: false past the most items a tune holds.
  bool add(const AbcItem& item);
  // The last item, to tie or lengthen; nullptr when there is none.
  AbcItem* last() { return m_items.empty() ? nullptr : &m_items.back(); }
  bool empty() const { return m_items.empty(); }

  // A "|:".
  void openRepeat();
  // "[1", "|2": an ending's first number.
  void ending(int number);
  // ":|": the part from its "|:" (or the last repeat's end) once more,
  // without its first ending. False when that would pass the most items.
  bool closeRepeat();

  // The header's P:, the order of the parts.
  void setPartOrder(std::string_view order);
  // A P: in the body: the part of that letter starts.
  void startPart(std::string_view label);

  // The items as played, and whether the part order cut them at the most.
  struct Played {
    std::vector<AbcItem> items;
    bool cut = false;
  };
  Played played() &&;

 private:
  struct Part {
    char label = 0;
    std::size_t first = 0;
    std::size_t end = 0;
  };

  std::vector<AbcItem> m_items;
  std::size_t m_repeatStart = 0;
  std::size_t m_firstEnding = 0;
  bool m_inFirstEnding = false;
  bool m_laterEnding = false;  // in a second (or later) ending
  std::vector<char> m_order;   // the header's order of parts, letter by letter
  std::vector<Part> m_parts;   // as written in the body
};

// The most items of one tune: repeats play a part twice, and this keeps
// "|: … :|" over and over from growing beyond any melody.
inline constexpr std::size_t MostAbcItems = 200000;

}  // namespace tonarik
