// The processing log as one self-contained HTML page: a summary row per
// model, then each model's messages, with a filter by type. Everything the
// page needs is inline; it loads nothing.
#pragma once

#include <kelmshore/log/log_records.h>

#include <string>

namespace kelmshore::tool {

// Text made safe for an HTML text node or a quoted attribute value.
std::string HtmlEscaped(const std::string& text);

// "warning" for type 1, "error" for type 2, "other" for any other type.
const char* MessageKind(int type);

// source names the log file in the page, modified says when it was last
// written (nothing when empty); charset is the encoding of the models' text
// (the active code page; see ActiveCharset). Below the models, a totals row
// gives the run's verdict; the messages can be filtered by type, searched
// and put errors first.
std::string HtmlReport(const CLogModels& models, const std::string& source, const std::string& charset,
                       const std::string& modified = std::string());

// The calling thread's code page as an HTML charset label: the plain C
// locale counts as UTF-8, as it does in the library.
std::string ActiveCharset();

// Writes bytes to path, replacing what it held. False, with the reason in
// problem, when it could not be written whole.
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& problem);

}  // namespace kelmshore::tool
