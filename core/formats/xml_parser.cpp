// The expat parser behind the MusicXML reader; a build without expat has
// none (xml_parser.h needs expat's header).
#ifdef TONARIK_HAVE_EXPAT
#include "xml_parser.h"

#include "text_format.h"
#include "utf8.h"

namespace tonarik {
namespace {

// The parser's own handlers get the parser; the reader's handlers get
// a context that leads to it.
XmlParser* ParserOf(void* data) { return *static_cast<XmlParser**>(data); }

}  // namespace

XmlParser::XmlParser() : m_parser(XML_ParserCreate("UTF-8")) {
  if (m_parser == nullptr) return;
  XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetEntityDeclHandler(m_parser, &XmlParser::onEntityDeclaration);
}

XmlParser::~XmlParser() {
  if (m_parser != nullptr) XML_ParserFree(m_parser);
}

std::optional<std::u16string> XmlParser::parsed(std::string_view text) {
  const XML_Status status = XML_Parse(m_parser, text.data(), static_cast<int>(text.size()), XML_TRUE);
  if (status == XML_STATUS_OK) return std::nullopt;
  if (m_refusal) return *m_refusal;
  const auto line = static_cast<int>(XML_GetCurrentLineNumber(m_parser));
  const auto column = static_cast<int>(XML_GetCurrentColumnNumber(m_parser)) + 1;
  const char* reason = XML_ErrorString(XML_GetErrorCode(m_parser));
  return PlaceText(line, column) + u"XML として読めません（" + FromUtf8(reason ? reason : "").text + u"）";
}

// Where the event that refuses starts.
void XmlParser::refuse(std::u16string reason) {
  const auto line = static_cast<int>(XML_GetCurrentLineNumber(m_parser));
  const auto column = static_cast<int>(XML_GetCurrentColumnNumber(m_parser)) + 1;
  if (!m_refusal) m_refusal = PlaceText(line, column) + reason;
  XML_StopParser(m_parser, XML_FALSE);
}

void XMLCALL XmlParser::onEntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                            const XML_Char*, const XML_Char*, const XML_Char*) {
  ParserOf(data)->refuse(u"実体（ENTITY）を宣言した XML は読みません");
}

}  // namespace tonarik

#endif  // TONARIK_HAVE_EXPAT
