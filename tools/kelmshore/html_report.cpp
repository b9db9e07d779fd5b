/*
 * Builds one HTML page as a string from a list of log models, piece by piece. HtmlReport writes
 * the head, the summary table with its totals, the filter form, a section per model and last the
 * script. The pieces are tied by names that must agree: the summary links to the ids of the model
 * sections, and the script finds rows, boxes and notes by the ids, classes and data-kind values
 * that the C++ functions write. Text from the log passes through HtmlEscaped, while kinds and
 * class names are fixed literals put in as they are.
 */
#include "html_report.h"

#include <string>

namespace kelmshore::tool {
namespace {

// Nothing may be fetched, whatever a text of the log turns out to hold.
constexpr char kHead[] =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
    "<style>\n"
    "body { font: 15px/1.4 system-ui, sans-serif; margin: 2em; color: #222; }\n"
    "h1 { font-size: 1.5em; margin: 0; }\n"
    "h2 { font-size: 1.15em; margin: 1.6em 0 .4em; }\n"
    ".source { color: #666; margin: .2em 0 1.2em; overflow-wrap: anywhere; }\n"
    "table { border-collapse: collapse; width: 100%; }\n"
    "th, td { border: 1px solid #ccc; padding: .3em .6em; text-align: left; vertical-align: top; }\n"
    "th { background: #eee; }\n"
    "td.count { text-align: right; width: 6em; font-variant-numeric: tabular-nums; }\n"
    "td.name, td.text { overflow-wrap: anywhere; white-space: pre-wrap; }\n"
    "td.warnings.nonzero { background: #fff3c4; font-weight: bold; }\n"
    "td.errors.nonzero { background: #fbd5d5; color: #8b0000; font-weight: bold; }\n"
    ".status, .badge { white-space: nowrap; }\n"
    ".complete .status, .badge.complete { color: #17662a; }\n"
    ".not-complete .status, .badge.not-complete { color: #a11; font-weight: bold; }\n"
    ".badge { font-size: .8em; border: 1px solid currentColor; border-radius: 3px; padding: 0 .4em; "
    "margin-left: .5em; vertical-align: middle; }\n"
    "tr.message td.type { white-space: nowrap; width: 7em; font-weight: bold; }\n"
    "td.level { width: 4em; text-align: right; }\n"
    "tr.error { background: #fde8e8; }\n"
    "tr.error td.type { color: #b00; }\n"
    "tr.error td.type::before { content: \"\\2716  \"; }\n"
    "tr.warning { background: #fff8dc; }\n"
    "tr.warning td.type { color: #8a6d00; }\n"
    "tr.warning td.type::before { content: \"\\26A0  \"; }\n"
    "tr.other td.type { color: #555; font-weight: normal; }\n"
    "#filter { margin: 1.5em 0 0; padding: .5em .8em; background: #f4f4f4; border: 1px solid #ddd; }\n"
    "#filter label { margin-right: 1.2em; }\n"
    "#filter input[type=search] { margin: 0 1.2em 0 .4em; min-width: 16em; }\n"
    "#shown { color: #666; }\n"
    ".none, .filtered { color: #666; font-style: italic; }\n"
    "tfoot td { font-weight: bold; background: #f4f4f4; }\n"
    ".verdict.ok { color: #17662a; }\n"
    ".verdict.warnings { color: #8a6d00; }\n"
    ".verdict.errors, .verdict.failed { color: #a11; }\n"
    "</style>\n";

// Shows the messages the filter, the search and the order ask for, says
// how many show, and notes a model whose messages are all hidden. The view
// can also be given in the page's address: #q=TEXT&show=error,warning&order=errors.
constexpr char kScript[] =
    "<script>\n"
    "(function () {\n"
    "  var boxes = document.querySelectorAll('#filter input[type=checkbox]');\n"
    "  var search = document.getElementById('search');\n"
    "  var order = document.getElementById('order');\n"
    "  var rows = Array.prototype.slice.call(document.querySelectorAll('tr.message'));\n"
    "  var rank = { error: 0, warning: 1, other: 2 };\n"
    "  rows.forEach(function (row, i) { row.dataset.index = i; });\n"
    "  function fromAddress() {\n"
    "    var view = new URLSearchParams(location.hash.slice(1));\n"
    "    if (view.has('q')) search.value = view.get('q');\n"
    "    if (view.has('order')) order.value = view.get('order');\n"
    "    if (view.has('show')) {\n"
    "      var kinds = view.get('show').split(',');\n"
    "      boxes.forEach(function (box) { box.checked = kinds.indexOf(box.value) >= 0; });\n"
    "    }\n"
    "  }\n"
    "  function arrange() {\n"
    "    document.querySelectorAll('table.messages tbody').forEach(function (body) {\n"
    "      var own = Array.prototype.slice.call(body.children);\n"
    "      own.sort(function (a, b) {\n"
    "        var byKind = order.value === 'errors' ? rank[a.dataset.kind] - rank[b.dataset.kind] : 0;\n"
    "        return byKind || a.dataset.index - b.dataset.index;\n"
    "      });\n"
    "      own.forEach(function (row) { body.appendChild(row); });\n"
    "    });\n"
    "  }\n"
    "  function apply() {\n"
    "    var show = {};\n"
    "    boxes.forEach(function (box) { show[box.value] = box.checked; });\n"
    "    var text = search.value.toLowerCase();\n"
    "    var shown = 0;\n"
    "    rows.forEach(function (row) {\n"
    "      var found = !text || row.querySelector('td.text').textContent.toLowerCase().indexOf(text) >= 0;\n"
    "      row.hidden = !(show[row.dataset.kind] && found);\n"
    "      if (!row.hidden) shown++;\n"
    "    });\n"
    "    document.querySelectorAll('section.model').forEach(function (section) {\n"
    "      var table = section.querySelector('table.messages');\n"
    "      if (!table) return;\n"
    "      var none = !section.querySelector('tr.message:not([hidden])');\n"
    "      table.hidden = none;\n"
    "      section.querySelector('.filtered').hidden = !none;\n"
    "    });\n"
    "    document.getElementById('shown').textContent = 'showing ' + shown + ' of ' + rows.length + ' messages';\n"
    "  }\n"
    "  fromAddress();\n"
    "  arrange();\n"
    "  apply();\n"
    "  boxes.forEach(function (box) { box.addEventListener('change', apply); });\n"
    "  search.addEventListener('input', apply);\n"
    "  order.addEventListener('change', function () { arrange(); apply(); });\n"
    "})();\n"
    "</script>\n";

// One checkbox of the filter: kind is the value the script matches against a row's data-kind,
// label is what the reader sees, count is how many messages have that kind.
struct KindCount {
  const char* kind;
  const char* label;
  int count;
};

// The number is kept for a type without a name, so type 5 reads "Type 5" even though MessageKind
// files it under "other".
std::string TypeLabel(int type) {
  if (type == 1) return "Warning";
  if (type == 2) return "Error";
  return "Type " + std::to_string(type);
}

// The kind becomes a class, and nonzero is added unless the count is 0: 3 errors give the classes
// count, errors and nonzero. The style sheet colours that combination for warnings and errors
// only, so a message count stays plain.
std::string CountCell(const char* kind, long long count) {
  return std::string("<td class=\"count ") + kind + (count != 0 ? " nonzero" : "") + "\">" + std::to_string(count) +
         "</td>";
}

// Only a status above 0 is complete; 0 and negative values are not. StatusText and the notComplete
// tally in AppendTotals repeat this test and must change with it.
const char* StatusClass(const CLogModel& model) { return model.m_nStatus > 0 ? "complete" : "not-complete"; }
const char* StatusText(const CLogModel& model) { return model.m_nStatus > 0 ? "Complete" : "Not Complete"; }

// The run's verdict, the worst of its models: one not complete fails it.
struct Totals {
  int models = 0;
  int notComplete = 0;
  int warnings = 0;
  int errors = 0;
  int messages = 0;
};

// Sums the models in one pass, then picks the verdict and writes the table's foot. GetNext returns
// the current model and moves the position on, which is why the loop has no step of its own.
void AppendTotals(std::string& page, const CLogModels& models) {
  Totals totals;
  for (POSITION at = models.m_List.GetHeadPosition(); at != nullptr;) {
    const CLogModel& model = models.m_List.GetNext(at);
    ++totals.models;
    totals.notComplete += model.m_nStatus > 0 ? 0 : 1;
    // Warnings and errors come from the counters stored in the model, but messages from the length
    // of its list, so the totals need not add up.
    totals.warnings += model.m_nWarningCount;
    totals.errors += model.m_nErrorCount;
    totals.messages += static_cast<int>(model.m_Errors.m_List.GetCount());
  }
  const auto n = [](int count) { return std::to_string(count); };
  const auto plural = [&](int count, const char* one, const char* many) {
    return n(count) + (count == 1 ? one : many);
  };
  const char* kind = "ok";
  std::string verdict = "Complete";
  // An empty log is tested first, because with all sums 0 it would otherwise read "Complete". The
  // rest run from worst to mildest and the first match wins: with 3 models, 1 of them not complete
  // and 2 errors, the verdict is "Not complete: 1 of 3 models", and the errors show only in their
  // own cell.
  if (totals.models == 0) {
    kind = "none", verdict = "No models";
  } else if (totals.notComplete > 0) {
    kind = "failed",
    verdict = "Not complete: " + n(totals.notComplete) + " of " + plural(totals.models, " model", " models");
  } else if (totals.errors > 0) {
    kind = "errors", verdict = "Complete, with " + plural(totals.errors, " error", " errors");
  } else if (totals.warnings > 0) {
    kind = "warnings", verdict = "Complete, with " + plural(totals.warnings, " warning", " warnings");
  }
  page += "<tfoot><tr class=\"totals\"><td>All " + plural(totals.models, " model", " models") +
          "</td><td class=\"verdict " + kind + "\">" + verdict + "</td>" + CountCell("warnings", totals.warnings) +
          CountCell("errors", totals.errors) + CountCell("messages", totals.messages) + "</tr></tfoot>\n";
}

void AppendSummary(std::string& page, const CLogModels& models) {
  page +=
      "<table id=\"summary\">\n<thead><tr><th>Model</th><th>Status</th><th>Warnings</th><th>Errors</th>"
      "<th>Messages</th></tr></thead>\n<tbody>\n";
  // Counts from 1 in list order, as HtmlReport does for AppendModel; the two must stay in step, or
  // a link such as #model-2 leads to another model.
  int number = 0;
  for (POSITION at = models.m_List.GetHeadPosition(); at != nullptr;) {
    const CLogModel& model = models.m_List.GetNext(at);
    const std::string id = std::to_string(++number);
    page += std::string("<tr class=\"model ") + StatusClass(model) + "\"><td class=\"name\"><a href=\"#model-" + id +
            "\">" + HtmlEscaped(model.m_strName.GetStdString()) + "</a></td><td class=\"status\">" + StatusText(model) +
            "</td>" + CountCell("warnings", model.m_nWarningCount) + CountCell("errors", model.m_nErrorCount) +
            CountCell("messages", model.m_Errors.m_List.GetCount()) + "</tr>\n";
  }
  if (number == 0) page += "<tr><td colspan=\"5\" class=\"none\">The log holds no models.</td></tr>\n";
  page += "</tbody>\n";
  // The totals are a table foot, so they have to be written before the table is closed.
  AppendTotals(page, models);
  page += "</table>\n";
}

// Counts the messages themselves by type, not the models' stored counters, so the numbers match
// the rows the script can show or hide.
void AppendFilter(std::string& page, const CLogModels& models) {
  KindCount kinds[] = {{"error", "Errors", 0}, {"warning", "Warnings", 0}, {"other", "Other", 0}};
  for (POSITION at = models.m_List.GetHeadPosition(); at != nullptr;) {
    const CLogModel& model = models.m_List.GetNext(at);
    for (POSITION message = model.m_Errors.m_List.GetHeadPosition(); message != nullptr;) {
      const std::string kind = MessageKind(model.m_Errors.m_List.GetNext(message).m_nType);
      // As kind is a std::string, == compares text and not pointers. MessageKind returns one of
      // these three kinds, so exactly one count grows per message.
      for (KindCount& k : kinds) k.count += kind == k.kind ? 1 : 0;
    }
  }
  page += "<form id=\"filter\">Show: ";
  // The boxes start checked, so everything shows until the reader or the page's address says
  // otherwise.
  for (const KindCount& k : kinds) {
    page += std::string("<label><input type=\"checkbox\" value=\"") + k.kind + "\" checked> " + k.label + " (" +
            std::to_string(k.count) + ")</label>";
  }
  page +=
      "<label>Search <input type=\"search\" id=\"search\" placeholder=\"text in the messages\"></label>"
      "<label>Order <select id=\"order\"><option value=\"logged\">as logged</option>"
      "<option value=\"errors\">errors first</option></select></label>"
      "<output id=\"shown\"></output></form>\n";
}

void AppendModel(std::string& page, const CLogModel& model, int number) {
  const std::string id = std::to_string(number);
  page += "<section class=\"model\" id=\"model-" + id + "\">\n<h2>" + HtmlEscaped(model.m_strName.GetStdString()) +
          "<span class=\"badge " + StatusClass(model) + "\">" + StatusText(model) + "</span></h2>\n";
  const auto& messages = model.m_Errors.m_List;
  // A model without messages gets neither the table nor the note about the filter. The script
  // skips a section that has no messages table but uses the note without checking for it, so the
  // two must be written or left out together.
  if (messages.IsEmpty()) {
    page += "<p class=\"none\">No messages.</p>\n</section>\n";
    return;
  }
  // Starts hidden; the script reveals it and hides the table when no row of this model passes the
  // filter.
  page += "<p class=\"filtered\" hidden>The filter hides all " + std::to_string(messages.GetCount()) +
          (messages.GetCount() == 1 ? " message" : " messages") + " of this model.</p>\n";
  page += "<table class=\"messages\">\n<thead><tr><th>Type</th><th>Level</th><th>Message</th></tr></thead>\n<tbody>\n";
  for (POSITION at = messages.GetHeadPosition(); at != nullptr;) {
    const CLogError& message = messages.GetNext(at);
    const char* kind = MessageKind(message.m_nType);
    // The kind is written twice: as a class for the colours and as data-kind for the script, which
    // uses it to look up the checkbox and to rank errors before warnings before others.
    page += std::string("<tr class=\"message ") + kind + "\" data-kind=\"" + kind + "\"><td class=\"type\">" +
            TypeLabel(message.m_nType) + "</td><td class=\"level\">" + std::to_string(message.m_nLevel) +
            "</td><td class=\"text\">" + HtmlEscaped(message.m_strDescription.GetStdString()) + "</td></tr>\n";
  }
  page += "</tbody>\n</table>\n</section>\n";
}

}  // namespace

// Goes through the source once, character by character, so the ampersand of a replacement is not
// escaped again, and a text that already looks like an entity is shown literally. Other bytes,
// including those of multibyte characters, are copied unchanged, which leaves the encoding as it
// was.
std::string HtmlEscaped(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// The strings serve as CSS classes, checkbox values and keys of the script's rank table, so a new
// or renamed kind has to be changed in all of them.
const char* MessageKind(int type) {
  if (type == 1) return "warning";
  if (type == 2) return "error";
  return "other";
}

std::string HtmlReport(const CLogModels& models, const std::string& source, const std::string& charset,
                       const std::string& modified) {
  // The charset is declared before the title, the first text that can depend on it. Nothing is
  // converted here, so it has to name the encoding the texts are already in.
  std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"" + HtmlEscaped(charset) +
                     "\">\n<title>Processing log: " + HtmlEscaped(source) + "</title>\n";
  // The content policy at the start of kHead applies to what follows it, so it has to precede the
  // styles and the script.
  page += kHead;
  page += "</head>\n<body>\n<h1>Processing log</h1>\n<p class=\"source\">" + HtmlEscaped(source) + "</p>\n";
  if (!modified.empty()) page += "<p class=\"source modified\">last written " + HtmlEscaped(modified) + "</p>\n";
  AppendSummary(page, models);
  AppendFilter(page, models);
  int number = 0;
  for (POSITION at = models.m_List.GetHeadPosition(); at != nullptr;)
    AppendModel(page, models.m_List.GetNext(at), ++number);
  // The script runs as soon as it is parsed and looks up the form and the rows at once, so it must
  // come after them.
  page += kScript;
  page += "</body>\n</html>\n";
  return page;
}

}  // namespace kelmshore::tool
