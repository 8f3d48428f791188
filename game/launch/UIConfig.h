// The game's UI ids and the registration record of each panel.
#pragma once

#include <map>

#include "framework/ui/KDUIVo.h"

namespace Game {

struct LWUIConfig {
  static inline const int GameUI = 1;
  static inline const int BagPanel = 2;
  static inline const int GameWinPanel = 3;
  static inline const int GameLosePanel = 4;
  static inline const int BagItemPanel = 5;
  static inline const int AnswerPanel = 6;
  static inline const int SetUpPanel = 7;
  static inline const int TipPanel = 8;
  static inline const int GuidePanel = 9;
};

class UIConfig {
public:
  static inline std::map<int, Kordo::KDUIVo> m_UIMaps;

  // Fills m_UIMaps with one record per panel; running it again leaves the same table.
  static void Init();
  // The record of an id, or null for an id that was never registered.
  static const Kordo::KDUIVo* GetKDUIVo(int uiid);
};

}  // namespace Game
