// A message over everything on screen, in the panels' style: a title, a text and, unless the
// game cannot go on, an OK button that closes it. It lives across scene changes. Start-up
// faults and a progress that cannot be saved are told here; the log has the details.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

namespace Game {

class LWNotice : public Vanto::Component {
public:
  static constexpr const char* TemplatePath = "UI/Notice/Notice";

  LWNotice();

  // Shows a notice; null (with an error in the log) when the content has no notice template.
  static LWNotice* Show(const std::string& title, const std::string& text, bool closable);
  // The notices open in the running app, oldest first.
  static std::vector<LWNotice*> Open();

  const std::string& Title() const;
  const std::string& Message() const;
  bool Closable() const;
  // Bound to the OK button.
  void Close();

  Vanto::Ref<Vanto::Text> m_Title;
  Vanto::Ref<Vanto::Text> m_Text;
  Vanto::Ref<Vanto::Stagebit> m_OkBtn;

  void Fields(Vanto::FieldVisitor& v) override;
};

}  // namespace Game
