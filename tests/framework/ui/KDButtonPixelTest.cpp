// A button that is not interactable must look it: read back from the software renderer.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Content.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/KDButtonScale.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace VantoTest;

namespace {

// 200 x 200 screen, a canvas without scaler or camera: UI units are pixels, origin bottom-left.
struct ButtonPixels : ::testing::Test {
  PixelApp p;
  Vanto::Canvas* canvas = nullptr;
  void SetUp() override {
    // Written before any button is made, because the templates name this picture as their sprite.
    p.t.content().Write("UI/Blue.svg", SolidSvg("#3c8dde", 48, 48));
    p.AddCamera(1, Vanto::Color::Black());
    canvas = Vanto::RectTransform::CreateUIObject("Canvas")->GetStagebit()->AddComponent<Vanto::Canvas>();
  }
  // An 80 x 80 button with its lower-left corner at (x, 60).
  Vanto::Stagebit* Button(const std::string& name, int x, bool interactable) {
    // Each name gets a template of its own, with the starting state in its data, so a button can
    // begin switched off without a call to the setter. The name goes into the JSON as it is and
    // must hold no quotes or backslashes.
    p.t.content().Write("UI/" + name + ".template.json",
                        R"({"root": {"name": ")" + name + R"(", "transform": {"type": "RectTransform", "fields": {
          "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [)" +
                            std::to_string(x) + R"(, 60], "sizeDelta": [80, 80]}},
        "components": [{"type": "Image", "fields": {"m_Sprite": "UI/Blue"}},
                       {"type": "KDButtonScale", "fields": {"m_Interactable": )" +
                            (interactable ? "true" : "false") + "}}]}}");
    return Vanto::Instantiate("UI/" + name, canvas->GetTransform());
  }
};

const Rgb kBlue{0x3C, 0x8D, 0xDE};
const Rgb kGrey{126, 126, 126};  // the luminance of that blue

// Both buttons draw the same sprite, so a grey that was applied to something they share would
// colour the other one too.
TEST_F(ButtonPixels, NotInteractableDrawsGreyEachButtonOnItsOwn) {
  Vanto::Stagebit* locked = Button("Locked", 10, false);
  Vanto::Stagebit* open = Button("Open", 110, true);
  auto* lockedButton = locked->GetComponent<Kordo::KDButtonScale>();
  auto* openButton = open->GetComponent<Kordo::KDButtonScale>();
  ASSERT_TRUE(lockedButton && openButton);

  struct Step {
    const char* what;
    bool lockedOn, openOn;
    Rgb left, right;
  };
  // The steps run in order on the same two buttons, so they test the changes from one state to the
  // next as well as the states.
  const Step steps[] = {
      {"a template that starts not interactable draws grey from its first frame", false, true, kGrey, kBlue},
      {"switching off at run time greys at the next frame", false, false, kGrey, kGrey},
      {"switching back on restores the colour, and only on that button", true, false, kBlue, kGrey},
      {"both on", true, true, kBlue, kBlue},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    lockedButton->interactable(s.lockedOn);
    openButton->interactable(s.openOn);
    Vanto::PixelImage img = p.Frame();
    // The buttons cover x 10 to 90 and 110 to 190, and y 60 to 140, so 50 and 150 are their
    // centres and 100 lies in the gap, where the camera's black shows. The row y 100 is the middle
    // of the screen.
    EXPECT_EQ(At(img, 50, 100), s.left);
    EXPECT_EQ(At(img, 150, 100), s.right);
    EXPECT_EQ(At(img, 100, 100), (Rgb{0, 0, 0})) << "nothing between the buttons";
  }
}

}  // namespace
