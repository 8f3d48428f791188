/*
 * Holds the one shared platform provider, built on the first call.
 */
#include "engine/events/InputProvider.h"

namespace Vanto {

InputProvider& InputProvider::Platform() {
  static InputProvider platform;
  return platform;
}

}  // namespace Vanto
