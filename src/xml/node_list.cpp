#include "xml/node_list.h"

#include "xml/com_support.h"

#include <utility>

namespace kelmshore::detail {
namespace {

class NodeListObject final : public CountedObject<IXMLDOMSelection, SelectionSurface<IXMLDOMSelection>> {
 public:
  // Live: owner's children as they are at each access; otherwise the nodes given.
  NodeListObject(IXMLDOMNode* owner, bool live, std::string query, std::vector<NodeCore*> nodes)
      : m_owner(owner), m_live(live), m_query(std::move(query)), m_nodes(std::move(nodes)) {
    m_owner->AddRef();
    // A query's nodes belong to the tree it ran on, even when a load swaps
    // the owner's tree afterwards.
    if (!m_live) {
      m_parent = CoreOf(m_owner);
      TreeOf(m_parent)->Hold();
    }
  }

  HRESULT KELMSHORE_COM_CALL get_item(long index, IXMLDOMNode** item) override {
    if (item == nullptr) return E_POINTER;
    const std::vector<NodeCore*>& nodes = Nodes();
    if (index < 0 || static_cast<std::size_t>(index) >= nodes.size()) {
      *item = nullptr;
      return S_FALSE;
    }
    return GiveObject(InterfaceOf(nodes[static_cast<std::size_t>(index)]), item);
  }
  HRESULT KELMSHORE_COM_CALL get_length(long* length) override {
    if (length == nullptr) return E_POINTER;
    *length = static_cast<long>(Nodes().size());
    return S_OK;
  }
  HRESULT KELMSHORE_COM_CALL nextNode(IXMLDOMNode** next) override {
    const HRESULT hr = get_item(m_cursor, next);
    if (hr == S_OK) ++m_cursor;
    return hr;
  }
  HRESULT KELMSHORE_COM_CALL reset() override {
    m_cursor = 0;
    return S_OK;
  }
  HRESULT KELMSHORE_COM_CALL get_expr(BSTR* query) override { return GiveString(m_query, query); }

 private:
  // A child list is no selection.
  bool Offers(REFIID iid) const override {
    return m_live ? Implements<IXMLDOMNodeList>(iid) : Implements<IXMLDOMSelection>(iid);
  }

  ~NodeListObject() override {
    if (m_parent != nullptr) TreeOf(m_parent)->Drop();
    m_owner->Release();
  }

  // The children as they are now, gathered again only after a change of the tree.
  const std::vector<NodeCore*>& Nodes() {
    if (!m_live) return m_nodes;
    NodeCore* parent = CoreOf(m_owner);
    if (parent != m_parent || TreeOf(parent)->Version() != m_version) {
      m_nodes.clear();
      for (NodeCore* c = FirstChild(parent); c != nullptr; c = c->next) m_nodes.push_back(c);
      // The tree gathered from stays alive, so no later tree can reuse its addresses.
      TreeOf(parent)->Hold();
      if (m_parent != nullptr) TreeOf(m_parent)->Drop();
      m_parent = parent;
      m_version = TreeOf(parent)->Version();
    }
    return m_nodes;
  }

  IXMLDOMNode* m_owner;
  bool m_live;
  std::string m_query;
  std::vector<NodeCore*> m_nodes;
  NodeCore* m_parent = nullptr;  // the children gathered are of this node...
  std::uint64_t m_version = 0;   // ...at this version of its tree
  long m_cursor = 0;
};

class AttributeMapObject final : public CountedObject<IXMLDOMNamedNodeMap, AttributeMapSurface<IXMLDOMNamedNodeMap>> {
 public:
  explicit AttributeMapObject(IXMLDOMNode* element) : m_element(element) { m_element->AddRef(); }

  HRESULT KELMSHORE_COM_CALL getNamedItem(ComText name, IXMLDOMNode** item) override {
    if (item == nullptr) return E_POINTER;
    *item = nullptr;
    return GiveObject(InterfaceOf(FindAttribute(CoreOf(m_element), Utf8Of(name).View())), item);
  }
  HRESULT KELMSHORE_COM_CALL get_item(long index, IXMLDOMNode** item) override {
    if (item == nullptr) return E_POINTER;
    *item = nullptr;
    NodeCore* attribute = FirstAttribute(CoreOf(m_element));
    for (long i = 0; attribute != nullptr && i < index; ++i) attribute = attribute->next;
    return GiveObject(index < 0 ? nullptr : InterfaceOf(attribute), item);
  }
  HRESULT KELMSHORE_COM_CALL get_length(long* length) override {
    if (length == nullptr) return E_POINTER;
    *length = 0;
    for (NodeCore* a = FirstAttribute(CoreOf(m_element)); a != nullptr; a = a->next) ++*length;
    return S_OK;
  }

 private:
  ~AttributeMapObject() override { m_element->Release(); }

  IXMLDOMNode* m_element;
};

}  // namespace

IXMLDOMNamedNodeMap* NewAttributeMap(IXMLDOMNode* element) { return new AttributeMapObject(element); }

IXMLDOMNodeList* NewChildList(IXMLDOMNode* owner) { return new NodeListObject(owner, true, std::string(), {}); }

IXMLDOMSelection* NewSelection(IXMLDOMNode* context, std::string query, std::vector<NodeCore*> nodes) {
  return new NodeListObject(context, false, std::move(query), std::move(nodes));
}

}  // namespace kelmshore::detail
