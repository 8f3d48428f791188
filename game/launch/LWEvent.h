// The game's event-bus tags and execute-table tags. Each event value equals its name: level
// content sends them by text.
#pragma once

namespace Game {

struct LWEvent {
  static constexpr const char* GameTouchBan = "GameTouchBan";
  static constexpr const char* GameOver = "GameOver";
  static constexpr const char* PickUpItem = "PickUpItem";
  static constexpr const char* DeleteItem = "DeleteItem";
  static constexpr const char* BagAddItem = "BagAddItem";
  static constexpr const char* BagDragItem = "BagDragItem";
  static constexpr const char* BagItemDropBack = "BagItemDropBack";
  static constexpr const char* ChangeStage = "ChangeStage";
  static constexpr const char* LevelWin = "LevelWin";
  static constexpr const char* Achievement = "Achievement";
  static constexpr const char* ShowRectADS = "ShowRectADS";
  static constexpr const char* LWUI_GameUI_UpdateStageBtn = "LWUI_GameUI_UpdateStageBtn";
  static constexpr const char* LWUI_GameUI_VisbleStageBtnBox = "LWUI_GameUI_VisbleStageBtnBox";
  static constexpr const char* LWUI_GameUI_AddChild = "LWUI_GameUI_AddChild";
  static constexpr const char* LWUI_GameUI_UpdateTipBtn = "LWUI_GameUI_UpdateTipBtn";
};

// Slots of the execute table; TagMaxNum is its size.
struct LWExecuteTag {
  static constexpr int SaveUserData = 0;
  static constexpr int TagMaxNum = 1;
};

}  // namespace Game
