// The package identifier and launch key: environment, then the content's settings, then the
// defaults.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/launch/GameSettings.h"
#include "tests/support/TestApp.h"

using Game::GameSettings;

// Each block starts an app with its own content root, which supplies the settings, while
// environment variables belong to the process and have to be unset around their use.
TEST(GameSettings, EnvironmentThenSettingsThenDefault) {
  ::unsetenv(GameSettings::PackageIdentifierEnv);
  ::unsetenv(GameSettings::LaunchKeyEnv);
  {
    VantoTest::TestApp t;  // no settings at all
    EXPECT_EQ(GameSettings::PackageIdentifier(), "com.kordo.lwgame");
    EXPECT_EQ(GameSettings::LaunchKey(), "marvendaq4617");
  }
  {
    VantoTest::TestApp t;
    t.content().Write("Settings.json", R"({"firstScene": "X", "packageIdentifier": "com.example.other"})");
    EXPECT_EQ(GameSettings::PackageIdentifier(), "com.example.other");
    EXPECT_EQ(GameSettings::LaunchKey(), "marvendaq4617") << "a key left out keeps its default";
    ::setenv(GameSettings::PackageIdentifierEnv, "com.example.env", 1);
    ::setenv(GameSettings::LaunchKeyEnv, "", 1);  // empty: not set
    EXPECT_EQ(GameSettings::PackageIdentifier(), "com.example.env");
    EXPECT_EQ(GameSettings::LaunchKey(), "marvendaq4617");
    ::unsetenv(GameSettings::PackageIdentifierEnv);
    ::unsetenv(GameSettings::LaunchKeyEnv);
  }
  // A root that is not an object, a value of the wrong type and text that does not parse each lead
  // to the default instead of an exception.
  for (const char* broken : {"[1, 2]", "{\"packageIdentifier\": 5}", "{not json"}) {
    VantoTest::TestApp t;
    t.content().Write("Settings.json", broken);
    EXPECT_EQ(GameSettings::PackageIdentifier(), "com.kordo.lwgame") << broken;
  }
}

// Ties the shipped settings file to the constants in the code: changing one without the other
// fails here.
TEST(GameSettings, TheShippedSettingsHoldTheDefaults) {
  ::unsetenv(GameSettings::PackageIdentifierEnv);
  ::unsetenv(GameSettings::LaunchKeyEnv);
  // The real game content replaces the empty root; with that root the test would pass on the
  // defaults alone.
  VantoTest::TestAppOptions o;
  o.useGameContent = true;
  VantoTest::TestApp t(o);
  EXPECT_EQ(GameSettings::PackageIdentifier(), GameSettings::DefaultPackageIdentifier);
  EXPECT_EQ(GameSettings::LaunchKey(), GameSettings::DefaultLaunchKey);
}
