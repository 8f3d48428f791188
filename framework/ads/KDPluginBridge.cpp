/*
 * Reads one kind out of a plugin value with std::get_if, which gives null for another kind;
 * nothing is converted, so KDPluginInt answers none for a float 3.0.
 */
#include "framework/ads/KDPluginBridge.h"

namespace Kordo {

bool KDPluginBool(const KDPluginValue& v) {
  const bool* b = std::get_if<bool>(&v);
  return b && *b;
}

int KDPluginInt(const KDPluginValue& v, int none) {
  const int* i = std::get_if<int>(&v);
  return i ? *i : none;
}

std::string KDPluginString(const KDPluginValue& v) {
  const std::string* s = std::get_if<std::string>(&v);
  return s ? *s : std::string();
}

std::shared_ptr<KDPluginObject> KDPluginObjectOf(const KDPluginValue& v) {
  const auto* o = std::get_if<std::shared_ptr<KDPluginObject>>(&v);
  return o ? *o : nullptr;
}

}  // namespace Kordo
