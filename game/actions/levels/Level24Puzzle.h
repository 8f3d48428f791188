// Level 24, a puzzle of four pieces: a piece dragged onto the slot of its Tag stays there (the
// slot shows it); a refused piece glides back, one dropped on nothing reappears where it fell.
// The fourth placed piece ends the puzzle with "GameOver" to the machine of Level24PTGame.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/events/EventHandlers.h"
#include "framework/input/DragComponents.h"
#include "statecraft/Fsm.h"

namespace Vanto {
class SpriteRenderer;
}

namespace Game {

class Level24ItemDrag : public Vanto::Component, public Vanto::IBeginDragHandler, public Vanto::IDragHandler {
public:
  // The drag entry's template.
  static constexpr const char* EntryTemplate = "ls_sw24_ptdrag";
  // The sorting order of the next returned piece; shared by all pieces and only grows.
  static inline int RendererOrder = 50;

  void OnBeginDrag(Vanto::PointerEventData& e) override;
  void OnDrag(Vanto::PointerEventData&) override {}
  // Shows the piece again, drawn above every piece returned before it.
  void Back();
  void Fields(Vanto::FieldVisitor& v) override;

  int Tag = 0;

private:
  Vanto::SpriteRenderer* Renderer();
  Vanto::Ref<Vanto::SpriteRenderer> m_spriteRenderer;
};

// The Data of a level-24 drag.
struct Level24DragInfo {
  int Tag = 0;
  Vanto::Ref<Level24ItemDrag> Go;
  bool IsBack = false;  // set by a slot of another Tag
};

class Level24DragEntry : public Kordo::DragEntryComponent {
public:
  void MovePosition(Vanto::Camera* camera, Vanto::Vector3 position) override;
  void OnDrop(bool isDrop, Kordo::DragDataInfo& info) override;
  void ForceDestroy() override;

  static constexpr float BackTime = 0.5f;
  Vanto::Vector3 m_pos{};
  Vanto::Ref<Level24ItemDrag> m_go;

private:
  void tweenOver();
};

class Level24Drop : public Kordo::DropComponent {
public:
  bool DropJudge(Kordo::DragDataInfo& info) override;
  void OnDrop(Kordo::DragDataInfo& info) override;
  void Fields(Vanto::FieldVisitor& v) override;

  int Tag = 0;
};

// On a common parent of the slots: counts the placed pieces.
class Level24PTGame : public Vanto::Component {
public:
  static constexpr int Pieces = 4;

  Level24PTGame();
  void PTOver();
  void Fields(Vanto::FieldVisitor& v) override;

  Vanto::Ref<Statecraft::Fsm> Fsm;
  int m_count = 0;
};

}  // namespace Game
