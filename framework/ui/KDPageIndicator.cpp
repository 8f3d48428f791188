/*
 * Lays out a centred row of dots and keeps the current one in the selected picture. Build creates
 * the dots as children in page order, so a child's index serves as its page number both when a
 * picture is swapped and when a dot is tapped. A tap only asks the pager for a page; the row
 * itself changes when ShowPage is called.
 */
#include "framework/ui/KDPageIndicator.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Errors.h"
#include "engine/core/Fields.h"
#include "engine/core/Input.h"
#include "engine/core/Stagebit.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/IKDPage.h"
#include "framework/ui/KDEventTriggerListener.h"

namespace Kordo {

static Vanto::RegisterComponent<KDPageIndicator> registerIndicator("KDPageIndicator");

void KDPageIndicator::Fields(Vanto::FieldVisitor& v) {
  v("defaultState", defaultState);
  v("selectedState", selectedState);
  v("interactive", interactive);
  v("space", space);
  v("material", material);
  v("m_prevPage", m_prevPage);
  v("m_layer", m_layer);
}

void KDPageIndicator::Build(int count) {
  if (!defaultState || !selectedState) return;
  const Vanto::Bounds b = defaultState->GetBounds();
  m_PageItemWidth = b.size.x * 100;
  m_PageItemHeight = b.size.y * 100;
  if (count <= 0) return;
  const float pitch = m_PageItemWidth + space;
  for (int i = 0; i < count; ++i) {
    Vanto::RectTransform* rt = Vanto::RectTransform::CreateUIObject("PageItem", GetStagebit()->GetTransform());
    Vanto::Stagebit* dot = rt->GetStagebit();
    auto* img = dot->AddComponent<Vanto::Image>();
    if (interactive)
      KDEventTriggerListener::Get(dot)->OnClick += VoidDelegate1::Handler::From<&KDPageIndicator::OnPageItemClick>(this);
    // The dot at m_prevPage starts out selected, which matches ShowPage's early return for that
    // same page.
    img->SetSprite(i == m_prevPage ? selectedState : defaultState);
    if (material) img->SetMaterial(material);
    rt->SizeDelta({m_PageItemWidth, m_PageItemHeight});
    rt->LocalScale({1, 1, 1});
    // Offsets are centred on zero: three dots 20 wide with a space of 10 have a pitch of 30 and
    // land at -30, 0 and 30.
    rt->AnchoredPosition({pitch * float(i) - pitch * float(count - 1) * 0.5f, 0});
  }
}

void KDPageIndicator::setDot(int index, const std::shared_ptr<Vanto::Sprite>& sprite) {
  Vanto::Transform* t = GetStagebit()->GetTransform();
  // m_prevPage may lie outside the row, for instance when no dots were built, so an index without
  // a child is ignored.
  if (index < 0 || index >= t->ChildCount()) return;
  if (auto* img = t->GetChild(index)->GetStagebit()->GetComponent<Vanto::Image>()) img->SetSprite(sprite);
}

void KDPageIndicator::ShowPage(int pageIndex) {
  if (pageIndex == m_prevPage) return;
  setDot(m_prevPage, defaultState);
  setDot(pageIndex, selectedState);
  m_prevPage = pageIndex;
}

void KDPageIndicator::iPage(IKDPage* page) {
  // The cross-cast finds the engine object behind the interface, which the checked handle needs; a
  // null page passes through and clears the handle.
  auto* obj = dynamic_cast<Vanto::Object*>(page);
  if (page && !obj) throw Vanto::ArgumentError("KDPageIndicator: the pager must be a component; wrap it in one");
  m_IPage = obj;
}

IKDPage* KDPageIndicator::iPage() const { return dynamic_cast<IKDPage*>(m_IPage.Get()); }

void KDPageIndicator::OnPageItemClick(Vanto::Stagebit* go, Vanto::PointerEventData*) {
  IKDPage* page = iPage();
  if (!page || Vanto::Input::TouchCount() > 1) return;
  page->ShowPage(go->GetTransform()->GetSiblingIndex());
}

}  // namespace Kordo
