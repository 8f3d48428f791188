/*
 * Registers, during static initialization, a factory that gives an app its own EventRegistry.
 */
#include "engine/events/EventRegistry.h"

namespace Vanto::detail {
namespace {
struct RegisterEventRegistry {
  RegisterEventRegistry() {
    RegisterSystemFactory([](App&) -> std::unique_ptr<EngineSystem> { return std::make_unique<EventRegistry>(); });
  }
} registerEventRegistry;
}  // namespace
}  // namespace Vanto::detail
