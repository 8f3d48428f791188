// The engine configuration asset "KDEngineConfig": design resolution and adaptation mode, the
// main camera's placement, and the names of the game's launch class.
#pragma once

#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Resources.h"

namespace Kordo {

// With a portrait reference, FixWidth always matches the width, while FixHeight falls back to the
// width on screens taller in proportion than the reference.
enum class ScreenAdaptationEnum { FixHeight = 0, FixWidth = 1 };

class KDEngineConfig : public Vanto::ConfigAsset {
public:
  static constexpr const char* KDEngineConfigFileName = "KDEngineConfig";
  static constexpr const char* KDUICanavsSortingLayer = "KDUILayer";

  // The strings are the keys under which the values are stored, so renaming one cuts existing
  // assets off from its field.
  void Fields(Vanto::FieldVisitor& v) override {
    v("m_ReferenceResolution", m_ReferenceResolution);
    v("m_ScreenAdaptationEnum", m_ScreenAdaptationEnum);
    v("m_VantoEventSystem", m_VantoEventSystem);
    v("m_CameraFar", m_CameraFar);
    v("m_AssemblyName", m_AssemblyName);
    v("m_LaunchClassName", m_LaunchClassName);
    v("CameraPosZ", CameraPosZ);
  }

  Vanto::Vector2 ReferenceResolution() const { return m_ReferenceResolution; }
  // The method hides the enum's name inside the class, hence the qualified return type.
  Kordo::ScreenAdaptationEnum ScreenAdaptationEnum() const { return m_ScreenAdaptationEnum; }
  bool VantoEventSystem() const { return m_VantoEventSystem; }
  float CameraFar() const { return m_CameraFar; }
  const std::string& AssemblyName() const { return m_AssemblyName; }
  const std::string& LaunchClassName() const { return m_LaunchClassName; }

  // For configuration tooling; the running game never calls them.
  void SetAssemblyName(std::string name) { m_AssemblyName = std::move(name); }
  void SetLaunchClassName(std::string name) { m_LaunchClassName = std::move(name); }

  // Width, then height. If either is zero or less, the play area is the whole screen.
  Vanto::Vector2 m_ReferenceResolution{640, 1136};
  Kordo::ScreenAdaptationEnum m_ScreenAdaptationEnum = Kordo::ScreenAdaptationEnum::FixHeight;
  // When set, the director adds a raycaster to each main camera object that has none.
  bool m_VantoEventSystem = true;
  float m_CameraFar = 1000;
  std::string m_AssemblyName;
  std::string m_LaunchClassName;
  float CameraPosZ = -10;
};

}  // namespace Kordo

// Pairs each mode with its text name; a new mode needs a row here.
template <>
struct Vanto::EnumNames<Kordo::ScreenAdaptationEnum> {
  static inline const std::vector<std::pair<std::string, Kordo::ScreenAdaptationEnum>> values{
      {"FixHeight", Kordo::ScreenAdaptationEnum::FixHeight},
      {"FixWidth", Kordo::ScreenAdaptationEnum::FixWidth}};
};
