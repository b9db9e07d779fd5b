// The save of a logger whose writer is the library's own, without a
// rebuild: the file is written from the serialized form of each message,
// kept from the save before and checked against its record, and the
// document stands for that file, building its tree only when looked at.
#pragma once

#include <kelmshore/log/log_records.h>
#include <kelmshore/xml/dom_wrappers.h>

#include "xml/tree.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kelmshore::detail {

// The bytes of one save, shared by the document that stands for them and
// by the next save, which copies its unchanged pieces from them. (Counted
// here rather than by a shared_ptr, whose type information the library
// would export.)
class SavedBytes {
 public:
  SavedBytes() = default;
  SavedBytes(const SavedBytes& other) : m_block(other.m_block) {
    if (m_block != nullptr) m_block->holders.fetch_add(1, std::memory_order_relaxed);
  }
  SavedBytes(SavedBytes&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
  SavedBytes& operator=(SavedBytes other) noexcept {
    std::swap(m_block, other.m_block);
    return *this;
  }
  ~SavedBytes() {
    if (m_block != nullptr && m_block->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete m_block;
  }

  static SavedBytes Make() {
    SavedBytes made;
    made.m_block = new Block();
    return made;
  }
  explicit operator bool() const { return m_block != nullptr; }
  // No one else holds these bytes: they may be written again.
  bool Unshared() const { return m_block != nullptr && m_block->holders.load(std::memory_order_acquire) == 1; }
  std::string& Bytes() const { return m_block->bytes; }

 private:
  struct Block {
    std::string bytes;
    std::atomic<std::size_t> holders{1};
  };
  Block* m_block = nullptr;
};

// What a save keeps for the next: each message's record as it was written
// and where its piece is in the bytes written. It travels with the
// document's tree, so a logger whose document was replaced starts afresh.
class SavedLog final : public TreeAttachment {
 public:
  // The file's bytes for models, exactly as the rebuild's save writes them.
  SavedBytes Write(const CLogModels& models);

 private:
  struct Piece {
    int type = 0;
    int level = 0;
    bool kept = false;  // the record was portable ASCII: its piece reads alike in every code page
    std::size_t textAt = 0;  // the record's description, in m_texts
    std::size_t textSize = 0;
    std::size_t at = 0;  // in m_current
    std::size_t size = 0;
  };
  bool Matches(const Piece& piece, const CLogError& record) const;
  void WritePiece(const CLogError& record, Piece& piece, std::string& out);

  std::vector<std::vector<Piece>> m_models;
  std::string m_texts;
  SavedBytes m_current;  // the bytes of the last save
  SavedBytes m_spare;    // those of the one before, reused once nobody holds them
};

// The SavedLog that document's tree carries, or a new one.
std::unique_ptr<SavedLog> TakeSavedLog(CXMLDOMDocument2& document);

// Makes the fresh document stand for bytes: its declaration, stylesheet
// instruction and root as the rebuild makes them, the rest built from the
// bytes on first look. It then carries saved for the next save. Returns
// the root element; an empty one, changing nothing, when the document is
// no fresh one of the engine.
CXMLDOMElement StandFor(CXMLDOMDocument2& document, SavedBytes bytes, std::unique_ptr<SavedLog>& saved);

// The declaration's and the stylesheet instruction's data.
extern const char kLogDeclarationData[];
extern const char kLogStylesheetData[];

}  // namespace kelmshore::detail
