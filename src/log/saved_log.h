// The save of a logger whose writer is the library's own, without a
// rebuild: the file is written from the serialized form of each message,
// kept from the save before and checked against its record, and the
// document stands for that file, building its tree only when looked at.
#pragma once

#include <kelmshore/log/log_records.h>
#include <kelmshore/xml/dom_wrappers.h>

#include "xml/log_access.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kelmshore::detail {

// What a save keeps for the next: each message's record as it was written
// and where its piece is. A model's pieces are appended to its run and
// never changed while a document holds them, so a save writes the run as
// it stands and copies nothing. It travels with the document's tree, so a
// logger whose document was replaced starts afresh.
class SavedLog final : public SavedState {
 public:
  // The file's bytes for models, exactly as the rebuild's save writes them.
  SavedForm Write(const CLogModels& models);

 private:
  struct Piece {
    int type = 0;
    int level = 0;
    bool kept = false;       // the record was portable ASCII: its piece reads alike in every code page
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

// Makes the fresh document stand for the form as the rebuild would have
// built it (see StandForSavedForm); saved goes with it for the next save.
// Returns the root element; an empty one, changing nothing, when the
// document is no fresh one of the engine.
CXMLDOMElement StandFor(CXMLDOMDocument2& document, SavedForm form, std::unique_ptr<SavedLog>& saved);

// The declaration's and the stylesheet instruction's data.
extern const char kLogDeclarationData[];
extern const char kLogStylesheetData[];

}  // namespace kelmshore::detail
