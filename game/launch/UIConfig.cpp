/*
 * Builds the table of panel records that is searched by UI id; Init has to run before GetKDUIVo
 * can find anything.
 */
#include "game/launch/UIConfig.h"

namespace Game {

void UIConfig::Init() {
  using Kordo::KDUIVo;
  m_UIMaps.clear();
  auto add = [](int id, const char* url, int order, bool link) { m_UIMaps[id] = KDUIVo::Create(id, url, order, link); };
  add(LWUIConfig::GameUI, "GameUI", 0, false);
  add(LWUIConfig::BagPanel, "BagPanel", 0, true);
  add(LWUIConfig::GameWinPanel, "GameWinPanel", 10, false);
  add(LWUIConfig::GameLosePanel, "GameLosePanel", 10, false);
  add(LWUIConfig::BagItemPanel, "BagItemPanel", 0, false);
  add(LWUIConfig::AnswerPanel, "AnswerPanel", 0, false);
  add(LWUIConfig::SetUpPanel, "SetUpPanel", 0, false);
  add(LWUIConfig::TipPanel, "TipPanel", 0, false);
  add(LWUIConfig::GuidePanel, "GuidePanel", 5, false);
}

// The pointer refers to the record inside m_UIMaps, so it must not be kept across another Init,
// which clears the map.
const Kordo::KDUIVo* UIConfig::GetKDUIVo(int uiid) {
  auto it = m_UIMaps.find(uiid);
  return it == m_UIMaps.end() ? nullptr : &it->second;
}

}  // namespace Game
