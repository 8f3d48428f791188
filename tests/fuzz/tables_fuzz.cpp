// Table texts through the loader of every record type the game has.
#include <memory>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Resources.h"
#include "game/ads/ChannelManager.h"
#include "game/bag/BagItemVo.h"
#include "game/launch/LevelVo.h"
#include "game/panels/AnswerVo.h"
#include "game/panels/TipVo.h"
#include "game/stages/AchievementVo.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

template <class M>
void Load(const std::shared_ptr<Vanto::TextAsset>& text) {
  M& m = M::SP();
  m.Clear();
  VANTO_FUZZ_EXPECTED_FAILURES(m.Init(text));
  m.Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VantoFuzz::GameApp();
  auto text = std::make_shared<Vanto::TextAsset>(std::vector<std::uint8_t>(data, data + size));
  Load<Game::LevelVoCfgMgr>(text);
  Load<Game::LevelNameVoCfgMgr>(text);
  Load<Game::BagItemVoCfgMgr>(text);
  Load<Game::BagItemCombineVoCfgMgr>(text);
  Load<Game::TipVoCfgMgr>(text);
  Load<Game::AnswerVoCfgMgr>(text);
  Load<Game::AchievementVoCfgMgr>(text);
  Load<Game::ChannelInfoVoCfgMgr>(text);
  VantoFuzz::EndInput();
  return 0;
}
