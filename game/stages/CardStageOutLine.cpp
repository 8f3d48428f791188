// The card pictures' outline and grey switches.
#include "game/stages/CardStageOutLine.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"

namespace Game {

// Gives a card picture its own material and keeps the outline and grey keywords on it in step with
// two flags. Start sets the material on the image, and GetModifiedMaterial stores the one that
// comes back and writes the current settings to it. The switches work before that too, since they
// store the flag first and touch the material only if there is one.
static Vanto::RegisterComponent<CardStageOutLine> registerCardStageOutLine("CardStageOutLine");

void CardStageOutLine::Fields(Vanto::FieldVisitor& v) {
  v("m_OutLine", m_OutLine);
  v("m_OutLineColor", m_OutLineColor);
  v("m_IsOutLine", m_IsOutLine);
  v("m_IsGray", m_IsGray);
}

void CardStageOutLine::Start() {
  // Setting the material makes the image rebuild it, which hands it back through the hook.
  if (auto* img = GetComponent<Vanto::Image>())
    img->SetMaterial(std::make_shared<Vanto::Material>(Vanto::Shader::Find(ShaderName)));
}

std::shared_ptr<Vanto::Material> CardStageOutLine::GetModifiedMaterial(std::shared_ptr<Vanto::Material> baseMaterial) {
  // The same object is kept and returned, so later switches change the material handed to the
  // image without another rebuild.
  m_Material = baseMaterial;
  updateMaterial();
  return baseMaterial;
}

// Writes the colour, the spread and both keywords again, because the material handed in may be a
// new one that has none of them.
void CardStageOutLine::updateMaterial() {
  if (!m_Material) return;
  m_Material->SetColor(ColorProperty, m_OutLineColor);
  m_Material->SetFloat(SpreadProperty, m_OutLine);
  applyOutLine();
  applyGray();
}

void CardStageOutLine::IsOutLine(bool on) {
  // Returning early on an unchanged flag loses nothing: updateMaterial applies the stored flag
  // whenever a material arrives.
  if (on == m_IsOutLine) return;
  m_IsOutLine = on;
  applyOutLine();
}

void CardStageOutLine::IsGray(bool on) {
  if (on == m_IsGray) return;
  m_IsGray = on;
  applyGray();
}

void CardStageOutLine::applyOutLine() {
  if (!m_Material) return;
  if (m_IsOutLine) m_Material->EnableKeyword(OutLineKeyword);
  else m_Material->DisableKeyword(OutLineKeyword);
}

// Disables the keyword as well as enabling it, so a card that is unlocked later loses its grey
// look.
void CardStageOutLine::applyGray() {
  if (!m_Material) return;
  if (m_IsGray) m_Material->EnableKeyword(GrayKeyword);
  else m_Material->DisableKeyword(GrayKeyword);
}

}  // namespace Game
