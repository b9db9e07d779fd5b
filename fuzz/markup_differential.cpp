#include "markup_differential.h"

#include "xml/markup_parser.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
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

// Our tree: adjacent texts are one, as libxml2 joins them.
void AppendOurs(const detail::NodeCore* node, std::string& out) {
  std::string text;
  for (const detail::NodeCore* child = detail::FirstChild(node); child != nullptr; child = child->next) {
    if (child->type == NODE_TEXT) {
      text.append(detail::ValueOf(child));
      continue;
    }
    out += Escaped(text);
    text.clear();
    switch (child->type) {
      case NODE_ELEMENT: {
        Attributes attributes;
        for (const detail::NodeCore* a = detail::FirstAttribute(child); a != nullptr; a = a->next) {
          attributes.emplace_back(detail::NameOf(a), detail::ValueOf(a));
        }
        AppendStartTag(out, detail::NameOf(child), std::move(attributes));
        AppendOurs(child, out);
        out.append("</").append(detail::NameOf(child)) += '>';
        break;
      }
      case NODE_CDATA_SECTION: out.append("<![CDATA[").append(detail::ValueOf(child)).append("]]>"); break;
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

  std::unique_ptr<xmlParserCtxt, ContextFreer> context(xmlNewParserCtxt());
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC;
  std::unique_ptr<xmlDoc, DocFreer> document(
      xmlCtxtReadMemory(context.get(), utf8.data(), static_cast<int>(utf8.size()), "input.xml", "UTF-8", options));
  verdict.theirs = document != nullptr && context->wellFormed != 0;
  if (verdict.theirs) AppendTheirs(reinterpret_cast<const xmlNode*>(document.get()), verdict.theirTree);

  const bool dtd = utf8.find("<!DOCTYPE") != std::string_view::npos;
  const bool deep = verdict.ourReason == "elements are nested too deeply";
  const bool namespaces = verdict.theirs && context->nsWellFormed == 0;
  // libxml2 reads a zero byte after the root as the end of the text.
  const bool zeroByte = verdict.theirs && !verdict.ours && utf8.find('\0') != std::string_view::npos;
  verdict.comparable = !dtd && !deep && !namespaces && !zeroByte;
  return verdict;
}

}  // namespace kelmshore::fuzz
