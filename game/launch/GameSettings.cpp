/*
 * Looks a setting up in layers: Read does the work for both getters and LaunchKeySource repeats
 * its order to name the origin. Nothing is cached, so a call that the environment does not answer
 * loads and parses the text again.
 */
#include "game/launch/GameSettings.h"

#include <cstdlib>
#include <exception>

#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Resources.h"

namespace Game {

std::string GameSettings::Read(const char* key, const char* env, const char* fallback) {
  // A variable set to an empty string counts as unset.
  if (const char* value = std::getenv(env); value && *value) return value;
  try {
    auto text = Vanto::Resources::LoadText(SettingsResource);
    if (!text) return fallback;
    const Vanto::Json doc = Vanto::Json::parse(text->Text());
    if (!doc.is_object()) {
      Vanto::Debug::LogWarning("GameSettings: \"Settings\" is not a JSON object; defaults are used");
      return fallback;
    }
    auto it = doc.find(key);
    if (it == doc.end()) return fallback;
    // The type is tested first because get throws on a value that is not a string.
    if (!it->is_string() || it->get<std::string>().empty()) {
      Vanto::Debug::LogWarning(std::string("GameSettings: \"") + key + "\" is not a non-empty text; the default is used");
      return fallback;
    }
    return it->get<std::string>();
  } catch (const std::exception& e) {
    Vanto::Debug::LogWarning(std::string("GameSettings: \"Settings\" could not be read (") + e.what() +
                             "); defaults are used");
    return fallback;
  }
}

std::string GameSettings::PackageIdentifier() {
  return Read(PackageIdentifierKey, PackageIdentifierEnv, DefaultPackageIdentifier);
}

std::string GameSettings::LaunchKey() { return Read(LaunchKeyKey, LaunchKeyEnv, DefaultLaunchKey); }

// Both layers reject empty values, so Read with an empty fallback returns an empty string only
// when neither supplies a key. A settings key equal to the default is still reported as set.
std::string GameSettings::LaunchKeySource() {
  if (const char* value = std::getenv(LaunchKeyEnv); value && *value) return std::string("the environment variable ") + LaunchKeyEnv;
  // Read again only to tell a set key from the default; any problem was logged by LaunchKey.
  if (Read(LaunchKeyKey, LaunchKeyEnv, "") != std::string())
    return std::string("\"") + LaunchKeyKey + "\" in " + SettingsResource + ".json";
  return std::string("the built-in default (set \"") + LaunchKeyKey + "\" in " + SettingsResource + ".json or " + LaunchKeyEnv + ")";
}

}  // namespace Game
