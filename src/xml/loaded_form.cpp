#include "xml/loaded_form.h"

#include "xml/serializer.h"

#include <utility>

namespace kelmshore::detail {
namespace {

class FormSink final : public OutputSink {
 public:
  explicit FormSink(FormWriter& out) : m_out(out) {}
  int Write(const char* data, std::size_t size) override { return m_out.Write(std::string_view(data, size)); }

 private:
  FormWriter& m_out;
};

struct ParsedTree {
  explicit ParsedTree(Tree* held) : tree(held) {}
  ParsedTree(const ParsedTree&) = delete;
  ParsedTree& operator=(const ParsedTree&) = delete;
  ~ParsedTree() {
    if (tree != nullptr) tree->Drop();
  }
  Tree* tree;
};

// A copy of from's node (and its subtree) in tree, as the parser makes it.
// Depth is bounded by the parser's limit on nesting.
NodeCore* CopyNode(Tree& tree, const NodeCore* from) {
  if (from->type != NODE_ELEMENT) {
    const char* name = from->type == NODE_PROCESSING_INSTRUCTION ? tree.Name(NameOf(from)) : nullptr;
    if (from->type == NODE_TEXT) return NewText(tree, ValueOf(from));
    return NewLeaf(tree, static_cast<DOMNodeType>(from->type), name, tree.StoreText(ValueOf(from)));
  }
  NodeCore* element = NewElement(tree, tree.Name(NameOf(from)));
  NodeCore* last = nullptr;
  for (const NodeCore* a = FirstAttribute(from); a != nullptr; a = a->next) {
    NodeCore* attribute = NewLeaf(tree, NODE_ATTRIBUTE, tree.Name(NameOf(a)), tree.StoreText(ValueOf(a)));
    attribute->up = reinterpret_cast<std::uintptr_t>(element);
    (last != nullptr ? last->next : tree.AttributesOf(element)) = attribute;
    element->hasAttributes = true;
    last = attribute;
  }
  for (const NodeCore* c = FirstChild(from); c != nullptr; c = c->next) AppendNew(element, CopyNode(tree, c));
  return element;
}

class LoadedContent final : public DeferredContent {
 public:
  LoadedContent(FileBytes bytes, bool preserveWhiteSpace)
      : m_bytes(std::move(bytes)), m_preserveWhiteSpace(preserveWhiteSpace) {}

  // What the save of the built tree writes: the reader took only text
  // declared as UTF-8, which that save serializes as it is.
  int WriteForm(FormWriter& out) const override {
    const ParsedTree parsed(Parse());
    if (parsed.tree == nullptr) return -1;
    char buffer[16384];
    FormSink sink(out);
    Output output(buffer, sizeof buffer, sink);
    if (!SerializeInto(parsed.tree->Root(), output, kMaxElementDepth)) return -1;
    return output.Flush();
  }

  void Build(Tree& tree) override {
    const ParsedTree parsed(Parse());
    if (parsed.tree == nullptr) return;  // never: the load read these bytes
    for (const NodeCore* c = FirstChild(parsed.tree->Root()); c != nullptr; c = c->next) {
      AppendNew(tree.Root(), CopyNode(tree, c));
    }
  }

 private:
  Tree* Parse() const { return ParseDocument(m_bytes, m_preserveWhiteSpace).tree; }

  mutable FileBytes m_bytes;  // the parser reads UTF-8 where it lies, and changes nothing
  bool m_preserveWhiteSpace;
};

}  // namespace

std::unique_ptr<DeferredContent> DeferredLoad(FileBytes bytes, bool preserveWhiteSpace) {
  return std::make_unique<LoadedContent>(std::move(bytes), preserveWhiteSpace);
}

}  // namespace kelmshore::detail
