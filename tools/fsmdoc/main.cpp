// fsmdoc: writes the reference of registered actions into a markdown file from the action
// registry, or checks that the file holds the current one. The file names the groups of each
// part in its marker ("<!-- actions: Flow, Variables (made by fsmdoc) -->"). Linked with the
// game, so the game's actions (group "Game") can be listed too.
//   fsmdoc <file.md>           rewrites the parts between the reference markers
//   fsmdoc --check <file.md>   exits 1 (saying how to fix it) when that part is out of date
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "statecraft/FsmReference.h"

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::cerr << "usage: fsmdoc [--check] <file.md>\n";
    return 2;
  }
  const std::string file = argv[argc - 1];
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "fsmdoc: cannot read " << file << "\n";
    return 2;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string doc = ss.str();
  std::string updated;
  try {
    updated = Statecraft::WithReferences(doc);
  } catch (const std::exception& e) {
    std::cerr << "fsmdoc: " << file << ": " << e.what() << "\n";
    return 2;
  }
  if (check) {
    if (updated == doc) return 0;
    std::cerr << "fsmdoc: " << file << " does not list the registered actions as they are; run\n"
              << "  fsmdoc " << file << "\n(built in the build folder's tools/fsmdoc) and commit the result.\n";
    return 1;
  }
  if (updated == doc) return 0;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << updated;
  return out ? 0 : 2;
}
