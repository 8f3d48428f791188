// Table texts through the loader of every record type the game has: the first byte picks the
// type, the rest is the text.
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

// Clears the table before and after Init, so rows of one input can't affect the next. An expected
// exception half way through Init is caught by the macro, and the last Clear still runs.
template <class M>
void Load(const std::shared_ptr<Vanto::TextAsset>& text) {
  M& m = M::SP();
  m.Clear();
  VANTO_FUZZ_EXPECTED_FAILURES(m.Init(text));
  m.Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  VantoFuzz::GameApp();
  auto text = std::make_shared<Vanto::TextAsset>(std::vector<std::uint8_t>(data + 1, data + size));
  // The remainder makes every first byte a valid choice: 11 % 8 is 3, so the rest loads as
  // BagItemCombineVoCfgMgr text, and 7 goes to the default. A one-byte input gives an empty text.
  switch (data[0] % 8) {
    case 0: Load<Game::LevelVoCfgMgr>(text); break;
    case 1: Load<Game::LevelNameVoCfgMgr>(text); break;
    case 2: Load<Game::BagItemVoCfgMgr>(text); break;
    case 3: Load<Game::BagItemCombineVoCfgMgr>(text); break;
    case 4: Load<Game::TipVoCfgMgr>(text); break;
    case 5: Load<Game::AnswerVoCfgMgr>(text); break;
    case 6: Load<Game::AchievementVoCfgMgr>(text); break;
    default: Load<Game::ChannelInfoVoCfgMgr>(text); break;
  }
  VantoFuzz::EndInput();
  return 0;
}
