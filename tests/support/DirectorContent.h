// Test support: the two content files the framework's director needs to start — the engine
// configuration naming a launch class, and the persistent UI canvas template.
#pragma once

#include <string>

#include "tests/support/TestApp.h"

namespace VantoTest {

inline void WriteDirectorContent(const TempDir& content, const std::string& assembly, const std::string& launchClass) {
  content.Write("KDEngineConfig.asset.json", R"({"type": "KDEngineConfig", "fields": {"m_AssemblyName": ")" + assembly +
                                                 R"(", "m_LaunchClassName": ")" + launchClass + R"("}})");
  content.Write("KDUICanvas.template.json", R"({"root": {"name": "KDUICanvas", "transform": {"type": "RectTransform"},
      "components": [{"type": "Canvas"}, {"type": "CanvasScaler"}, {"type": "KDCanvasMatch"},
                     {"type": "GraphicRaycaster"}, {"type": "KDUICanvas"}]}})");
}

}  // namespace VantoTest
