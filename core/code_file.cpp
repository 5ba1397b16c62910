// The code file's format: its line breaks, and its bytes in code page 932.
#include "code_file.h"

#include <cstddef>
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
    : m_write(std::move(write)), m_entryBytes(EntryMemo::slotCount()) {
  m_block.reserve(FileBlockBytes + 256);
}

ComposedCodeFileWriter::~ComposedCodeFileWriter() = default;

void ComposedCodeFileWriter::add(std::span<const CodeNote> notes) {
  for (const CodeNote& note : notes) {
    if (m_failure) return;
    const EntryMemo::Entry entry = m_memo.entry(note, !m_started, m_lastPitch);
    // The code text starts with the first entry that writes anything.
    if (!entry.text.empty()) m_started = true;
    m_lastPitch = entry.lastPitch;
    if (entry.slot != EntryMemo::NoSlot && m_entryBytes[entry.slot]) {
      m_block += *m_entryBytes[entry.slot];
    } else {
      const std::size_t start = m_block.size();
      if (auto appended = AppendCodePage932(entry.text, m_block); !appended) {
        m_failure = appended.error();
        return;
      }
      if (entry.slot != EntryMemo::NoSlot) m_entryBytes[entry.slot] = m_block.substr(start);
    }
    if (m_block.size() >= FileBlockBytes) handOn();
  }
}

Expected<std::size_t, std::string> ComposedCodeFileWriter::finish() {
  if (!m_failure && !m_block.empty()) handOn();
  if (m_failure) return Unexpected(*m_failure);
  return m_total;
}

void ComposedCodeFileWriter::handOn() {
  m_total += m_block.size();
  if (auto written = m_write(m_block); !written) m_failure = written.error();
  m_block.clear();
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
