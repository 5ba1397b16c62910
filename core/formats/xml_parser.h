#pragma once
// One expat parser over a whole XML text in memory, with a handler for each
// element's start and end and for its text. A start handler that refuses
// stops the parse and gives its reason, placed where the element starts.
// Built only with expat (TONARIK_HAVE_EXPAT).

#include <optional>
#include <string>
#include <string_view>

// Expat, of the three XML libraries Debian keeps (expat, libxml2, pugixml):
// it reads as a stream (no tree of a 16 MiB file in memory), it never opens
// a file or the network itself (an external entity is read only through a
// handler, and we set none), it guards against entity amplification on its
// own since 2.4, and it is the fastest of the three on a plain parse. We
// refuse a document that declares entities at all, so no entity is ever
// expanded, and parameter entities are never parsed.
#include <expat.h>

namespace tonarik {

class XmlParser {
 public:
  XmlParser();
  ~XmlParser();
  XmlParser(const XmlParser&) = delete;
  XmlParser& operator=(const XmlParser&) = delete;

  // The reason the text is refused, "3行5列: …", or nothing when it parsed.
  // The handlers are a class with std::optional<std::u16string>
  // start(const char* name, const char** attributes), text(std::string_view)
  // and end(); expat calls them directly.
  template <typename Handlers>
  std::optional<std::u16string> parse(std::string_view text, Handlers& handlers) {
    if (m_parser == nullptr) return u"メモリーが足りません";
    Context<Handlers> context{this, &handlers};
    XML_SetUserData(m_parser, &context);
    XML_SetElementHandler(m_parser, &Context<Handlers>::onStart, &Context<Handlers>::onEnd);
    m_onText = &Context<Handlers>::onText;
    XML_SetCharacterDataHandler(m_parser, m_onText);
    return parsed(text);
  }

  // Whether the text handler is called: a reader that wants the text of
  // few elements saves the calls for the blanks between all the others.
  void wantText(bool wanted) { XML_SetCharacterDataHandler(m_parser, wanted ? m_onText : nullptr); }

 private:
  template <typename Handlers>
  struct Context {
    XmlParser* parser;
    Handlers* handlers;

    static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
      auto* self = static_cast<Context*>(data);
      if (self->parser->m_refusal) return;
      if (auto reason = self->handlers->start(name, attributes)) self->parser->refuse(std::move(*reason));
    }
    static void XMLCALL onEnd(void* data, const XML_Char*) {
      auto* self = static_cast<Context*>(data);
      if (!self->parser->m_refusal) self->handlers->end();
    }
    static void XMLCALL onText(void* data, const XML_Char* text, int length) {
      auto* self = static_cast<Context*>(data);
      if (!self->parser->m_refusal) self->handlers->text(std::string_view(text, static_cast<std::size_t>(length)));
    }
  };

  std::optional<std::u16string> parsed(std::string_view text);
  void refuse(std::u16string reason);
  static void XMLCALL onEntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                          const XML_Char*, const XML_Char*, const XML_Char*);

  XML_Parser m_parser;
  XML_CharacterDataHandler m_onText = nullptr;
  std::optional<std::u16string> m_refusal;
};

}  // namespace tonarik
