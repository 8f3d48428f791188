// Store channels: one build is published through several stores, and store-specific parts of
// the UI are marked in scenes by a ChannelLink with an entry id. The channel table chosen at
// launch by the plugin's channel name says what each entry becomes in this store: a script
// added to the object (type 0, by class name), an object template that replaces it (type 1), or
// nothing. RateOpenUrlScript is the script of rating buttons.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "framework/core/KDSingleton.h"
#include "framework/data/KDConfigTables.h"

namespace Vanto {
class Button;
}

namespace Game {

class ChannelInfoVo : public Kordo::ITabItemWith1Key<int> {
public:
  static constexpr int AddScript = 0;
  static constexpr int Replace = 1;

  int ID = 0;
  int Type = -1;
  std::string Info;  // type 0: a component class; type 1: an object template path
  std::map<std::string, std::string> Others;

  int GetKey1() const override { return ID; }
  void Fields(Vanto::FieldVisitor& v) {
    v.Required("ID", ID);
    v("Type", Type);
    v("Info", Info);
    v("Others", Others);
  }
};

class ChannelInfoVoCfgMgr : public Kordo::CCfg1KeyMgrTemplate<ChannelInfoVoCfgMgr, int, ChannelInfoVo> {
public:
  void Clear() { m_ItemTable.clear(); }

private:
  friend class Kordo::KDSingleton<ChannelInfoVoCfgMgr>;
  ChannelInfoVoCfgMgr() = default;
};

// Channel scripts receive their entry's Others.
class IChannelLink {
public:
  virtual ~IChannelLink() = default;
  virtual void ChannelLink(const std::map<std::string, std::string>& obj) = 0;
};

class ChannelManager : public Kordo::KDSingleton<ChannelManager> {
public:
  // Loads the channel table (once a run; a missing table leaves it empty and every link idle).
  void Init(const std::string& channelCfgPath);
  // Applies the entry `id` to `target`: adds its script, replaces it by its template, or nothing.
  void Apply(int id, Vanto::Stagebit* target);

private:
  friend class Kordo::KDSingleton<ChannelManager>;
  ChannelManager() = default;
};

// Marks an object of a scene as store-specific: entry `ID` of the channel table acts on `Go`
// (or on this object) when the component is created.
class ChannelLink : public Vanto::Component {
public:
  int ID = 0;
  Vanto::Ref<Vanto::Stagebit> Go;

  void Awake() override;
  void Fields(Vanto::FieldVisitor& v) override;
};

// A rating button: a click opens the store page named by "Key1" of its channel entry. Only
// https, market and itms-apps links are opened, through the platform (never a shell).
class RateOpenUrlScript : public Vanto::Component, public IChannelLink {
public:
  Vanto::Ref<Vanto::Button> m_Btn;
  std::string m_URL;

  void ChannelLink(const std::map<std::string, std::string>& obj) override;
  void Start() override;
  void OnDestroy() override;
  void Fields(Vanto::FieldVisitor& v) override;
  // Why the link would not be opened, or empty.
  static std::string Refusal(const std::string& url);

private:
  void onClick();
};

}  // namespace Game
