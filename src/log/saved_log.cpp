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
  explicit SavedContent(SavedForm form) : m_form(std::move(form)) {}
  int WriteForm(FormWriter& out) const override {
    return m_form.ForEach([&](std::string_view bytes) { return out.Write(bytes); });
  }

  void Build(Tree& tree) override {
    std::string text;
    m_form.ForEach([&](std::string_view bytes) {
      text.append(bytes);
      return 0;
    });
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

  SavedForm m_form;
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

std::size_t SavedLog::WriteMessages(const CList<CLogError, CLogError>& messages, ModelPieces& model) {
  std::vector<Piece>& pieces = model.pieces;
  const std::size_t known = model.run ? pieces.size() : 0;
  pieces.resize(static_cast<std::size_t>(messages.GetCount()));
  // The pieces that still match their records, one after another from the
  // start of the run, stay as they are.
  std::size_t end = 0;
  std::size_t i = 0;
  POSITION at = messages.GetHeadPosition();
  for (; at != nullptr && i < known; ++i) {
    const POSITION here = at;
    const CLogError& record = messages.GetNext(at);
    if (!Matches(pieces[i], record) || pieces[i].at != end) {
      at = here;
      break;
    }
    end += pieces[i].size;
  }
  if (at == nullptr) return end;
  // The rest is written at end. The run's bytes before end are never
  // changed; those after it may be, unless a document still holds them.
  if (!model.run) {
    model.run = SavedBytes::Make();
  } else if (end < model.run.Bytes().size() && !model.run.Unshared()) {
    SavedBytes copy = SavedBytes::Make();
    copy.Bytes().reserve(model.run.Bytes().capacity());
    copy.Bytes().assign(model.run.Bytes(), 0, end);
    model.run = std::move(copy);
  }
  std::string& run = model.run.Bytes();
  run.resize(end);
  for (; at != nullptr; ++i) WritePiece(messages.GetNext(at), pieces[i], run);
  return run.size();
}

SavedForm SavedLog::Write(const CLogModels& models) {
  SavedForm form;
  std::string& frame = form.frame;
  frame.append(kPrologue);
  const CList<CLogModel, CLogModel>& list = models.m_List;
  frame.append(list.IsEmpty() ? "<Models/>" : "<Models>");
  m_models.resize(static_cast<std::size_t>(list.GetCount()));
  form.parts.reserve(m_models.size() + 1);
  std::size_t partAt = 0;
  std::size_t index = 0;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr; ++index) {
    const CLogModel& model = list.GetNext(pos);
    frame.append("<Model>");
    AppendTextElement("Name", model.m_strName, frame);
    frame.append(model.m_nStatus > 0 ? "<Status>Complete</Status>" : "<Status>Not Complete</Status>");
    AppendNumberElement("ErrorCount", model.m_nErrorCount, frame);
    AppendNumberElement("WarningCount", model.m_nWarningCount, frame);
    const CList<CLogError, CLogError>& messages = model.m_Errors.m_List;
    frame.append(messages.IsEmpty() ? "<Errors/>" : "<Errors>");
    ModelPieces& pieces = m_models[index];
    SavedForm::Part part;
    part.frameAt = partAt;
    part.frameSize = frame.size() - partAt;
    part.piecesSize = WriteMessages(messages, pieces);
    part.pieces = pieces.run;
    form.parts.push_back(std::move(part));
    partAt = frame.size();
    if (!messages.IsEmpty()) frame.append("</Errors>");
    frame.append("</Model>");
  }
  if (!list.IsEmpty()) frame.append("</Models>");
  SavedForm::Part last;
  last.frameAt = partAt;
  last.frameSize = frame.size() - partAt;
  form.parts.push_back(std::move(last));
  return form;
}

std::unique_ptr<SavedLog> TakeSavedLog(CXMLDOMDocument2& document) {
  if (Tree* tree = CurrentTreeOf(document.P())) {
    std::unique_ptr<TreeAttachment> attached = tree->TakeAttachment();
    if (dynamic_cast<SavedLog*>(attached.get()) != nullptr) {
      return std::unique_ptr<SavedLog>(static_cast<SavedLog*>(attached.release()));
    }
  }
  return std::make_unique<SavedLog>();
}

CXMLDOMElement StandFor(CXMLDOMDocument2& document, SavedForm form, std::unique_ptr<SavedLog>& saved) {
  Tree* tree = CurrentTreeOf(document.P());
  if (tree == nullptr || FirstChild(tree->Root()) != nullptr || tree->Deferred() != nullptr) return CXMLDOMElement();
  NodeCore* document_node = tree->Root();
  AppendNew(document_node, NewNode(*tree, NODE_PROCESSING_INSTRUCTION, "xml", kLogDeclarationData));
  AppendNew(document_node, NewNode(*tree, NODE_PROCESSING_INSTRUCTION, "xml-stylesheet", kLogStylesheetData));
  NodeCore* element = NewElement(*tree, tree->Name("Models"));
  AppendNew(document_node, element);
  tree->Changed();
  tree->Defer(std::make_unique<SavedContent>(std::move(form)));
  tree->Attach(std::move(saved));
  ElementNode* object = ObjectOf<ElementNode>(element);
  object->AddRef();
  return CXMLDOMElement(object, 0);
}

}  // namespace kelmshore::detail
