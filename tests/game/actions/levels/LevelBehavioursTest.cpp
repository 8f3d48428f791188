// The single-level behaviours in their test scenes, on a started game through the real frame
// loop, physics and scripted touches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/sdl/SdlRenderDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDEventManager.h"
#include "framework/data/KDSaveData.h"
#include "framework/input/DragManager.h"
#include "framework/ui/KDUIBaseCtrl.h"
#include "framework/ui/KDUIMananger.h"
#include "game/actions/levels/Level24Puzzle.h"
#include "game/actions/levels/LevelBehaviours.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LevelVo.h"
#include "game/launch/UIConfig.h"
#include "statecraft/Fsm.h"
#include "tests/support/TestApp.h"

namespace {

using Vanto::Stagebit;
using Vanto::Vector2;
using Vanto::Vector3;

// Objects by path as last seen: Find reaches active objects only, and a piece hides while dragged.
std::map<std::string, Vanto::Ref<Stagebit>> seen;

// Loads the test scene of a single level from the game's real content, steps whole frames and
// compares what its behaviours do with fixed times, positions and states. The fixture supplies
// scripted touches: a press is held in finger_, moved a frame at a time and lifted, in that order.
// Objects are looked up by path through a table that remembers hidden ones, and machines are read
// by object and name. Two derived fixtures load their scene in SetUp and add a piece drag for
// level 24 and a shot for level 25.
class LevelBehaviours : public ::testing::Test {
protected:
  void SetUp() override {
    // The table outlives a test, so entries of the previous game are dropped first.
    seen.clear();
    Kordo::KDSaveData::SP().Directory(data_.Str());
    Game::LevelVoCfgMgr::SP().Clear();
    VantoTest::TestAppOptions o;
    o.useGameContent = true;
    o.runStartupHooks = true;
    // Built only after the save directory and the cleared level configuration are in place, as the
    // game may read both when it starts.
    t_ = std::make_unique<VantoTest::TestApp>(o);
    P().MutableDevice().touchSupported = true;  // a phone: drags end with the first touch
    t_->app().Start();
  }
  void TearDown() override {
    // The game goes first, while its save directory is still set; the settings it used are put
    // back afterwards.
    t_.reset();
    Kordo::KDSaveData::SP().Directory("");
    Game::LevelVoCfgMgr::SP().Clear();
  }
  void Load(const std::string& scene) {
    Kordo::KDDirector::SP().LoadScene("Tests/" + scene);
    // The scene becomes active during these two frames, so level time is already 2/60 s when Load
    // returns.
    Step(2);
    ASSERT_EQ(Vanto::SceneManager::GetActiveScene().Name(), "Tests/" + scene);
  }
  void Step(int frames = 1) { t_->Step(frames); }
  void Seconds(float s) { Step(int(s * 60 + 0.5f)); }
  Vanto::NullPlatform& P() { return t_->platform(); }

  static Stagebit* Obj(const char* path) {
    // Remembers the object while it is active and falls back to that reference later. An object
    // never seen active gives null, so a test has to look it up once before it hides.
    if (Stagebit* s = Stagebit::Find(path)) seen[path] = s;
    return seen[path].Get();
  }
  static Vector3 Pos(const char* path) { return Obj(path)->GetTransform()->Position(); }
  static Statecraft::Fsm* M(const char* object, const char* name) { return Statecraft::Fsm::Find(Obj(object), name); }
  static std::string StateOf(const char* object, const char* name) {
    Statecraft::Fsm* m = M(object, name);
    return m ? m->ActiveStateName() : "(no machine)";
  }
  static int IntOf(const char* object, const char* name, const char* var) {
    return M(object, name)->Variables().Find(var)->GetInt();
  }
  static Vector2 ScreenOf(Vector3 world) { return Kordo::KDDirector::SP().MainCamera()->WorldToScreenPoint(world).XY(); }
  static Vector2 ScreenOf(const char* path, Vector2 offset = {}) {
    // Offsets are in world units and added before the projection; z is set to 0, so the result
    // doesn't depend on the object's own depth.
    Vector3 w = Pos(path);
    return ScreenOf(Vector3{w.x + offset.x, w.y + offset.y, 0});
  }

