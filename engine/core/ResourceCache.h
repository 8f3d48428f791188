// The app's cache of loaded resources (internal to the engine).
#pragma once

#include <map>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vanto {

class Asset;

struct ResourceCache {
  std::map<std::pair<const void*, std::string>, std::shared_ptr<Asset>> assets;
  // The sizes (pixels) an SVG picture was first rasterised at exactly, by its path: a picture
  // dropped and loaded again keeps to them, so it draws the same pixels as before it went.
  std::map<std::string, std::vector<std::pair<int, int>>> exactSizes;
  // What nothing held at the last scene load: it goes at the next one if still unheld, so a
  // scene left for one other (the card book and a level, say) finds its resources again.
  std::set<std::pair<const void*, std::string>> unheldAtLastLoad;
};

}  // namespace Vanto
