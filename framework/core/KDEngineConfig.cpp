/*
 * Registers the configuration class by name for loading as an asset.
 */
#include "framework/core/KDEngineConfig.h"

namespace Kordo {
namespace {
Vanto::RegisterConfigAssetClass<KDEngineConfig> registerEngineConfig("KDEngineConfig");
}
}  // namespace Kordo
