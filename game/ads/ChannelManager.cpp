// Store channels and the rating button.
#include "game/ads/ChannelManager.h"

#include <algorithm>
#include <cctype>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Content.h"
#include "engine/core/Debug.h"
#include "engine/core/Platform.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"

namespace Game {

static Vanto::RegisterComponent<ChannelLink> registerChannelLink("ChannelLink");
// Registered by name so that a type 0 entry of the channel table can name it and Apply can find
// it.
static Vanto::RegisterComponent<RateOpenUrlScript> registerRate("RateOpenUrlScript");

void ChannelManager::Init(const std::string& channelCfgPath) {
  // Cleared first, so no entry of an earlier table survives a second Init.
  ChannelInfoVoCfgMgr::SP().Clear();
  ChannelInfoVoCfgMgr::SP().Init(Vanto::Resources::LoadText(channelCfgPath));
}

// An unknown id, a null target, an empty Info or a Type other than the two constants leaves the
// object as it is.
void ChannelManager::Apply(int id, Vanto::Stagebit* target) {
  auto entry = ChannelInfoVoCfgMgr::SP().GetConfig(id);
  if (!entry || !target || entry->Info.empty()) return;
  if (entry->Type == ChannelInfoVo::AddScript) {
    // Looked up before adding, so a wrong name in the table is logged with its entry id.
    if (!Vanto::ComponentRegistry::Find(entry->Info)) {
      Vanto::Debug::LogError("ChannelManager: entry " + std::to_string(id) + " names the script '" + entry->Info +
                             "', which is no component class");
      return;
    }
    Vanto::Component* c = target->AddComponent(entry->Info);
    // The cast lets a table name component classes that take no parameters: those are added and
    // simply receive no Others.
    if (auto* link = dynamic_cast<IChannelLink*>(c)) link->ChannelLink(entry->Others);
  } else if (entry->Type == ChannelInfoVo::Replace) {
    Vanto::Transform* parent = target->GetTransform()->Parent();
    Vanto::Instantiate(entry->Info, parent, false);
    Vanto::Object::Destroy(target);
  }
}

// The table has to be loaded before this runs: Apply is called once, and an entry not found then
// is not tried again. With a Replace entry and no Go, the object destroyed is the one carrying
// this component.
void ChannelLink::Awake() {
  Vanto::Stagebit* target = Go ? Go.Get() : GetStagebit();
  ChannelManager::SP().Apply(ID, target);
}

void ChannelLink::Fields(Vanto::FieldVisitor& v) {
  v("ID", ID);
  v("Go", Go);
}

// Without "Key1" m_URL keeps the value it had, which may come from the component's own fields.
void RateOpenUrlScript::ChannelLink(const std::map<std::string, std::string>& obj) {
  auto it = obj.find("Key1");
  if (it != obj.end()) m_URL = it->second;
  else Vanto::Debug::LogWarning("RateOpenUrlScript on '" + GetStagebit()->Name() + "': its channel entry has no \"Key1\" link");
}

void RateOpenUrlScript::Start() {
  m_Btn = GetComponent<Vanto::Button>();
  if (Vanto::Button* b = m_Btn.Get()) b->onClick.Subscribe(Vanto::Event<>::Handler::From<&RateOpenUrlScript::onClick>(this));
}

// The subscription holds a raw this, so it must go before the component does. m_Btn is empty if
// the button is already gone.
void RateOpenUrlScript::OnDestroy() {
  if (Vanto::Button* b = m_Btn.Get()) b->onClick.Unsubscribe(Vanto::Event<>::Handler::From<&RateOpenUrlScript::onClick>(this));
}

void RateOpenUrlScript::Fields(Vanto::FieldVisitor& v) { v("m_URL", m_URL); }

std::string RateOpenUrlScript::Refusal(const std::string& url) {
  std::string lower(url.substr(0, std::min<std::size_t>(url.size(), 16)));
  // The unsigned char parameter matters: std::tolower is undefined for negative char values.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* scheme : {"https://", "market://", "itms-apps://"})
    if (lower.rfind(scheme, 0) == 0) return Vanto::Application::UrlRefusal(url);
  return url.empty() ? "there is no link" : "only https, market and itms-apps links open a store page";
}

void RateOpenUrlScript::onClick() {
  // Checked at each click, not when the link is set, so the current m_URL is what gets judged.
  if (std::string why = Refusal(m_URL); !why.empty()) {
    Vanto::Debug::LogWarning("RateOpenUrlScript on '" + GetStagebit()->Name() + "': the link is not opened: " + why);
    return;
  }
  Vanto::Application::OpenURL(m_URL);
}

}  // namespace Game
