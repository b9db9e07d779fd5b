#include "log/saved_log.h"

#include "xml/narrow_text.h"
#include "xml/node_objects.h"
#include "xml/parser.h"
#include "xml/serializer.h"
#include "xml/xml_text.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>

namespace kelmshore::detail {

const char kLogDeclarationData[] = "version='1.0' encoding='utf-8'";
const char kLogStylesheetData[] = "type=\"text/xsl\" href=\"RazivoFiles/RazIvo.xslt\"";

namespace {

// What the rebuild writes around the models: the two instructions, then the root.
constexpr std::string_view kPrologue =
    "<?xml version='1.0' encoding='utf-8'?><?xml-stylesheet type=\"text/xsl\" href=\"RazivoFiles/RazIvo.xslt\"?>";

void AppendNumber(long value, std::string& out) {
  char text[24];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  out.append(text, static_cast<std::size_t>(end.ptr - text));
}

// Narrow text as a text element of the rebuild holds it (CreateTextElement
// takes it as a C string), escaped as its save writes it.
void AppendNarrowText(const char* narrow, std::string& out) {
  const NarrowToUtf8 utf8(narrow);
  if (IsXmlText(utf8.View())) {
    AppendEscapedText(utf8.View(), out);
  } else {
    AppendEscapedText(ToXmlText(utf8.View()), out);
  }
}

void AppendTextElement(std::string_view name, const char* narrow, std::string& out) {
  out.append("<").append(name).append(">");
  AppendNarrowText(narrow, out);
  out.append("</").append(name).append(">");
}

void AppendNumberElement(std::string_view name, long value, std::string& out) {
  out.append("<").append(name).append(">");
  AppendNumber(value, out);
  out.append("</").append(name).append(">");
}

std::string_view BytesOf(const CString& text) {
  return std::string_view(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

// The rest of a document that stands for saved bytes: the elements below
// the root as the rebuild made them. The bytes are read by the parser;
// what the file cannot show, the rebuild's shape gives: every element
// without element children holds exactly one text (empty ones too), but
// an "Errors" element, which is written empty when it holds no message.
class SavedContent final : public DeferredContent {
 public:
  explicit SavedContent(SavedBytes bytes) : m_bytes(std::move(bytes)) {}
  std::string_view SavedForm() const override { return m_bytes.Bytes(); }

  void Build(Tree& tree) override {
    std::string text(m_bytes.Bytes());
    const ParseOutcome parsed = ParseUtf8Document(text, true);
    if (parsed.tree == nullptr) return;  // never: the bytes are what the save wrote
    NodeCore* root = RootOf(tree.Root());
    const NodeCore* from = RootOf(parsed.tree->Root());
    if (root != nullptr && from != nullptr) CopyChildren(tree, root, from);
    parsed.tree->Drop();
  }

 private:
  static NodeCore* RootOf(NodeCore* document) {
    for (NodeCore* c = FirstChild(document); c != nullptr; c = c->next) {
      if (c->type == NODE_ELEMENT) return c;
    }
    return nullptr;
  }

  static bool HasElementChild(const NodeCore* element) {
    for (const NodeCore* c = FirstChild(element); c != nullptr; c = c->next) {
      if (c->type == NODE_ELEMENT) return true;
    }
    return false;
  }

  // Depth is at most four below the root: recursion is bounded.
  static void CopyChildren(Tree& tree, NodeCore* into, const NodeCore* from) {
    for (const NodeCore* c = FirstChild(from); c != nullptr; c = c->next) {
      if (c->type != NODE_ELEMENT) continue;
      const std::string_view name = NameOf(c);
      NodeCore* element = NewElement(tree, tree.Name(name));
      AppendNew(into, element);
      if (HasElementChild(c) || name == "Errors") {
        CopyChildren(tree, element, c);
        continue;
      }
      std::string_view single;
      if (SingleTextOf(c, single)) {
        AppendNew(element, NewText(tree, single));
      } else {
        AppendNew(element, NewText(tree, TextOf(c)));
      }
    }
  }

  SavedBytes m_bytes;
};

}  // namespace

bool SavedLog::Matches(const Piece& piece, const CLogError& record) const {
  if (!piece.kept || piece.type != record.m_nType || piece.level != record.m_nLevel) return false;
  const std::string_view text = BytesOf(record.m_strDescription);
  return text.size() == piece.textSize && std::memcmp(m_texts.data() + piece.textAt, text.data(), text.size()) == 0;
}

void SavedLog::WritePiece(const CLogError& record, Piece& piece, std::string& out) {
  piece.type = record.m_nType;
  piece.level = record.m_nLevel;
  piece.at = out.size();
  out.append("<Error>");
  AppendNumberElement("Type", record.m_nType, out);
  AppendNumberElement("Level", record.m_nLevel, out);
  const char* narrow = record.m_strDescription;
  AppendTextElement("Description", narrow, out);
  out.append("</Error>");
  piece.size = out.size() - piece.at;
  // Only text that reads alike in every code page is kept: the thread's
  // code page may change between saves.
  const std::string_view text = BytesOf(record.m_strDescription);
  piece.kept = IsPortableAscii(std::string_view(narrow));
  if (piece.kept) {
    piece.textAt = m_texts.size();
    piece.textSize = text.size();
    m_texts.append(text);
  }
}

SavedBytes SavedLog::Write(const CLogModels& models) {
  SavedBytes made = m_spare.Unshared() ? std::move(m_spare) : SavedBytes::Make();
  m_spare = SavedBytes();
  std::string* out = &made.Bytes();
  out->clear();
  const std::string* previous = m_current ? &m_current.Bytes() : nullptr;
  out->reserve(previous != nullptr ? previous->size() + (previous->size() >> 3) + 4096 : 4096);
  out->append(kPrologue);
  const CList<CLogModel, CLogModel>& list = models.m_List;
  out->append(list.IsEmpty() ? "<Models/>" : "<Models>");
  m_models.resize(static_cast<std::size_t>(list.GetCount()));
  std::size_t index = 0;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr; ++index) {
    const CLogModel& model = list.GetNext(pos);
    out->append("<Model>");
    AppendTextElement("Name", model.m_strName, *out);
    out->append(model.m_nStatus > 0 ? "<Status>Complete</Status>" : "<Status>Not Complete</Status>");
    AppendNumberElement("ErrorCount", model.m_nErrorCount, *out);
    AppendNumberElement("WarningCount", model.m_nWarningCount, *out);
    const CList<CLogError, CLogError>& messages = model.m_Errors.m_List;
    out->append(messages.IsEmpty() ? "<Errors/>" : "<Errors>");
    std::vector<Piece>& pieces = m_models[index];
    const std::size_t known = previous != nullptr ? pieces.size() : 0;
    pieces.resize(static_cast<std::size_t>(messages.GetCount()));
    // Unchanged pieces lie one after another in the previous bytes: copied
    // a run at a time.
    std::size_t runAt = 0;
    std::size_t runSize = 0;
    std::size_t i = 0;
    for (POSITION at = messages.GetHeadPosition(); at != nullptr; ++i) {
      const CLogError& record = messages.GetNext(at);
      Piece& piece = pieces[i];
      if (i < known && Matches(piece, record)) {
        if (runSize == 0 || piece.at != runAt + runSize) {
          if (runSize != 0) out->append(previous->data() + runAt, runSize);
          runAt = piece.at;
          runSize = 0;
        }
        piece.at = out->size() + runSize;
        runSize += piece.size;
        continue;
      }
      if (runSize != 0) out->append(previous->data() + runAt, runSize);
      runSize = 0;
      WritePiece(record, piece, *out);
    }
    if (runSize != 0) out->append(previous->data() + runAt, runSize);
    if (!messages.IsEmpty()) out->append("</Errors>");
    out->append("</Model>");
  }
  if (!list.IsEmpty()) out->append("</Models>");
  m_spare = std::move(m_current);
  m_current = std::move(made);
  return m_current;
}

std::unique_ptr<SavedLog> TakeSavedLog(CXMLDOMDocument2& document) {
  if (Tree* tree = CurrentTreeOf(document.P())) {
    std::unique_ptr<TreeAttachment> attached = tree->TakeAttachment();
    if (auto* saved = dynamic_cast<SavedLog*>(attached.get())) {
      attached.release();
      return std::unique_ptr<SavedLog>(saved);
    }
  }
  return std::make_unique<SavedLog>();
}

CXMLDOMElement StandFor(CXMLDOMDocument2& document, SavedBytes bytes, std::unique_ptr<SavedLog>& saved) {
  Tree* tree = CurrentTreeOf(document.P());
  if (tree == nullptr || FirstChild(tree->Root()) != nullptr || tree->Deferred() != nullptr) return CXMLDOMElement();
  NodeCore* document_node = tree->Root();
  AppendNew(document_node, NewNode(*tree, NODE_PROCESSING_INSTRUCTION, "xml", kLogDeclarationData));
  AppendNew(document_node, NewNode(*tree, NODE_PROCESSING_INSTRUCTION, "xml-stylesheet", kLogStylesheetData));
  NodeCore* element = NewElement(*tree, tree->Name("Models"));
  AppendNew(document_node, element);
  tree->Changed();
  tree->Defer(std::make_unique<SavedContent>(std::move(bytes)));
  tree->Attach(std::move(saved));
  ElementNode* object = ObjectOf<ElementNode>(element);
  object->AddRef();
  return CXMLDOMElement(object, 0);
}

}  // namespace kelmshore::detail