  // Presses there and moves past the drag threshold: the drag has begun when it returns.
  void Press(Vector2 at) {
    finger_ = at;
    P().TouchDown(0, finger_);
    Step();
    // The 20 px each way are made in a single frame, so the press yields one move, which the
    // pebble test counts.
    MoveTo({at.x + 20, at.y + 20}, 1);
  }
  void MoveTo(Vector2 to, int frames = 4) {
    // A copy, because finger_ is overwritten in the loop; interpolating from the moving value
    // would bend the steps.
    const Vector2 from = finger_;
    for (int i = 1; i <= frames; ++i) {
      // Four frames give 0.25, 0.5, 0.75 and 1, so the last move ends exactly on the target.
      const float k = float(i) / float(frames);
      finger_ = {from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k};
      P().TouchMove(0, finger_);
      Step();
    }
  }
  void Lift() {
    P().TouchUp(0);
    Step();
  }

  Vector2 finger_{};
  VantoTest::TempDir data_;
  std::unique_ptr<VantoTest::TestApp> t_;
};

// ---- Level 1 -----------------------------------------------------------------------------------

TEST_F(LevelBehaviours, TheAppleFallsStraightIntoTheBasketWhichCountsEveryTwoSecondsItStays) {
  Load("BehaviourLevel1");
  auto* body = Obj("Apple")->GetComponent<Vanto::Rigidbody2D>();
  // A value that differs from the expected one, so the later check proves that the fall replaced
  // the constraints instead of adding to them.
  body->Constraints(Vanto::BodyConstraints2D::FreezeRotation);  // cleared by the set-up
  EXPECT_EQ(StateOf("Apple", "Apple"), "Hang");
  Seconds(1.1f);
  EXPECT_EQ(StateOf("Apple", "Apple"), "Fallen");
  EXPECT_EQ(body->BodyType(), Vanto::BodyType2D::Dynamic);
  EXPECT_EQ(body->Constraints(), Vanto::BodyConstraints2D::FreezePositionX);
  EXPECT_FLOAT_EQ(body->Drag(), 0.5f);
  EXPECT_FLOAT_EQ(body->AngularDrag(), 2);

  // It lands in the basket without drifting sideways, and the count starts as it arrives.
  int landed = 0;
  // The cap of 180 frames turns an apple that misses into a failed check below instead of an
  // endless loop.
  for (int f = 1; f <= 180 && !landed; ++f) {
    Step();
    if (IntOf("Basket", "Area", "n") > 0) landed = f;
  }
  ASSERT_GT(landed, 0) << "the basket never counted";
  // Exact equality is possible because the fall freezes x; a sideways push from the basket would
  // show here.
  EXPECT_FLOAT_EQ(Pos("Apple").x, 0.8f);
  EXPECT_LT(Pos("Apple").y, -2.5f);

  // Then once every 2 s (100 fixed steps of 0.02 s, 120 frames).
  std::vector<int> at;
  // Collects the frames of the next two counts. Their distance is the interval, whatever frame the
  // first one came in.
  for (int f = 1; f <= 400 && at.size() < 2; ++f) {
    const int before = IntOf("Basket", "Area", "n");
    Step();
    if (IntOf("Basket", "Area", "n") > before) at.push_back(f);
  }
  ASSERT_EQ(at.size(), 2u);
  // Physics steps of 0.02 s don't line up with frames of 1/60 s, so a count may show up a frame
  // early or late.
  EXPECT_NEAR(at[1] - at[0], 120, 2);

  // Leaving 1.5 s into a count starts it again: the next event is 2 s after coming back.
  Seconds(1.5f);
  // Read 1.5 s after a count, with 0.5 s of the current interval left.
  const int n = IntOf("Basket", "Area", "n");
  Obj("Apple")->SetActive(false);
  Step();
  Obj("Apple")->SetActive(true);
  // With the old 1.5 s kept, the count would come after 0.5 s and so fall inside these 1.9 s.
  Seconds(1.9f);
  EXPECT_EQ(IntOf("Basket", "Area", "n"), n) << "the time before leaving was forgotten";
  // 1.9 + 0.3 = 2.2 s since the return, enough for one full interval and no second one.
  Seconds(0.3f);
  EXPECT_EQ(IntOf("Basket", "Area", "n"), n + 1);
}

TEST_F(LevelBehaviours, WithoutABodyTheAppleActionWaitsInsteadOfFinishing) {
  Load("BehaviourLevel1");
  // Immediate, so the body is gone before the action looks for it; 1.5 s is past the time at which
  // the apple otherwise reaches "Fallen".
  Vanto::Object::DestroyImmediate(Obj("Apple")->GetComponent<Vanto::Rigidbody2D>());
  Seconds(1.5f);
  EXPECT_EQ(StateOf("Apple", "Apple"), "Fall");
}

// ---- Level 4 -----------------------------------------------------------------------------------

TEST_F(LevelBehaviours, LevelFourStagesLieThreePointEightApart) {
  Load("BehaviourLevel4");
  auto cameraX = [] { return Stagebit::Find("Main Camera")->GetTransform()->Position().x; };
  EXPECT_FLOAT_EQ(cameraX(), 0);
  // Forward, back and forward again: the second visit to 3.8 shows that the offset is taken from
  // the stage and doesn't add up.
  for (auto [change, x] : std::vector<std::pair<int, float>>{{1, 3.8f}, {-1, 0}, {1, 3.8f}}) {
    Kordo::KDEventManager::SP().ExecuteEvent(Game::LWEvent::ChangeStage, Kordo::KDEventArgs{change});
    Step();
    EXPECT_FLOAT_EQ(cameraX(), x);
  }
}

// ---- Level 5 -----------------------------------------------------------------------------------

TEST_F(LevelBehaviours, TheAmbientLightFollowsTheAnimatedSkyUntilTheSkyIsOver) {
  Load("BehaviourLevel5");
  struct Case {
    float at;  // seconds since the scene started
    Vanto::Color sky;
  };
  // Load has already used two frames. Cases hold absolute times, so the loop waits only for the
  // difference: 0.05 - 2/60 s is one frame, and 3 - 0.05 s is 177.
  float now = 2.0f / 60;
  for (const Case& c : {Case{0.05f, {1, 1, 1}}, Case{3, {1, 0.72f, 0.55f}}, Case{4.5f, {0.725f, 0.61f, 0.665f}},
                        Case{6.5f, {0.45f, 0.5f, 0.78f}}}) {
    SCOPED_TRACE(c.at);
    Seconds(c.at - now);
    now = c.at;
    const Vanto::Color a = Vanto::RenderSettings::AmbientLight();
    EXPECT_NEAR(a.r, c.sky.r, 0.02f);
    EXPECT_NEAR(a.g, c.sky.g, 0.02f);
    EXPECT_NEAR(a.b, c.sky.b, 0.02f);
  }
  auto* sky = Obj("Sky")->GetComponent<Game::Level5Sky>();
  // The colour is set to black after the sky is ended. A light that still followed it would drop
  // to 0, while the last blue of 0.78 has to stay.
  sky->IsOver = true;
  sky->SkyColor = Vanto::Color(0, 0, 0);
  Step(3);
  EXPECT_NEAR(Vanto::RenderSettings::AmbientLight().b, 0.78f, 0.02f) << "an ended sky leaves the light alone";
}

// ---- Level 10 ----------------------------------------------------------------------------------

TEST_F(LevelBehaviours, ThePhotoKeepsTheFlowerAsItWasAndTheHudGoesAtTheEnd) {
  // The photo is checked pixel by pixel, which needs a device that really draws; it has to be
  // installed before the scene loads.
  ASSERT_TRUE(Vanto::SdlRenderDevice::InstallOffscreen(t_->app()));
  Load("BehaviourLevel10");
  Kordo::KDUIBaseCtrl* hud = Kordo::KDUIMananger::SP().GetUICtrl(Game::LWUIConfig::GameUI);
  ASSERT_TRUE(hud);
  EXPECT_TRUE(hud->IsShow());
  auto* rs = t_->app().GetSystem<Vanto::RenderSystem>();
  auto* snap = Obj("SnapCamera")->GetComponent<Vanto::Camera>();
  auto texture = Vanto::Resources::Load<Vanto::RenderTexture>("Tests/Behaviours/Photo");

  // By now the picture is taken and the machine has moved on to "Wilt", where the flower starts to
  // change.
  Seconds(1.1f);
  ASSERT_EQ(StateOf("SnapCamera", "Shoot"), "Wilt");
  EXPECT_FALSE(snap->TargetTexture()) << "the camera let go of the texture";
  auto photo = rs->ReadPixels(texture.get());
  ASSERT_TRUE(photo);
  // The flower's yellow heart, 30 px above the middle of the picture.
  const Vanto::Color heart = photo->Pixel(128, 128 - 30);
  EXPECT_NEAR(heart.r, 1, 0.02f);
  EXPECT_NEAR(heart.g, 0.878f, 0.02f);
  EXPECT_NEAR(heart.b, 0.541f, 0.02f);

  Seconds(0.7f);  // the flower has wilted since
  auto later = rs->ReadPixels(texture.get());
  ASSERT_TRUE(later);
  const Vanto::PixelImage& a = *photo;
  const Vanto::PixelImage& b = *later;
  // Compares the whole image byte for byte; a camera still drawing into the texture would have
  // caught the wilted flower.
  EXPECT_TRUE(std::equal(a.rgba.begin(), a.rgba.end(), b.rgba.begin(), b.rgba.end())) << "the snapshot is taken once";
  EXPECT_TRUE(hud->IsShow());
  // The HUD was still shown just before this second, so its end is tied to the last state and not
  // to the photo.
  Seconds(1);
  EXPECT_EQ(StateOf("SnapCamera", "Shoot"), "Done");
  EXPECT_FALSE(hud->IsShow()) << "the HUD was destroyed";
}

// ---- Level 24 ----------------------------------------------------------------------------------

class Level24 : public LevelBehaviours {
protected:
  void SetUp() override {
    // The base has to run first: it starts the game that Load needs.
    LevelBehaviours::SetUp();
    Load("BehaviourLevel24");
  }
  // Drags the piece from where it lies to the world point `to` and lets go.
  void Drag(const char* piece, Vector3 to) {
    // The piece hides once the drag begins, so its screen position is taken before the press. The
    // move spans four frames, and Lift steps once more to let the drop be handled.
    Press(ScreenOf(piece));
    MoveTo(ScreenOf(to));
    Lift();
  }
  // The entry is found by its template's name, so null means that no drag or glide is going on.
  static Stagebit* Entry() { return Stagebit::Find(Game::Level24ItemDrag::EntryTemplate); }
  static int Placed() { return Obj("Board")->GetComponent<Game::Level24PTGame>()->m_count; }
  static Vanto::SpriteRenderer* Renderer(const char* path) { return Obj(path)->GetComponent<Vanto::SpriteRenderer>(); }
};

TEST_F(Level24, APressedPieceBecomesADragEntryThatFollowsTheFinger) {
  Press(ScreenOf("Piece1"));
  ASSERT_TRUE(Entry()) << "the drag began";
  EXPECT_FALSE(Obj("Piece1")->ActiveSelf());
  // The entry borrows the piece's sprite; the hidden piece can still be read through the table
  // kept by Obj.
  EXPECT_EQ(Entry()->GetComponent<Vanto::SpriteRenderer>()->sprite(), Renderer("Piece1")->sprite());
  MoveTo(ScreenOf(Vector3{1, 1, 0}));
  // Finger positions pass through screen space and back, hence the tolerance of 0.02.
  EXPECT_NEAR(Entry()->GetTransform()->Position().x, 1, 0.02f);
  EXPECT_NEAR(Entry()->GetTransform()->Position().y, 1, 0.02f);
  EXPECT_FLOAT_EQ(Entry()->GetTransform()->Position().z, 0);
  // The level ends the drag: the entry goes, the piece stays hidden.
  Kordo::DragManager::SP().ForceDestroy();
  Step();
  EXPECT_FALSE(Entry());
  EXPECT_FALSE(Obj("Piece1")->ActiveSelf());
}

TEST_F(Level24, ThePieceOfTheSlotsTagStaysAndTheSlotShowsIt) {
  Drag("Piece1", Pos("Board/Slot1"));
  Step();
  EXPECT_FALSE(Entry());
  EXPECT_FALSE(Obj("Piece1")->ActiveSelf()) << "the slot shows it now";
  // The slot shows the piece by its own renderer turning white, which is why the piece object can
  // stay hidden.
  EXPECT_EQ(Renderer("Board/Slot1")->color(), Vanto::Color::White());
  EXPECT_FALSE(Obj("Board/Slot1")->GetComponent<Game::Level24Drop>()) << "the slot takes nothing more";
  EXPECT_EQ(Placed(), 1) << "PTOver reached the board";
}

TEST_F(Level24, ARefusedPieceGlidesBackAndOneDroppedOnNothingStaysWhereItFell) {
  const Vector3 home = Pos("Piece2");
  // Taken before the drag, since the shared value goes up with use: this return gets `order` and
  // the next drop `order` + 1.
  const int order = Game::Level24ItemDrag::RendererOrder;
  Drag("Piece2", Pos("Board/Slot3"));
  // A refused drop doesn't end the entry; it stays alive to carry the piece home, and the piece
  // itself is hidden until it arrives.
  ASSERT_TRUE(Entry()) << "gliding";
  EXPECT_FALSE(Obj("Piece2")->ActiveSelf());
  // Caught in mid-glide: the entry must be at least 0.2 away from both the slot above and home
  // below. Another 0.3 s is enough to finish.
  Seconds(0.25f);
  const Vector3 mid = Entry()->GetTransform()->Position();
  EXPECT_LT(mid.y, Pos("Board/Slot3").y - 0.2f);
  EXPECT_GT(mid.y, home.y + 0.2f);
  Seconds(0.3f);
  EXPECT_FALSE(Entry());
  EXPECT_TRUE(Obj("Piece2")->ActiveSelf());
  EXPECT_NEAR(Pos("Piece2").x, home.x, 1e-4f);
  EXPECT_NEAR(Pos("Piece2").y, home.y, 1e-4f);
  EXPECT_EQ(Renderer("Piece2")->sortingOrder(), order);
  // Slot 4 was never touched in this test and serves as the reference for an empty slot.
  EXPECT_EQ(Renderer("Board/Slot3")->color().a, Renderer("Board/Slot4")->color().a) << "the slot is unchanged";
  EXPECT_TRUE(Obj("Board/Slot3")->GetComponent<Game::Level24Drop>());

  // On no slot it reappears where it was let go, above the one returned before.
  const Vector3 spot{-1.8f, -1.4f, 0};
  Drag("Piece2", spot);
  Step();
  EXPECT_FALSE(Entry());
  EXPECT_TRUE(Obj("Piece2")->ActiveSelf());
  EXPECT_NEAR(Pos("Piece2").x, spot.x, 0.02f);
  EXPECT_NEAR(Pos("Piece2").y, spot.y, 0.02f);
  EXPECT_EQ(Renderer("Piece2")->sortingOrder(), order + 1);
  // Neither the refused drop nor the one on no slot may count as placed.
  EXPECT_EQ(Placed(), 0);
}

TEST_F(Level24, TheFourthPlacedPieceSolvesThePuzzle) {
  // The slots are filled out of numerical order, so the solution can't depend on the sequence.
  const std::vector<std::pair<const char*, const char*>> moves{
      {"Piece3", "Board/Slot3"}, {"Piece1", "Board/Slot1"}, {"Piece4", "Board/Slot4"}, {"Piece2", "Board/Slot2"}};
  for (std::size_t i = 0; i < moves.size(); ++i) {
    SCOPED_TRACE(moves[i].first);
    // Checked before each drag, so with three pieces placed the puzzle is still shown to be open.
    EXPECT_EQ(StateOf("Board", "Puzzle"), "Play");
    Drag(moves[i].first, Pos(moves[i].second));
    Step();
    EXPECT_EQ(Placed(), int(i) + 1);
  }
  EXPECT_EQ(StateOf("Board", "Puzzle"), "Solved");
}

// ---- Level 25 ----------------------------------------------------------------------------------

class Level25 : public LevelBehaviours {
protected:
  void SetUp() override {
    LevelBehaviours::SetUp();
    Load("BehaviourLevel25");
    // Fetched after Load, because the component belongs to the scene; the pointer is valid only
    // while that scene stands.
    pao = Obj("Swing")->GetComponent<Game::Level25Pao>();
  }
  // Euler angles read as 0 to 360, so a swing to the far side shows as 332 and not as -28.
  static float Angle() { return Obj("Swing")->GetTransform()->EulerAngles().z; }
  // Taps the pole; the shot starts in the frame of the release.
  void Shoot() {
    P().TouchDown(0, ScreenOf("Swing/Pole"));
    Step();
    P().TouchUp(0);
    Step();
  }
  // Steps until the swing stops (at rest or over); the states it went through, in order.
  std::vector<int> Swing(int frames = 120) {
    // Starts with the state right after the shot and adds a state only when it changes. States 0
    // and 4 end the loop, so a shot that didn't start gives {0} at once, and a swing that never
    // stops is cut off after 120 frames.
    std::vector<int> states{pao->m_State};
    for (int i = 0; i < frames && pao->m_State != 0 && pao->m_State != 4; ++i) {
      Step();
      if (pao->m_State != states.back()) states.push_back(pao->m_State);
    }
    return states;
  }
  Game::Level25Pao* pao = nullptr;
};

TEST_F(Level25, AGentleShotStopsJustShortOfTheBandAndCanBeRepeated) {
  // The second round starts where the first one stopped, and both must end at the same 28 degrees
  // and leave the machine in "Ready".
  for (int shot = 1; shot <= 2; ++shot) {
    SCOPED_TRACE(shot);
    Shoot();
    EXPECT_EQ(Swing(), (std::vector<int>{1, 2, 0}));
    EXPECT_NEAR(Angle(), 28, 1e-3f) << "just short of 30";
    EXPECT_EQ(StateOf("Swing", "Swing"), "Ready");
  }
}

TEST_F(Level25, AShotThatTurnsBackPastTheBandEndsThePlayOnce) {
  pao->Speed = 4;  // ten frames of 4 degrees reach below 330
  Shoot();
  EXPECT_EQ(Swing(), (std::vector<int>{1, 3, 4}));
  // The next step of 4 degrees from 332 would give 328, below 330, so the play ends there with the
  // last angle kept.
  EXPECT_NEAR(Angle(), 332, 1e-3f) << "the frame that reached the band did not move it";
  EXPECT_EQ(StateOf("Swing", "Swing"), "Over");

  // Over for good: another shot does nothing.
  M("Swing", "Swing")->SetState("Ready");
  // The machine has been put back in "Ready" by hand, so a second end of play would be visible as
  // a move away from it.
  Shoot();
  Step(20);
  EXPECT_EQ(pao->m_State, 4);
  EXPECT_NEAR(Angle(), 332, 1e-3f);
  EXPECT_EQ(StateOf("Swing", "Swing"), "Ready") << "no second GameOver";
}

// ---- Level 28 ----------------------------------------------------------------------------------

TEST_F(LevelBehaviours, EveryDragFrameOnThePebbleReachesItsMachineAfterTheStateToo) {
  Load("BehaviourLevel28");
  EXPECT_EQ(StateOf("Pebble", "Lu"), "Wait");
  Press(ScreenOf("Pebble"));
  // The touch down alone sends nothing; the single move inside Press accounts for the 1.
  const int first = IntOf("Pebble", "Lu", "n");
  EXPECT_EQ(first, 1) << "the move that began the drag";
  EXPECT_EQ(StateOf("Pebble", "Lu"), "Shine") << "the listening state was left";
  // 100 px in five frames are five moves of 20 px, which brings the count from 1 to 6 although the
  // machine has already left "Wait".
  MoveTo({finger_.x + 100, finger_.y}, 5);
  EXPECT_EQ(IntOf("Pebble", "Lu", "n"), first + 5) << "once per frame the finger moved";
  Step(10);  // a still finger sends nothing
  EXPECT_EQ(IntOf("Pebble", "Lu", "n"), first + 5);
  // Lifting is not a drag frame, so the count must not rise with the release either.
  Lift();
  EXPECT_EQ(IntOf("Pebble", "Lu", "n"), first + 5);
}

}  // namespace
