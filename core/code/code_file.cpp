// The code file's format: its line breaks, and its bytes in code page 932.
#include "code_file.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "entry_composer.h"
#include "note_composer.h"
#include "shift_jis.h"

namespace tonarik {
namespace {

// Everything the text box shows as a new line.
bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n' || c == u'\u2028' || c == u'\u2029'; }

}  // namespace

std::u16string WithCrLfLineBreaks(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + text.size() / 8);
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t lineEnd = i;
    while (lineEnd < text.size() && !IsLineBreak(text[lineEnd])) ++lineEnd;
    out.append(text.substr(i, lineEnd - i));
    if (lineEnd == text.size()) break;
    out += u"\r\n";
    const bool crLf = text[lineEnd] == u'\r' && lineEnd + 1 < text.size() && text[lineEnd + 1] == u'\n';
    i = lineEnd + (crLf ? 2 : 1);
  }
  return out;
}

std::u16string WithLfLineBreaks(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r') {
      out += text[i];
      continue;
    }
    out += u'\n';
    if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
  }
  return out;
}

std::u16string WithLfLineBreaks(std::u16string&& text) {
  // Up to the first CR nothing moves; a text with none is not gone over twice.
  std::size_t kept = text.find(u'\r');
  if (kept == std::u16string::npos) return std::move(text);
  for (std::size_t i = kept; i < text.size(); ++i) {
    if (text[i] != u'\r') {
      text[kept++] = text[i];
      continue;
    }
    text[kept++] = u'\n';
    if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
  }
  text.resize(kept);
  return std::move(text);
}

// One pass: each line goes straight into the file's bytes, CR LF after it.
Expected<std::string, std::string> CodeFileBytes(std::u16string_view codeText) {
  std::string bytes;
  bytes.reserve(codeText.size() * 2);
  std::size_t i = 0;
  while (i <= codeText.size()) {
    std::size_t lineEnd = i;
    while (lineEnd < codeText.size() && !IsLineBreak(codeText[lineEnd])) ++lineEnd;
    if (auto failure = AppendCodePage932(codeText.substr(i, lineEnd - i), bytes); !failure)
      return Unexpected(failure.error());
    if (lineEnd == codeText.size()) break;
    bytes += "\r\n";
    const bool crLf = codeText[lineEnd] == u'\r' && lineEnd + 1 < codeText.size() && codeText[lineEnd + 1] == u'\n';
    i = lineEnd + (crLf ? 2 : 1);
  }
  return bytes;
}

// A block of the file handed on at a time: small enough to stay in the
// cache, large enough that a write costs little against making it.
constexpr std::size_t FileBlockBytes = 64 * 1024;

// The composer writes no line break, so the file is its entries' bytes one
// after another, each entry converted once: code page 932 is written a
// character at a time, whatever stands around it.
ComposedCodeFileWriter::ComposedCodeFileWriter(CodeFileBlockWriter write)
    : m_write(std::move(write)), m_known(EntryMemo::slotCount()),
      m_block(std::make_unique<char[]>(FileBlockBytes + KnownEntry::Room)) {}

ComposedCodeFileWriter::~ComposedCodeFileWriter() = default;

// Nearly every note is an entry already converted: its bytes are copied
// whole (a fixed-size copy, the block always having the room for it).
void ComposedCodeFileWriter::add(std::span<const CodeNote> notes) {
  for (const CodeNote& note : notes) {
    if (m_failure) return;
    const std::size_t slot = EntryMemo::slotOf(note, !m_started, m_lastPitch);
    if (slot != EntryMemo::NoSlot && m_known[slot].known) {
      const KnownEntry& known = m_known[slot];
      std::memcpy(m_block.get() + m_used, known.bytes.data(), KnownEntry::Room);
      m_used += known.size;
      m_lastPitch = known.lastPitch;
    } else {
      addNew(note, slot);
    }
    if (m_used >= FileBlockBytes) handOn();
  }
}

void ComposedCodeFileWriter::addNew(const CodeNote& note, std::size_t slot) {
  const EntryMemo::Entry entry = m_memo.entry(note, !m_started, m_lastPitch);
  // The code text starts with the first entry that writes anything.
  if (!entry.text.empty()) m_started = true;
  m_lastPitch = entry.lastPitch;
  Expected<std::string, std::string> bytes = ToCodePage932(entry.text);
  if (!bytes) {
    m_failure = bytes.error();
    return;
  }
  if (slot != EntryMemo::NoSlot && bytes->size() <= KnownEntry::Room) {
    KnownEntry& known = m_known[slot];
    std::memcpy(known.bytes.data(), bytes->data(), bytes->size());
    known.size = static_cast<std::uint8_t>(bytes->size());
    known.lastPitch = entry.lastPitch;
    known.known = true;
  }
  append(*bytes);
}

void ComposedCodeFileWriter::append(std::string_view bytes) {
  while (!bytes.empty() && !m_failure) {
    const std::size_t part = std::min(bytes.size(), FileBlockBytes + KnownEntry::Room - m_used);
    std::memcpy(m_block.get() + m_used, bytes.data(), part);
    m_used += part;
    bytes.remove_prefix(part);
    if (m_used >= FileBlockBytes) handOn();
  }
}

Expected<std::size_t, std::string> ComposedCodeFileWriter::finish() {
  if (!m_failure && m_used != 0) handOn();
  if (m_failure) return Unexpected(*m_failure);
  return m_total;
}

void ComposedCodeFileWriter::handOn() {
  m_total += m_used;
  if (auto written = m_write(std::string_view(m_block.get(), m_used)); !written) m_failure = written.error();
  m_used = 0;
}

Expected<std::size_t, std::string> WriteComposedCodeFile(std::span<const CodeNote> notes,
                                                         const CodeFileBlockWriter& write) {
  ComposedCodeFileWriter writer(write);
  writer.add(notes);
  return writer.finish();
}

Expected<std::string, std::string> ComposedCodeFileBytes(std::span<const CodeNote> notes) {
  std::string bytes;
  // "1　　", the commonest entry, is five bytes; longer ones grow the room.
  bytes.reserve(notes.size() * 5);
  Expected<std::size_t, std::string> written = WriteComposedCodeFile(notes, [&](std::string_view block) {
    bytes += block;
    return Expected<Done, std::string>(Done{});
  });
  if (!written) return Unexpected(written.error());
  return bytes;
}

Expected<DecodedText, std::string> CodeFileText(std::string_view bytes) {
  Expected<DecodedText, std::string> decoded = FromCodePage932(bytes);
  if (decoded) decoded->text = WithLfLineBreaks(std::move(decoded->text));
  return decoded;
}

}  // namespace tonarik
