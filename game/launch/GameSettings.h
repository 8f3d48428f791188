// The game's settings that must not be built in: the package identifier, which keys the save
// file, and the launch key, which opens the plugin's encrypted configuration texts. Each comes
// from the environment when set there, else from the content's "Settings" text, else the
// default.
#pragma once

#include <string>

namespace Game {

class GameSettings {
public:
  static constexpr const char* SettingsResource = "Settings";

  static constexpr const char* PackageIdentifierKey = "packageIdentifier";
  static constexpr const char* PackageIdentifierEnv = "LWGAME_PACKAGE_ID";
  static constexpr const char* DefaultPackageIdentifier = "com.kordo.lwgame";

  static constexpr const char* LaunchKeyKey = "launchKey";
  static constexpr const char* LaunchKeyEnv = "LWGAME_LAUNCH_KEY";
  static constexpr const char* DefaultLaunchKey = "marvendaq4617";

  static std::string PackageIdentifier();
  static std::string LaunchKey();
  // Where LaunchKey comes from, for messages: the environment variable, the settings key, or
  // the built-in default.
  static std::string LaunchKeySource();

  // One setting: a non-empty environment value, else the settings text's string value of
  // `key`, else `fallback`. A settings text that is not a JSON object is logged and skipped.
  static std::string Read(const char* key, const char* env, const char* fallback);
};

}  // namespace Game
