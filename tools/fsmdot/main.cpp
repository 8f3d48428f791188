// fsmdot: prints the graphs of the state machines in a scene or object template as Graphviz DOT.
//   fsmdot <file.scene.json | file.template.json> [machine name]
// Every Fsm component of the file (or only those of the given name) becomes one digraph, in
// the order the objects appear. Reads the file alone: no app, no content root.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "statecraft/FsmDot.h"

namespace {

void Walk(const Vanto::Json& obj, const std::string& only, int& found) {
  if (!obj.is_object()) return;
  if (obj.contains("components") && obj["components"].is_array())
    for (const auto& c : obj["components"]) {
      if (!c.is_object() || c.value("type", std::string()) != "Fsm") continue;
      const Vanto::Json fields = c.contains("fields") ? c["fields"] : Vanto::Json::object();
      Statecraft::FsmGraph g = Statecraft::GraphFromJson(fields);
      if (!only.empty() && g.name != only) continue;
      std::cout << Statecraft::ToDot(g);
      ++found;
    }
  if (obj.contains("children") && obj["children"].is_array())
    for (const auto& child : obj["children"]) Walk(child, only, found);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: fsmdot <file.scene.json | file.template.json> [machine name]\n";
    return 2;
  }
  const std::string file = argv[1];
  const std::string only = argc == 3 ? argv[2] : "";
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "fsmdot: cannot read " << file << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  int found = 0;
  try {
    Vanto::Json j = Vanto::Json::parse(text.str());
    if (j.contains("objects") && j["objects"].is_array())
      for (const auto& obj : j["objects"]) Walk(obj, only, found);
    else if (j.contains("root"))
      Walk(j["root"], only, found);
    else
      throw Vanto::FormatError("neither a scene ({\"objects\": [...]}) nor a template ({\"root\": {...}})");
  } catch (const std::exception& e) {
    std::cerr << "fsmdot: " << file << ": " << e.what() << "\n";
    return 1;
  }
  if (found == 0) {
    std::cerr << "fsmdot: " << file << ": no state machine" << (only.empty() ? "" : " named '" + only + "'") << "\n";
    return 1;
  }
  return 0;
}
