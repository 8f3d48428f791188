// Level graphs: the machines of a built scene, written as DOT and drawn by Graphviz.
#include "tools/contentcheck/Graph.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>

#include "engine/core/App.h"
#include "engine/core/Content.h"
#include "engine/core/Resources.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "statecraft/Fsm.h"

extern char** environ;

namespace LwCheck {

namespace {

// Letters, digits, '-' and '_' stay; the rest of a name becomes '_' so it is a safe file name.
std::string FileSafe(const std::string& s) {
  std::string out;
  for (char c : s) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  return out.empty() ? "_" : out;
}

// Runs `dot -Tsvg in -o out` without a shell; false (with why) when it cannot.
bool RunDot(const std::string& in, const std::string& out, std::string& why) {
  std::vector<std::string> args = {"dot", "-Tsvg", in, "-o", out};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "dot", nullptr, nullptr, argv.data(), environ) != 0) {
    why = "Graphviz's dot is not installed: DOT files only";
    return false;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // posix_spawnp may report a missing program only through the child's exit (127).
    why = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "Graphviz's dot is not installed: DOT files only"
                                                           : "dot failed on " + in;
    return false;
  }
  return true;
}

}  // namespace

std::string LevelScene(const std::string& level) {
  if (auto text = Vanto::Resources::LoadText("Configs/LevelCfg")) {
    Vanto::Json table = Vanto::Json::parse(text->Text(), nullptr, false);
    if (table.is_array())
      for (const auto& r : table)
        if (r.is_object() && r.value("ID", Vanto::Json()) == level && r.contains("Path") && r["Path"].is_string())
          return r["Path"].get<std::string>();
  }
  return level;
}

std::vector<LevelMachine> LevelMachines(const std::string& scene) {
  const std::string path = "Scenes/" + scene;
  auto asset = Vanto::Resources::Load<Vanto::SceneAsset>(path);
  if (!asset) throw Vanto::ArgumentError("the content has no scene \"" + scene + "\" (" + path + ".scene.json)");
  Vanto::World& world = Vanto::App::Require().GetWorld();
  // Built staged, never made active, and freed without notifications (as the checker does).
  auto roots = Vanto::detail::BuildScene(*asset, path + ".scene.json", -1);
  std::vector<LevelMachine> out;
  std::function<void(Vanto::Stagebit*, const std::string&)> walk = [&](Vanto::Stagebit* s, const std::string& prefix) {
    const std::string here = prefix.empty() ? s->Name() : prefix + "/" + s->Name();
    for (auto* fsm : s->GetComponents<Statecraft::Fsm>()) out.push_back({here, Statecraft::GraphOf(*fsm)});
    auto* tr = s->GetTransform();
    for (int i = 0; i < tr->ChildCount(); ++i) walk(tr->GetChild(i)->GetStagebit(), here);
  };
  for (auto* r : roots) walk(r, "");
  for (auto* r : roots) world.DestroyNow(r, false);
  return out;
}

GraphFiles WriteGraphs(const std::vector<LevelMachine>& machines, const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw std::runtime_error("cannot make " + dir + ": " + ec.message());
  GraphFiles files;
  std::map<std::string, int> used;
  bool drawing = true;
  for (const auto& m : machines) {
    std::string base = FileSafe(m.object) + "." + FileSafe(m.graph.name);
    if (int n = used[base]++; n > 0) base += "." + std::to_string(n + 1);  // two machines of one name on one object
    const std::string dot = (fs::path(dir) / (base + ".dot")).string();
    Statecraft::FsmGraph g = m.graph;
    g.name = m.object + ": " + m.graph.name;  // the title says which object it drives
    {
      std::ofstream out(dot, std::ios::binary | std::ios::trunc);
      out << Statecraft::ToDot(g);
      if (!out) throw std::runtime_error("cannot write " + dot);
    }
    files.dot.push_back(dot);
    if (!drawing) continue;
    const std::string svg = (fs::path(dir) / (base + ".svg")).string();
    if (RunDot(dot, svg, files.svgProblem)) files.svg.push_back(svg);
    else drawing = false;  // one reason is enough
  }
  return files;
}

}  // namespace LwCheck
