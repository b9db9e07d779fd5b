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

// A model's run of pieces, shared by the documents that stand for saves of
// it and by the next save, which appends to it. (Counted here rather than
// by a shared_ptr, whose type information the library would export.)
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
  // No one else holds these bytes: they may be changed anywhere.
  bool Unshared() const { return m_block != nullptr && m_block->holders.load(std::memory_order_acquire) == 1; }
  std::string& Bytes() const { return m_block->bytes; }

 private:
  struct Block {
    std::string bytes;
    std::atomic<std::size_t> holders{1};
  };
  Block* m_block = nullptr;
};

// The file of one save: the frame (the prologue, each model's head and
// tail, the end), and each model's messages as a run of its pieces.
class SavedForm {
 public:
  // frame[frameAt, frameAt + frameSize), then pieces[0, piecesSize).
  struct Part {
    std::size_t frameAt = 0;
    std::size_t frameSize = 0;
    SavedBytes pieces;
    std::size_t piecesSize = 0;
  };
  std::string frame;
  std::vector<Part> parts;

  // write(view) for each piece of the file in order; the first non-zero
  // result ends it and is returned.
  template <class Write>
  int ForEach(Write write) const {
    for (const Part& part : parts) {
      if (const int rc = write(std::string_view(frame.data() + part.frameAt, part.frameSize))) return rc;
      if (part.piecesSize == 0) continue;
      if (const int rc = write(std::string_view(part.pieces.Bytes().data(), part.piecesSize))) return rc;
    }
    return 0;
  }
};

// What a save keeps for the next: each message's record as it was written
// and where its piece is. A model's pieces are appended to its run and
// never changed while a document holds them, so a save writes the run as
// it stands and copies nothing. It travels with the document's tree, so a
// logger whose document was replaced starts afresh.
class SavedLog final : public TreeAttachment {
 public:
  // The file's bytes for models, exactly as the rebuild's save writes them.
  SavedForm Write(const CLogModels& models);

 private:
  struct Piece {
    int type = 0;
    int level = 0;
    bool kept = false;  // the record was portable ASCII: its piece reads alike in every code page
    std::size_t textAt = 0;  // the record's description, in m_texts
    std::size_t textSize = 0;
    std::size_t at = 0;  // in the model's run
    std::size_t size = 0;
  };
  struct ModelPieces {
    std::vector<Piece> pieces;
    SavedBytes run;
  };
  bool Matches(const Piece& piece, const CLogError& record) const;
  void WritePiece(const CLogError& record, Piece& piece, std::string& out);
  // The model's pieces for messages, renewed from the first that changed.
  std::size_t WriteMessages(const CList<CLogError, CLogError>& messages, ModelPieces& model);

  std::vector<ModelPieces> m_models;
  std::string m_texts;
};

// The SavedLog that document's tree carries, or a new one.
std::unique_ptr<SavedLog> TakeSavedLog(CXMLDOMDocument2& document);

// Makes the fresh document stand for bytes: its declaration, stylesheet
// instruction and root as the rebuild makes them, the rest built from the
// bytes on first look. It then carries saved for the next save. Returns
// the root element; an empty one, changing nothing, when the document is
// no fresh one of the engine.
CXMLDOMElement StandFor(CXMLDOMDocument2& document, SavedForm form, std::unique_ptr<SavedLog>& saved);

// The declaration's and the stylesheet instruction's data.
extern const char kLogDeclarationData[];
extern const char kLogStylesheetData[];

}  // namespace kelmshore::detail
