// The game configuration asset "LWConfig": how levels are unlocked, how many are open at the
// first start, and the camera distance between two stages of a level.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Resources.h"

namespace Game {

// The unlocking rule of the saved progress.
enum class LWLevelAddType { NextLevel = 0, FixedNum = 1 };

class LWConfig : public Vanto::ConfigAsset {
public:
  static constexpr const char* ResourceName = "LWConfig";

  // The asset of the running app, loaded on first access and again once the held one has gone
  // (a new app). Without the resource a warning is logged and the defaults serve.
  static LWConfig& SP();

  void Init() {}

  void Fields(Vanto::FieldVisitor& v) override {
    v("m_Type", m_Type);
    v("m_OpenLevelNum", m_OpenLevelNum);
    v("m_LWStageTransitionInterval", m_LWStageTransitionInterval);
  }

  LWLevelAddType Type() const { return m_Type; }
  int OpenLevelNum() const { return m_OpenLevelNum; }
  float LWStageTransitionInterval() const { return m_LWStageTransitionInterval; }

  LWLevelAddType m_Type = LWLevelAddType::NextLevel;
  int m_OpenLevelNum = 3;
  float m_LWStageTransitionInterval = 8.55f;
};

}  // namespace Game

template <>
struct Vanto::EnumNames<Game::LWLevelAddType> {
  static inline const std::vector<std::pair<std::string, Game::LWLevelAddType>> values{
      {"NextLevel", Game::LWLevelAddType::NextLevel}, {"FixedNum", Game::LWLevelAddType::FixedNum}};
};
