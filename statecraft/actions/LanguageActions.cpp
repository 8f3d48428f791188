// The standard action that shows a text of a language table on a UI text.
#include "engine/core/Stagebit.h"
#include "engine/ui/LanguageText.h"
#include "engine/ui/Text.h"
#include "statecraft/actions/ActionSupport.h"

namespace Statecraft::Actions {

namespace {

class SetLanguageText : public FsmAction {
public:
  FsmOwnerDefault stagebit;
  FsmString table;
  FsmString key;
  void Reset() override {
    stagebit = FsmOwnerDefault::Owner();
    table = std::string();
    key = std::string();
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("table", table);
    v("key", key);
  }
  std::string InputProblem() const override {
    if (!table.Variable() && table.Value().empty()) return "input 'table' needs the path of a text table";
    return {};
  }
  void OnEnter() override {
    Finish();
    Vanto::Stagebit* s = stagebit.Get(Machine());
    if (!s || !s->GetComponent<Vanto::Text>()) {
      LogWarning(s ? "'" + s->Name() + "' has no Text to show the text on" : std::string("no object to show the text on"));
      return;
    }
    // The text keeps following the language: the object's LanguageText (one is added when it
    // has none) holds the table and key.
    auto* lt = s->GetComponent<Vanto::LanguageText>();
    if (!lt) lt = s->AddComponent<Vanto::LanguageText>();
    lt->SetTable(table.Value(), key.Value());
  }
};

RegisterAction<SetLanguageText> regSetLanguageText(
    "SetLanguageText", "UI",
    "Shows the text of record `key` of the text table `table` on the object's Text, in the device language "
    "(\"en\" when missing); the text follows the language from then on.");

}  // namespace

}  // namespace Statecraft::Actions
