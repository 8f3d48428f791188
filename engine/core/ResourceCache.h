// The app's cache of loaded resources (internal to the engine).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace Vanto {

class Asset;

struct ResourceCache {
  std::map<std::pair<const void*, std::string>, std::shared_ptr<Asset>> assets;
};

}  // namespace Vanto
