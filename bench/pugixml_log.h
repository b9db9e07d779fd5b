// The start of the log as the pugixml peers build it: the declaration, the
// stylesheet instruction, the root and its one model.
#pragma once

#include "bench_support.h"

#include <pugixml.hpp>

namespace bench {

inline pugi::xml_node StartPugixmlLog(pugi::xml_document& document) {
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "utf-8";
  pugi::xml_node stylesheet = document.append_child(pugi::node_pi);
  stylesheet.set_name("xml-stylesheet");
  stylesheet.set_value("type=\"text/xsl\" href=\"RazivoFiles/RazIvo.xslt\"");
  return document.append_child("Models").append_child("Model");
}

// One message as the pugixml peers write it: an error, then a warning.
inline void AppendPugixmlError(pugi::xml_node errors, long i) {
  pugi::xml_node error = errors.append_child("Error");
  error.append_child("Type").text() = 1 + static_cast<int>(i % 2);
  error.append_child("Level").text() = 3;
  error.append_child("Description").text() = kDescription;
}

// The whole log of a peer that builds it anew for every save.
inline void BuildPugixmlLog(pugi::xml_document& document, long messages) {
  pugi::xml_node model = StartPugixmlLog(document);
  model.append_child("Name").text() = kModelName;
  model.append_child("Status").text() = "Not Complete";
  model.append_child("ErrorCount").text() = messages / 2;
  model.append_child("WarningCount").text() = messages - messages / 2;
  pugi::xml_node errors = model.append_child("Errors");
  for (long i = 0; i < messages; ++i) AppendPugixmlError(errors, i);
}

}  // namespace bench
