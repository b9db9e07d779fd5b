#include "markup_differential.h"

#include "platform/codepage.h"
#include "xml/markup_parser.h"
#include "xml/xml_text.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <utility>
#include <vector>

namespace kelmshore::fuzz {
namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Enough escaping that no text reads as markup; both trees go through it.
std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '"': out += "&quot;"; break;
      case '\r': out += "&#13;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// Attributes in name order: libxml2 keeps namespace declarations apart.
void AppendStartTag(std::string& out, std::string_view name, Attributes attributes) {
  std::sort(attributes.begin(), attributes.end());
  out.append("<").append(name);
  for (const auto& [key, value] : attributes) out.append(" ").append(key).append("=\"").append(Escaped(value)) += '"';
  out += '>';
}

// Our tree: adjacent texts are one, and so are adjacent CDATA sections,
// as libxml2 joins them.
void AppendOurs(const detail::NodeCore* node, std::string& out) {
  std::string text;
  for (const detail::NodeCore* child = detail::FirstChild(node); child != nullptr; child = child->next) {
    if (child->type == NODE_TEXT) {
      text.append(detail::ValueOf(child));
      continue;
    }
    out += Escaped(text);
    text.clear();
    if (child->type == NODE_CDATA_SECTION) {
      out.append("<![CDATA[");
      for (; child->next != nullptr && child->next->type == NODE_CDATA_SECTION; child = child->next) {
        out.append(detail::ValueOf(child));
      }
      out.append(detail::ValueOf(child)).append("]]>");
      continue;
    }
    switch (child->type) {
      case NODE_ELEMENT: {
        Attributes attributes;
        for (const detail::NodeCore* a = detail::FirstAttribute(child); a != nullptr; a = a->next) {
          // libxml2 keeps no declaration of the xml prefix, which can only repeat what it is.
          if (detail::NameOf(a) == "xmlns:xml") continue;
          attributes.emplace_back(detail::NameOf(a), detail::ValueOf(a));
        }
        AppendStartTag(out, detail::NameOf(child), std::move(attributes));
        AppendOurs(child, out);
        out.append("</").append(detail::NameOf(child)) += '>';
        break;
      }
      case NODE_COMMENT: out.append("<!--").append(detail::ValueOf(child)).append("-->"); break;
      case NODE_PROCESSING_INSTRUCTION:
        // The declaration is no node to libxml2.
        if (node->type == NODE_DOCUMENT && detail::NameOf(child) == "xml") break;
        out.append("<?").append(detail::NameOf(child)).append(" ").append(detail::ValueOf(child)).append("?>");
        break;
      default: break;
    }
  }
  out += Escaped(text);
}

std::string ContentOf(const xmlNode* node) {
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return text;
}

std::string Prefixed(const xmlNs* ns, const xmlChar* name) {
  std::string text = reinterpret_cast<const char*>(name);
  if (ns != nullptr && ns->prefix != nullptr) text = reinterpret_cast<const char*>(ns->prefix) + (":" + text);
  return text;
}

void AppendTheirs(const xmlNode* node, std::string& out) {
  std::string text;
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type == XML_TEXT_NODE) {
      text += ContentOf(child);
      continue;
    }
    out += Escaped(text);
    text.clear();
    switch (child->type) {
      case XML_ELEMENT_NODE: {
        Attributes attributes;
        for (const xmlNs* ns = child->nsDef; ns != nullptr; ns = ns->next) {
          const std::string prefix = ns->prefix != nullptr ? reinterpret_cast<const char*>(ns->prefix) : "";
          const std::string href = ns->href != nullptr ? reinterpret_cast<const char*>(ns->href) : "";
          attributes.emplace_back(prefix.empty() ? "xmlns" : "xmlns:" + prefix, href);
        }
        for (const xmlAttr* a = child->properties; a != nullptr; a = a->next) {
          attributes.emplace_back(Prefixed(a->ns, a->name), ContentOf(reinterpret_cast<const xmlNode*>(a)));
        }
        const std::string name = Prefixed(child->ns, child->name);
        AppendStartTag(out, name, std::move(attributes));
        AppendTheirs(child, out);
        out.append("</").append(name) += '>';
        break;
      }
      case XML_CDATA_SECTION_NODE: out.append("<![CDATA[").append(ContentOf(child)).append("]]>"); break;
      case XML_COMMENT_NODE: out.append("<!--").append(ContentOf(child)).append("-->"); break;
      case XML_PI_NODE:
        out.append("<?").append(reinterpret_cast<const char*>(child->name)).append(" ").append(ContentOf(child));
        out.append("?>");
        break;
      default: break;
    }
  }
  out += Escaped(text);
}

// The length of the character reference text starts with when it names a
// character XML cannot hold (U+0000 aside), out then what ours reads for
// it; 0 for any other text.
std::size_t FaultyReference(std::string_view text, std::string& out) {
  const std::size_t semicolon = text.find(';');
  if (text.substr(0, 2) != "&#" || semicolon == std::string_view::npos) return 0;
  std::string_view digits = text.substr(2, semicolon - 2);
  const bool hex = !digits.empty() && digits[0] == 'x';
  if (hex) digits.remove_prefix(1);
  std::uint32_t code = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
  if (error != std::errc() || end != digits.data() + digits.size() || code == 0 || code > 0x10FFFF ||
      detail::IsXmlChar(code)) {
    return 0;
  }
  std::string utf8;
  detail::AppendUtf8(utf8, code);
  out = detail::ToXmlText(utf8);
  return semicolon + 1;
}

