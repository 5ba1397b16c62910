// The expat parser behind the MusicXML reader.
#include "xml_parser.h"

#ifdef TONARIK_HAVE_EXPAT

// Expat, of the three XML libraries Debian keeps (expat, libxml2, pugixml):
// it reads as a stream (no tree of a 16 MiB file in memory), it never opens
// a file or the network itself (an external entity is read only through a
// handler, and we set none), it guards against entity amplification on its
// own since 2.4, and it is the fastest of the three on a plain parse. We
// refuse a document that declares entities at all, so no entity is ever
// expanded, and parameter entities are never parsed.
#include <expat.h>

#include "text_format.h"
#include "utf8.h"

namespace tonarik {

XmlParser::XmlParser() : m_parser(XML_ParserCreate("UTF-8")) {
  if (m_parser == nullptr) return;
  XML_SetUserData(m_parser, this);
  XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetEntityDeclHandler(m_parser, &XmlParser::onEntityDeclaration);
  XML_SetElementHandler(m_parser, &XmlParser::onStart, &XmlParser::onEnd);
  XML_SetCharacterDataHandler(m_parser, &XmlParser::onText);
}

XmlParser::~XmlParser() {
  if (m_parser != nullptr) XML_ParserFree(m_parser);
}

std::optional<std::u16string> XmlParser::parse(std::string_view text, void* context, StartHandler start,
                                               TextHandler onText, EndHandler end) {
  if (m_parser == nullptr) return u"メモリーが足りません";
  m_context = context;
  m_start = start;
  m_textHandler = onText;
  m_end = end;
  const XML_Status status = XML_Parse(m_parser, text.data(), static_cast<int>(text.size()), XML_TRUE);
  if (status == XML_STATUS_OK) return std::nullopt;
  if (m_refusal) return *m_refusal;
  const auto line = static_cast<int>(XML_GetCurrentLineNumber(m_parser));
  const auto column = static_cast<int>(XML_GetCurrentColumnNumber(m_parser)) + 1;
  const char* reason = XML_ErrorString(XML_GetErrorCode(m_parser));
  return PlaceText(line, column) + u"XML として読めません（" + FromUtf8(reason ? reason : "").text + u"）";
}

void XmlParser::wantText(bool wanted) {
  if (m_parser != nullptr) XML_SetCharacterDataHandler(m_parser, wanted ? &XmlParser::onText : nullptr);
}

// Where the event that refuses starts.
void XmlParser::refuse(std::u16string reason) {
  const auto line = static_cast<int>(XML_GetCurrentLineNumber(m_parser));
  const auto column = static_cast<int>(XML_GetCurrentColumnNumber(m_parser)) + 1;
  if (!m_refusal) m_refusal = PlaceText(line, column) + reason;
  XML_StopParser(m_parser, XML_FALSE);
}

void XMLCALL XmlParser::onEntityDeclaration(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                            const XML_Char*, const XML_Char*, const XML_Char*) {
  static_cast<XmlParser*>(self)->refuse(u"実体（ENTITY）を宣言した XML は読みません");
}

void XMLCALL XmlParser::onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* self = static_cast<XmlParser*>(data);
  if (self->m_refusal) return;
  if (auto reason = self->m_start(self->m_context, name, attributes)) self->refuse(std::move(*reason));
}

void XMLCALL XmlParser::onEnd(void* data, const XML_Char*) {
  auto* self = static_cast<XmlParser*>(data);
  if (!self->m_refusal) self->m_end(self->m_context);
}

void XMLCALL XmlParser::onText(void* data, const XML_Char* text, int length) {
  auto* self = static_cast<XmlParser*>(data);
  if (!self->m_refusal) self->m_textHandler(self->m_context, std::string_view(text, static_cast<std::size_t>(length)));
}

}  // namespace tonarik

#endif  // TONARIK_HAVE_EXPAT
