// The start of the log as the pugixml peers build it: the declaration, the
// stylesheet instruction, the root and its one model.
#pragma once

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

}  // namespace bench