// Characters with each one XML cannot hold as U+FFFD, as ours reads them;
// zero bytes stay, and references only count where asked.
void AppendRepaired(std::string_view chars, bool references, std::string& out) {
  std::size_t done = 0;
  for (std::size_t i = 0; i < chars.size();) {
    std::string replacement;
    std::size_t length = 0;
    if (chars[i] == '\0') {
      replacement.push_back('\0');
      length = 1;
    } else if (references && chars[i] == '&') {
      length = FaultyReference(chars.substr(i), replacement);
    }
    if (length == 0) {
      ++i;
      continue;
    }
    out.append(detail::ToXmlText(chars.substr(done, i - done))).append(replacement);
    i += length;
    done = i;
  }
  out.append(detail::ToXmlText(chars.substr(done)));
}

// Where the first terminator from text[from] ends; the end of text when there is none.
std::size_t After(std::string_view text, std::size_t from, std::string_view terminator) {
  const std::size_t at = text.find(terminator, from);
  return at == std::string_view::npos ? text.size() : at + terminator.size();
}

// The text libxml2 is to read: where ours makes characters XML cannot hold
// U+FFFD (text, attribute values, comments, CDATA, instruction data), the
// same done first; markup, names and the declaration stay as they are.
std::string RepairedForLibxml2(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  const auto copy = [&](std::size_t to) {
    out.append(text.substr(i, to - i));
    i = to;
  };
  // The characters up to terminator, which is copied then.
  const auto repair = [&](std::string_view terminator, bool references) {
    const std::size_t end = std::min(text.find(terminator, i), text.size());
    AppendRepaired(text.substr(i, end - i), references, out);
    i = end;
    copy(After(text, end, terminator));
  };
  while (i < text.size()) {
    if (text.compare(i, 4, "<!--") == 0) {
      copy(i + 4);
      repair("-->", false);
    } else if (text.compare(i, 9, "<![CDATA[") == 0) {
      copy(i + 9);
      repair("]]>", false);
    } else if (text.compare(i, 2, "<?") == 0) {
      const std::size_t target = std::min(text.find_first_of(" \t\r\n?", i + 2), text.size());
      const bool declaration = text.compare(i, target - i, "<?xml") == 0;
      copy(target);
      if (declaration) {
        copy(After(text, i, "?>"));
      } else {
        repair("?>", false);
      }
    } else if (text[i] == '<') {
      // A tag: its quoted values hold characters, the rest is markup.
      while (i < text.size() && text[i] != '>') {
        const char quote = text[i];
        copy(i + 1);
        if (quote == '"' || quote == '\'') repair(std::string_view(&quote, 1), true);
      }
      copy(std::min(i + 1, text.size()));
    } else {
      const std::size_t end = std::min(text.find('<', i), text.size());
      AppendRepaired(text.substr(i, end - i), true, out);
      i = end;
    }
  }
  return out;
}

// What libxml2 reported beside its verdict, where it only warns or
// carries on: a version it does not know, and the namespace rules.
struct Reports {
  bool unknownVersion = false;
  bool invalidNamespaceName = false;  // a namespace name that is no URI, which we do not check
};

void Record(void* data, xmlErrorPtr error) {
  auto* reports = static_cast<Reports*>(static_cast<xmlParserCtxt*>(data)->_private);
  if (error->code == XML_WAR_UNKNOWN_VERSION) reports->unknownVersion = true;
  if (error->domain == XML_FROM_NAMESPACE && error->code == XML_WAR_NS_URI) reports->invalidNamespaceName = true;
}

// "1." and digits, the versions XML 1.0 (fifth edition) takes; libxml2
// warns for all but 1.0, and also takes "1." alone.
bool IsVersionWeTake(const xmlChar* version) {
  const std::string_view text = version != nullptr ? reinterpret_cast<const char*>(version) : "";
  if (text.size() < 3 || text.substr(0, 2) != "1.") return false;
  return text.find_first_not_of("0123456789", 2) == std::string_view::npos;
}

struct ContextFreer {
  void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
struct DocFreer {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

}  // namespace

MarkupVerdict CompareWithLibxml2(std::string_view utf8) {
  MarkupVerdict verdict;
  detail::ParseOutcome outcome = detail::ParseMarkup(utf8, true, nullptr);
  verdict.ours = outcome.tree != nullptr;
  verdict.ourReason = outcome.reason;
  if (outcome.tree != nullptr) {
    AppendOurs(outcome.tree->Root(), verdict.ourTree);
    outcome.tree->Drop();
  }

  // libxml2 refuses what ours repairs: it reads the text repaired the same way.
  const std::string repaired = RepairedForLibxml2(utf8);
  std::unique_ptr<xmlParserCtxt, ContextFreer> context(xmlNewParserCtxt());
  // Errors and warnings come to Record, which prints nothing.
  Reports reports;
  context->_private = &reports;
  context->sax->serror = Record;
  const int options = XML_PARSE_NONET | XML_PARSE_IGNORE_ENC;
  std::unique_ptr<xmlDoc, DocFreer> document(xmlCtxtReadMemory(
      context.get(), repaired.data(), static_cast<int>(repaired.size()), "input.xml", "UTF-8", options));
  // A namespace error and a version warning libxml2 carries on after are
  // refusals, as they are to us.
  verdict.theirs = document != nullptr && context->wellFormed != 0 && context->nsWellFormed != 0 &&
                   !(reports.unknownVersion && !IsVersionWeTake(document->version));
  if (verdict.theirs) AppendTheirs(reinterpret_cast<const xmlNode*>(document.get()), verdict.theirTree);

  const bool dtd = utf8.find("<!DOCTYPE") != std::string_view::npos;
  const bool deep = verdict.ourReason == "elements are nested too deeply";
  verdict.comparable = !dtd && !deep && !reports.invalidNamespaceName;
  return verdict;
}

}  // namespace kelmshore::fuzz
