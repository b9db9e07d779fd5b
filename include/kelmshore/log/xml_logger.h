// XMLLogger: the processing log of a program's run, kept in an XML file that
// is rebuilt and saved whole after every message. Programs derive their own
// logger, set m_strXMLFileName, and may replace any virtual operation.
//
//   construct; set m_strXMLFileName; optionally LoadLogs();
//   AddModelNode(name); AddLog(text, type, level)...; SetModelStatus(1);
#pragma once

#include <kelmshore/export.h>
#include <kelmshore/log/log_records.h>
#include <kelmshore/platform/collections.h>
#include <kelmshore/platform/cstring.h>
#include <kelmshore/xml/dom_wrappers.h>
#include <kelmshore/xml/xml_processor.h>

class KELMSHORE_API XMLLogger : public XMLProcessor {
 public:
  XMLLogger();
  XMLLogger(const XMLLogger&) = delete;  // assignment only
  ~XMLLogger() override;
  // The target shares the source's document, copies its file name and its
  // models deeply, and its current model is the one at the same position in
  // its own list.
  XMLLogger& operator=(const XMLLogger& other);

  // The document start of the log: a fresh document with the declaration
  // and the stylesheet instruction. The root name is not used.
  void StartDocument(const char* rootName) override;

  // Opens a model when the log holds none; FALSE while a model is current.
  int AddModelNode(CString name);
  // Renames the current model, or opens one when there is none. Always TRUE.
  int SetModelName(CString name);
  // Status of the current model (> 0 complete); written by the next save.
  void SetModelStatus(int status);
  // Appends a message to the current model (type 1 warning, 2 error, other
  // values uncounted) and saves the whole log. FALSE without a current model.
  int AddLog(CString text, int type, int level);
  // Forgets the file name and every model; writes nothing.
  void ClearDocument();
  // Appends the models of the file; the last one read becomes current.
  int LoadLogs();
  // Rebuilds the document from all models and saves it. Always TRUE.
  int SaveLogs();

  // Case-insensitive comparison in the active code page: 0 when equal.
  static int CompareName(CString name, const char* literal);

 protected:
  CString GetXMLFileName();

  // Reading, from the root element down.
  virtual int ReadDocumentElement(CXMLDOMElement& root);
  virtual int ReadModelsNode(CXMLDOMNode& node);  // does nothing
  virtual int ReadModelNode(CXMLDOMNode& node);
  virtual int ReadErrorsNode(CXMLDOMNode& node, CLogErrors& errors);
  virtual int ReadErrorNode(CXMLDOMNode& node, CLogError& error);

  // Writing; node is handed down unchanged. CreateDocumentElement only
  // checks that the element is "Models".
  virtual int CreateDocumentElement(CXMLDOMElement& element);
  virtual int CreateModelsNode(CXMLDOMNode& node, CLogModels* models);
  virtual int CreateModelNode(CXMLDOMNode& node, CLogModel* model);
  virtual int CreateErrorsNode(CXMLDOMNode& node, CLogErrors* errors);
  virtual int CreateErrorNode(CXMLDOMNode& node, CLogError* error);

  // For derived loggers; these return TRUE and do nothing.
  virtual int UpdateDocumentElement(CXMLDOMElement& element);
  virtual int UpdateModelsNode(CXMLDOMNode& node);
  virtual int UpdateModelNode(CXMLDOMNode& node);
  virtual int UpdateErrorsNode(CXMLDOMNode& node);
  virtual int UpdateErrorNode(CXMLDOMNode& node);

  CString m_strXMLFileName;  // set by derived loggers
  CLogModels m_Models;
  POSITION m_posCurrentModel;  // nullptr: no current model
};
