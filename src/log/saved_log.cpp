/*
 * Builds the XML text of the whole log for a save, reusing the message text of the save before.
 * Write puts everything but the messages into one frame string and lists parts, each a slice of
 * that frame followed by a model's run of message bytes. WriteMessages keeps the leading messages
 * that have not changed and writes the rest again. Between saves the state travels with the
 * document: TakeSavedLog takes it out and StandFor offers it back with the new form.
 */
#include "log/saved_log.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>

namespace kelmshore::detail {

// kPrologue repeats this text and the next one inside its two instructions, so a change to either
// has to be made in both places.
const char kLogDeclarationData[] = "version='1.0' encoding='utf-8'";
const char kLogStylesheetData[] = "type=\"text/xsl\" href=\"RazivoFiles/RazIvo.xslt\"";

namespace {

// What the rebuild writes around the models: the two instructions, then the root.
constexpr std::string_view kPrologue =
    "<?xml version='1.0' encoding='utf-8'?><?xml-stylesheet type=\"text/xsl\" href=\"RazivoFiles/RazIvo.xslt\"?>";

void AppendNumber(long value, std::string& out) {
  char text[24];
  // to_chars writes no terminator, so the length comes from end.ptr; the longest 64-bit value
  // takes 20 characters with its sign.
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  out.append(text, static_cast<std::size_t>(end.ptr - text));
}

void AppendTextElement(std::string_view name, const char* narrow, std::string& out) {
  out.append("<").append(name).append(">");
  AppendNarrowAsXmlText(narrow, out);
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

}  // namespace

// A piece that was not kept never matches, so its message and those after it are written again at
// each save.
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
  piece.kept = IsPortableText(std::string_view(narrow));
  if (piece.kept) {
    // An offset, unlike a pointer, still holds after m_texts grows and moves its storage.
    piece.textAt = m_texts.size();
    piece.textSize = text.size();
    m_texts.append(text);
  }
}

// Brings the model's run up to date and returns how many of its bytes count. With three pieces of
// 90, 80 and 100 bytes and a change in the second message, end stops at 90, the run is cut there,
// and the second and third are written again. A message added at the tail costs only its own
// piece.
std::size_t SavedLog::WriteMessages(const CList<CLogError, CLogError>& messages, ModelPieces& model) {
  std::vector<Piece>& pieces = model.pieces;
  const std::size_t known = model.run ? pieces.size() : 0;
  pieces.resize(static_cast<std::size_t>(messages.GetCount()));
  // The pieces that still match their records, one after another from the
  // start of the run, stay as they are.
  std::size_t end = 0;
  // Pieces added by the resize are not compared, since i stays below the old count; with fewer
  // messages than before, the list ends first.
  std::size_t i = 0;
  POSITION at = messages.GetHeadPosition();
  for (; at != nullptr && i < known; ++i) {
    const POSITION here = at;
    const CLogError& record = messages.GetNext(at);
    if (!Matches(pieces[i], record) || pieces[i].at != end) {
      // GetNext has already stepped past this record, so the position goes back for it to be
      // written below.
      at = here;
      break;
    }
    end += pieces[i].size;
  }
  // Nothing is left to write. The run may be longer than end when messages were removed from the
  // tail, so the caller must go by the returned size.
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

// With one model that has messages there are two parts: the frame up to and including its opening
// Errors tag with the run, then the closing tags without one. An empty list gives a single part.
// State is matched to models by position, so removing the first model compares the others with a
// neighbour's old pieces.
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
    // Taken after WriteMessages, which may have put a new run in place of the old one.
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

// State of another kind, or none, is replaced by an empty SavedLog, whose first Write then writes
// every message. Ownership is released only once the cast has succeeded.
std::unique_ptr<SavedLog> TakeSavedLog(CXMLDOMDocument2& document) {
  std::unique_ptr<SavedState> state = TakeSavedState(document);
  if (dynamic_cast<SavedLog*>(state.get()) != nullptr) {
    return std::unique_ptr<SavedLog>(static_cast<SavedLog*>(state.release()));
  }
  return std::make_unique<SavedLog>();
}

CXMLDOMElement StandFor(CXMLDOMDocument2& document, SavedForm form, std::unique_ptr<SavedLog>& saved) {
  static constexpr SavedShape kShape = {kLogDeclarationData, kLogStylesheetData, "Models", "Errors"};
  std::unique_ptr<SavedState> state(std::move(saved));
  CXMLDOMElement root = StandForSavedForm(document, std::move(form), kShape, state);
  // Not taken: it stays the caller's.
  if (state != nullptr) saved.reset(static_cast<SavedLog*>(state.release()));
  return root;
}

}  // namespace kelmshore::detail
