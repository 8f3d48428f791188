// The app's cache of loaded resources (internal to the engine).
#pragma once

#include <map>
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
};

}  // namespace Vanto
