// The strings of one tree, in its arena: each is stored after its size, so
// that a node keeps one pointer for each, and a document's many repeated
// names and short texts share one copy.
#pragma once

#include "xml/arena.h"
#include "xml/invariant.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kelmshore::detail {

// A stored string is its size (four bytes), a lead byte, its bytes and a
// closer. Text leads with NUL and ends with NUL. A name leads with '<' and is
// followed by ">", then its end tag "</name>", then NUL: the serializer
// writes either tag in one piece (StartTagOf, EndTagOf).
constexpr std::size_t kStoredHeader = 5;

// Whether the bytes around a stored string's text agree with its size: what
// a pointer that did not come from the store rarely shows.
inline bool HasStoredCloser(const char* text, std::uint32_t size) {
  if (text[-1] == '\0') return text[size] == '\0';
  return text[-1] == '<' && text[size] == '>';
}

inline std::string_view StoredString(const char* text) {
  KELMSHORE_INVARIANT(text != nullptr);
  std::uint32_t size;
  std::memcpy(&size, text - kStoredHeader, sizeof size);
  KELMSHORE_INVARIANT(HasStoredCloser(text, size));
  return std::string_view(text, size);
}
// Text with no characters, for the nodes that hold none.
const char* EmptyStoredString();

// Whether name is a stored name, with both its tags around it.
inline bool HasTagsAround(std::string_view name) {
  const char* at = name.data();
  const std::size_t n = name.size();
  return n != 0 && at[-1] == '<' && at[n] == '>' && at[n + 1] == '<' && at[n + 2] == '/' &&
         std::memcmp(at + n + 3, at, n) == 0 && at[2 * n + 3] == '>';
}

// "<name>" and "</name>" around an element's name.
inline std::string_view StartTagOf(std::string_view name) {
  KELMSHORE_INVARIANT(HasTagsAround(name));
  return std::string_view(name.data() - 1, name.size() + 2);
}
inline std::string_view EndTagOf(std::string_view name) {
  KELMSHORE_INVARIANT(HasTagsAround(name));
  return std::string_view(name.data() + name.size() + 1, name.size() + 3);
}

// Texts this short (counts, flags, levels) are shared within a tree.
constexpr std::size_t kShortText = 8;

// The bytes of a text of one to kShortText bytes as one word, the first
// lowest and the rest zero: XML text holds no NUL, so the word tells the
// text and its size apart from every other (and from an empty slot's 0).
inline std::uint64_t ShortTextKey(std::string_view text) {
  static_assert(kShortText == 8, "a short text fits one word");
  const char* at = text.data();
  const std::size_t n = text.size();
  const auto byte = [at](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(at[i])); };
  if (n < 4) return byte(0) | byte(n / 2) << (8 * (n / 2)) | byte(n - 1) << (8 * (n - 1));
  // Two words of four that overlap where n is less than eight; the bytes
  // they share are the same, so or-ing them keeps them.
  std::uint32_t head, tail;
  std::memcpy(&head, at, sizeof head);
  std::memcpy(&tail, at + n - sizeof tail, sizeof tail);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  head = __builtin_bswap32(head);
  tail = __builtin_bswap32(tail);
#endif
  return static_cast<std::uint64_t>(head) | static_cast<std::uint64_t>(tail) << (8 * (n - 4));
}

// A tree's strings and the caches that share them. Everything it gives out
// lives as long as the arena.
class StringStore {
 public:
  explicit StringStore(Arena& arena) : m_arena(arena) {}
  StringStore(const StringStore&) = delete;
  StringStore& operator=(const StringStore&) = delete;

  // A copy of a name, as a stored string inside its tags. A document
  // repeats a few names many times, so recent ones are kept and shared.
  const char* Name(std::string_view name);
  // Name for a name that IsXmlName accepts, null for one it does not. A
  // name checked before is not checked again.
  const char* CheckedName(std::string_view name);
  // Whether a name with a colon, or "xmlns", was ever given a copy.
  bool HasQualifiedNames() const { return m_qualifiedNames; }
  // The name given for the text at an address before (RememberNameAt), or
  // null. The text there is compared again, as its owner may have changed it.
  const char* NameAt(const char* text) const;
  // The same for text that cannot change (a literal of the library's): its
  // address alone tells it.
  const char* NameAtFixed(const char* text) const;
  void RememberNameAt(const char* text, const char* storedName);
  // A copy of text known to be XML text; short ones are shared.
  const char* StoreText(std::string_view xmlText);
  // A copy of any UTF-8, made fit for XML first (xml_text.h).
  const char* StoreUtf8(std::string_view utf8);
  // The shared copy of the short text whose ShortTextKey is key, or null.
  const char* SharedText(std::uint64_t key) const {
    if (m_shortTexts == nullptr) return nullptr;
    const std::size_t slot = ShortTextSlot(key);
    if (m_shortTexts->key[slot] != key) return nullptr;
    KELMSHORE_INVARIANT(ShortTextKey(StoredString(m_shortTexts->text[slot])) == key);
    return m_shortTexts->text[slot];
  }

 private:
  static constexpr std::size_t kRecentNames = 32;
  static std::size_t SlotOf(std::string_view name);
  // One of the 64 slots of m_shortTexts: the top bits of a multiplicative hash.
  static std::size_t ShortTextSlot(std::uint64_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 58);
  }
  char* Allocate(std::size_t size, std::size_t extra, char lead);
  // The name remembered for the text at that address, or null.
  const char* RememberedAt(const char* text) const;
  const char* InternTag(std::string_view name);

  Arena& m_arena;
  const char* m_recentNames[kRecentNames] = {};
  bool m_recentNameChecked[kRecentNames] = {};  // that slot's name passed IsXmlName
  bool m_qualifiedNames = false;
  // For NameAt, in the arena once used: the tree stays small enough for the
  // allocator's quick bins.
  struct NamesAt {
    const char* at[8] = {};
    const char* name[8] = {};
    unsigned next = 0;
  };
  NamesAt* m_namesAt = nullptr;
  // Numbers and flags, shared; each slot's text is also kept as its key
  // (see ShortTextKey), so that a look-up reads no stored string.
  struct ShortTexts {
    std::uint64_t key[64] = {};
    const char* text[64] = {};
  };
  static_assert(sizeof ShortTexts::key / sizeof ShortTexts::key[0] == 64, "ShortTextSlot gives one of 64");
  ShortTexts* m_shortTexts = nullptr;
};

}  // namespace kelmshore::detail
