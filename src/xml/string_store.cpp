#include "xml/string_store.h"

#include "xml/xml_text.h"

#include <cstring>
#include <limits>
#include <new>

namespace kelmshore::detail {
namespace {

constexpr char kEmptyStoredString[kStoredHeader + 1] = {};

// The first and the last word of n bytes, which overlap where n is less than two words.
template <class Word>
bool SameEnds(const char* a, const char* b, std::size_t n) {
  Word a1, a2, b1, b2;
  std::memcpy(&a1, a, sizeof a1);
  std::memcpy(&a2, a + n - sizeof a2, sizeof a2);
  std::memcpy(&b1, b, sizeof b1);
  std::memcpy(&b2, b + n - sizeof b2, sizeof b2);
  return a1 == b1 && a2 == b2;
}

// The same bytes, compared without a call for the short names and texts
// that documents repeat.
bool SameText(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n < 4) return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
  if (n <= 8) return SameEnds<std::uint32_t>(a.data(), b.data(), n);
  if (n > 8 && n <= 16) return SameEnds<std::uint64_t>(a.data(), b.data(), n);
  return a == b;
}

// True when stored holds name; a name the tree gave out is known by its place.
bool IsStored(const char* stored, std::string_view name) {
  const std::string_view text = StoredString(stored);
  return (stored == name.data() && text.size() == name.size()) || SameText(text, name);
}

// strncmp stops at the end of the text, which may be shorter than the name.
bool IsTextOf(const char* text, std::string_view name) {
  return std::strncmp(text, name.data(), name.size()) == 0 && text[name.size()] == '\0';
}

}  // namespace

const char* EmptyStoredString() { return kEmptyStoredString + kStoredHeader; }

// Room for a stored string of size bytes and extra bytes after them: its
// size, its lead byte, the bytes and a NUL. Returns where the bytes go.
char* StringStore::Allocate(std::size_t size, std::size_t extra, char lead) {
  // The size has four bytes, as a BSTR's length has: no text of the DOM is longer.
  if (size > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  auto* block = static_cast<char*>(m_arena.Allocate(kStoredHeader + size + extra + 1, 1));
  const auto stored = static_cast<std::uint32_t>(size);
  std::memcpy(block, &stored, sizeof stored);
  block[kStoredHeader - 1] = lead;
  block[kStoredHeader + size + extra] = '\0';
  return block + kStoredHeader;
}

std::size_t StringStore::SlotOf(std::string_view name) {
  const auto first = static_cast<std::size_t>(static_cast<unsigned char>(name.front()));
  const auto last = static_cast<std::size_t>(static_cast<unsigned char>(name.back()));
  return (name.size() * 31 + first * 7 + last) % kRecentNames;
}

const char* StringStore::Name(std::string_view name) {
  if (name.empty()) return EmptyStoredString();
  const std::size_t slot = SlotOf(name);
  const char*& recent = m_recentNames[slot];
  if (recent == nullptr || !IsStored(recent, name)) {
    recent = InternTag(name);
    m_recentNameChecked[slot] = false;
  }
  return recent;
}

// Stored as "<name></name>", the name itself after the '<'.
const char* StringStore::InternTag(std::string_view name) {
  if (name.find(':') != std::string_view::npos || name == "xmlns") m_qualifiedNames = true;
  constexpr std::string_view kBetween = "></";
  char* at = Allocate(name.size(), kBetween.size() + name.size() + 1, '<');
  const char* tags = at;
  std::memcpy(at, name.data(), name.size());
  at += name.size();
  std::memcpy(at, kBetween.data(), kBetween.size());
  at += kBetween.size();
  std::memcpy(at, name.data(), name.size());
  at[name.size()] = '>';
  KELMSHORE_INVARIANT(HasTagsAround(StoredString(tags)) && at[name.size() + 1] == '\0');
  return tags;
}

const char* StringStore::CheckedName(std::string_view name) {
  if (name.empty()) return nullptr;
  const std::size_t slot = SlotOf(name);
  const char* recent = m_recentNames[slot];
  if (m_recentNameChecked[slot] && IsStored(recent, name)) return recent;
  if (!IsXmlName(name)) return nullptr;
  const char* copy = Name(name);
  m_recentNameChecked[slot] = true;
  return copy;
}

const char* StringStore::RememberedAt(const char* text) const {
  if (m_namesAt == nullptr) return nullptr;
  for (std::size_t i = 0; i < sizeof m_namesAt->at / sizeof m_namesAt->at[0]; ++i) {
    if (m_namesAt->at[i] == text) return m_namesAt->name[i];
  }
  return nullptr;
}

const char* StringStore::NameAt(const char* text) const {
  const char* remembered = RememberedAt(text);
  return remembered != nullptr && IsTextOf(text, StoredString(remembered)) ? remembered : nullptr;
}

const char* StringStore::NameAtFixed(const char* text) const {
  const char* remembered = RememberedAt(text);
  KELMSHORE_INVARIANT(remembered == nullptr || IsTextOf(text, StoredString(remembered)));
  return remembered;
}

void StringStore::RememberNameAt(const char* text, const char* storedName) {
  KELMSHORE_INVARIANT(HasTagsAround(StoredString(storedName)));
  if (m_namesAt == nullptr) m_namesAt = m_arena.Make<NamesAt>();
  const std::size_t slot = m_namesAt->next++ % (sizeof m_namesAt->at / sizeof m_namesAt->at[0]);
  m_namesAt->at[slot] = text;
  m_namesAt->name[slot] = storedName;
}

const char* StringStore::StoreText(std::string_view xmlText) {
  if (xmlText.empty()) return EmptyStoredString();
  if (xmlText.size() > kShortText) {
    char* copy = Allocate(xmlText.size(), 0, '\0');
    std::memcpy(copy, xmlText.data(), xmlText.size());
    return copy;
  }
  if (m_shortTexts == nullptr) m_shortTexts = m_arena.Make<ShortTexts>();
  const std::uint64_t key = ShortTextKey(xmlText);
  const std::size_t slot = ShortTextSlot(key);
  if (m_shortTexts->key[slot] != key) {
    char* copy = Allocate(xmlText.size(), 0, '\0');
    std::memcpy(copy, xmlText.data(), xmlText.size());
    m_shortTexts->text[slot] = copy;
    m_shortTexts->key[slot] = key;
  }
  return m_shortTexts->text[slot];
}

// The fast path checks the text while copying it as it is.
const char* StringStore::StoreUtf8(std::string_view utf8) {
  if (utf8.size() <= kShortText) return IsXmlText(utf8) ? StoreText(utf8) : StoreText(ToXmlText(utf8));
  char* copy = Allocate(utf8.size(), 0, '\0');
  if (!CopyIfXmlText(utf8, copy)) return StoreText(ToXmlText(utf8));
  return copy;
}

}  // namespace kelmshore::detail
