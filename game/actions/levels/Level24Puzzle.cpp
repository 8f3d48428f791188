#include "game/actions/levels/Level24Puzzle.h"

#include <memory>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Content.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/events/EventData.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "framework/core/KDDirector.h"
#include "framework/input/DragManager.h"

namespace Game {

namespace {
Vanto::RegisterComponent<Level24ItemDrag> registerItemDrag("Level24ItemDrag");
Vanto::RegisterComponent<Level24DragEntry> registerDragEntry("Level24DragEntry");
Vanto::RegisterComponent<Level24Drop> registerDrop("Level24Drop");
Vanto::RegisterComponent<Level24PTGame> registerPTGame("Level24PTGame");

Vanto::Vector3 OnPlane(Vanto::Camera* camera, Vanto::Vector2 screen) {
  Vanto::Vector3 p = camera ? camera->ScreenToWorldPoint({screen.x, screen.y, 0}) : Vanto::Vector3{screen.x, screen.y, 0};
  p.z = 0;
  return p;
}
}  // namespace

Vanto::SpriteRenderer* Level24ItemDrag::Renderer() {
  if (!m_spriteRenderer) m_spriteRenderer = GetComponent<Vanto::SpriteRenderer>();
  return m_spriteRenderer.Get();
}

void Level24ItemDrag::OnBeginDrag(Vanto::PointerEventData& e) {
  Vanto::Stagebit* go = Vanto::Instantiate(EntryTemplate);
  auto* entry = go->GetComponent<Level24DragEntry>();
  if (!entry) {
    // A template without its entry could never be dropped: nothing would bring the piece back.
    Vanto::Object::Destroy(go);
    return;
  }
  if (auto* sr = go->GetComponent<Vanto::SpriteRenderer>(); sr && Renderer()) sr->sprite(Renderer()->sprite());
  // Placed under the pointer before the drag starts, so it doesn't show first at the template's
  // position.
  go->GetTransform()->Position(OnPlane(Kordo::KDDirector::SP().MainCamera(), e.position));
  auto info = std::make_shared<Kordo::DragDataInfo>();
  info->DragEntry = entry;
  // The false is the mark for gliding back; DropJudge sets it when a slot refuses the piece.
  info->Data = Level24DragInfo{Tag, this, false};
  Kordo::DragManager::SP().StartDrag(std::move(info));
  GetStagebit()->SetActive(false);
}

void Level24ItemDrag::Back() {
  // The piece takes the current order and the counter then goes up: at 5 the piece gets 5, and the
  // next use of the counter gets 6 and draws above it.
  if (Vanto::SpriteRenderer* sr = Renderer()) sr->sortingOrder(RendererOrder);
  ++RendererOrder;
  GetStagebit()->SetActive(true);
}

void Level24ItemDrag::Fields(Vanto::FieldVisitor& v) { v("Tag", Tag); }

void Level24DragEntry::MovePosition(Vanto::Camera* camera, Vanto::Vector3 position) {
  m_pos = OnPlane(camera, position.XY());
  GetTransform()->Position(m_pos);
}

void Level24DragEntry::OnDrop(bool isDrop, Kordo::DragDataInfo& info) {
  const Level24DragInfo* data = info.DataAs<Level24DragInfo>();
  if (!data) return;
  if (isDrop) {
    Vanto::Object::Destroy(GetStagebit());
    return;
  }
  Level24ItemDrag* piece = data->Go.Get();
  if (data->IsBack && piece) {
    m_go = piece;
    Vanto::Tween::MoveTo(GetTransform(), piece->GetTransform()->Position(), BackTime)
        .OnComplete(Vanto::Delegate<void()>::From<&Level24DragEntry::tweenOver>(this));
    return;
  }
  if (piece) {
    piece->GetTransform()->Position(GetTransform()->Position());
    piece->Back();
  }
  Vanto::Object::Destroy(GetStagebit());
}

void Level24DragEntry::tweenOver() {
  if (Level24ItemDrag* piece = m_go.Get()) piece->Back();
  Vanto::Object::Destroy(GetStagebit());
}

void Level24DragEntry::ForceDestroy() { Vanto::Object::Destroy(GetStagebit()); }

bool Level24Drop::DropJudge(Kordo::DragDataInfo& info) {
  Level24DragInfo* data = info.DataAs<Level24DragInfo>();
  if (!data) return false;
  if (data->Tag == Tag) return true;
  data->IsBack = true;
  return false;
}

void Level24Drop::OnDrop(Kordo::DragDataInfo&) {
  if (auto* sr = GetComponent<Vanto::SpriteRenderer>()) sr->color(Vanto::Color::White());
  GetStagebit()->SendMessageUpwards("PTOver");
  // Removes this component and not its object: the slot stays visible but takes no second piece,
  // so it is counted once.
  Vanto::Object::Destroy(this);
}

void Level24Drop::Fields(Vanto::FieldVisitor& v) { v("Tag", Tag); }

Level24PTGame::Level24PTGame() { RegisterMessage("PTOver", &Level24PTGame::PTOver); }

void Level24PTGame::PTOver() {
  // Compares the count from before this call: with 4 pieces the calls see 0, 1, 2 and 3, and the
  // fourth sends the event. Testing for equality keeps a further message from sending it again.
  if (m_count++ == Pieces - 1) {
    if (Statecraft::Fsm* fsm = Fsm.Get()) fsm->SendEvent("GameOver");
  }
}

void Level24PTGame::Fields(Vanto::FieldVisitor& v) { v("Fsm", Fsm); }

}  // namespace Game
