// The desktop source, fed with window-system events through the same translation the window
// uses, on SDL's dummy video driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/physics/physics.h"
#include "engine/xr/window.h"

namespace mw {
namespace {

constexpr double kDt = 1.0 / 60;

class XrDesktopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
  void SetUp() override {
    Log::SetDefaultEcho(false);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  World world;
  XrInput& in = world.Get<XrInput>();
  DesktopInput* desk = in.SetSource(std::make_unique<DesktopInput>(800, 600));
  bool closeAsked = false;

  void Frame() {
    closeAsked |= Window::PumpEvents([&](const DesktopEvent& e) { desk->Handle(e); });
    world.Tick(kDt);
  }
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static void KeyEvent(SDL_Keycode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = k;
    Push(e);
  }
  static void Tap(SDL_Keycode k) {
    KeyEvent(k, true);
    KeyEvent(k, false);
  }
  static void Move(int x, int y, int dx = 0, int dy = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    Push(e);
  }
  static void Mouse(uint8_t button, bool down, int x = 400, int y = 300) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  static void Wheel(int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    e.wheel.preciseY = static_cast<float>(notches);
    Push(e);
  }
  static void Text(const char* t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, t, sizeof e.text.text);
    Push(e);
  }
  // A static box straight ahead of the eyes whose near face is `distance` away.
  Node* BoxAhead(float distance, const char* name = "Box") {
    Node* n = world.CreateNode(name);
    n->SetPosition({0, DesktopInput::kStandingHeight, distance + 0.05f});
    n->AddComponent<CollisionBox>()->size = Vec3(0.1f);
    return n;
  }
  // How far along the cursor ray the hand reaches (its aim; the hand itself may wait beside it).
  float HandDistance(Hand h = Hand::Right) { return glm::distance(in.hand(h).aim.position, in.head().position); }
};

TEST_F(XrDesktopTest, WalksWithWasdAndLooksWithTheRightButton) {
  KeyEvent(SDLK_w, true);
  for (int i = 0; i < 30; ++i) Frame();
  KeyEvent(SDLK_w, false);
  Frame();
  EXPECT_NEAR(in.head().position.z, DesktopInput::kWalkSpeed * 30 * kDt, 0.03);
  EXPECT_FLOAT_EQ(in.head().position.y, DesktopInput::kStandingHeight);

  // Motion without the right button only moves the cursor.
  Move(500, 300, 100, 0);
  Frame();
  EXPECT_NEAR(glm::distance(in.head().forward(), Vec3(0, 0, 1)), 0, 1e-5);

  // Dragging right by 90 degrees' worth turns to +X; walking then goes that way.
  Mouse(SDL_BUTTON_RIGHT, true);
  Move(400, 300, static_cast<int>(90 / DesktopInput::kLookSpeed), 0);
  Mouse(SDL_BUTTON_RIGHT, false);
  Frame();
  EXPECT_NEAR(glm::distance(in.head().forward(), Vec3(1, 0, 0)), 0, 1e-4);
  const Vec3 before = in.head().position;
  KeyEvent(SDLK_d, true);  // strafe right, now toward -Z
  for (int i = 0; i < 10; ++i) Frame();
  KeyEvent(SDLK_d, false);
  EXPECT_LT(in.head().position.z, before.z - 0.1f);
  EXPECT_NEAR(in.head().position.x, before.x, 1e-4);
  EXPECT_FALSE(in.hand(Hand::Left).grip.held);  // no mouse button reached a hand
}

TEST_F(XrDesktopTest, TheHandReachesToWhatIsUnderTheCursorWithinArmsLength) {
  world.Get<PhysicsWorld>();
  Node* box = BoxAhead(0.45f);
  Frame();
  EXPECT_NEAR(HandDistance(), 0.45f, 0.01f);
  EXPECT_TRUE(in.hand(Hand::Right).pose.tracked);
  // The hand aims along the ray, its fingers a little below it.
  EXPECT_GT(glm::dot(in.hand(Hand::Right).aim.forward(), Vec3(0, 0, 1)), 0.99f);
  EXPECT_LT(in.hand(Hand::Right).pose.forward().y, -0.3f);

  // Beyond arm's length the hand stops at full reach; the wheel pulls it in and pushes it out
  // no further than that.
  box->SetPosition({0, DesktopInput::kStandingHeight, 2});
  Frame();
  EXPECT_NEAR(HandDistance(), DesktopInput::kReach, 1e-3);
  Wheel(-4);
  Frame();
  EXPECT_NEAR(HandDistance(), DesktopInput::kReach - 4 * DesktopInput::kWheelStep, 1e-3);
  Wheel(-100);
  Frame();
  EXPECT_NEAR(HandDistance(), DesktopInput::kMinReach, 1e-3);
  Wheel(100);
  Frame();
  EXPECT_NEAR(HandDistance(), DesktopInput::kReach, 1e-3);

  // The cursor off to the side of the screen sends the hand off to that side.
  Move(0, 300);
  Frame();
  EXPECT_LT(in.hand(Hand::Right).pose.position.x, -0.3f);
  // The other hand waits at the side, below the head.
  EXPECT_LT(in.hand(Hand::Left).pose.position.x, 0);
  EXPECT_LT(in.hand(Hand::Left).pose.position.y, in.head().position.y - 0.3f);
}

TEST_F(XrDesktopTest, LeftButtonGripsAndTheHeldPartDoesNotStopTheHand) {
  world.Get<PhysicsWorld>();
  Node* part = BoxAhead(0.3f, "Part");
  part->AddComponent<Body>()->SetKinematic(true);
  BoxAhead(0.6f, "Wall");
  Frame();
  ASSERT_NEAR(HandDistance(), 0.3f, 0.01f);

  Mouse(SDL_BUTTON_LEFT, true);
  Frame();
  const HandState& h = in.hand(Hand::Right);
  EXPECT_TRUE(h.grip.pressed && h.trigger.pressed);
  EXPECT_EQ(h.gripValue, 1);
  // The part follows the hand, as a grab would make it: the hand goes on to the wall.
  in.SetHeld(Hand::Right, part);
  for (int i = 0; i < 5; ++i) {
    part->SetPosition(in.hand(Hand::Right).pose.position + Vec3(0, 0, 0.05f));
    Frame();
  }
  EXPECT_NEAR(HandDistance(), 0.6f, 0.01f);

  // Released, the hand opens where it is; let go, the part stops the ray again.
  Mouse(SDL_BUTTON_LEFT, false);
  Frame();
  EXPECT_TRUE(in.hand(Hand::Right).grip.released);
  EXPECT_NEAR(HandDistance(), 0.6f, 0.01f);
  in.SetHeld(Hand::Right, nullptr);
  Frame();
  EXPECT_LT(HandDistance(), 0.6f);

  // A click shorter than a frame still grips for one frame.
  Mouse(SDL_BUTTON_LEFT, true);
  Mouse(SDL_BUTTON_LEFT, false);
  Frame();
  EXPECT_TRUE(in.hand(Hand::Right).trigger.pressed);
  Frame();
  EXPECT_TRUE(in.hand(Hand::Right).trigger.released);
}

// The window pixel under which a world point appears, for the head at rest.
Vec2 PixelOf(const DesktopInput& d, const Vec3& eye, const Vec3& p) {
  const Vec3 v = p - eye;
  const float t = d.tanHalfHeight();
  return {((v.x / v.z) / (t * d.aspect()) + 1) * 0.5f * static_cast<float>(d.width()) - 0.5f,
          (1 - (v.y / v.z) / t) * 0.5f * static_cast<float>(d.height()) - 0.5f};
}

TEST_F(XrDesktopTest, APartIsPickedUpAndSetInItsZoneByPointingAndOneDrag) {
  world.Get<PhysicsWorld>();
  Node* table = world.CreateNode("Table");
  table->SetPosition({0, 1.25f, 0.45f});
  table->AddComponent<CollisionBox>()->size = {1, 0.1f, 0.4f};  // top at 1.3 m
  Node* part = world.CreateNode("Part");
  part->SetPosition({-0.12f, 1.33f, 0.45f});
  part->AddComponent<CollisionBox>()->size = Vec3(0.06f);
  part->AddComponent<Body>()->SetKinematic(true);
  Node* zone = world.CreateNode("Zone");
  zone->SetPosition({0.15f, 1.33f, 0.45f});
  zone->AddComponent<CollisionBox>()->size = Vec3(0.12f);
  zone->GetComponent<CollisionBox>()->SetTrigger(true);
  // The rig's own hand, solid: the hand never reaches for itself.
  Node* rig = world.CreateNode("Rig");
  world.CreateNode("Head", rig)->AddComponent<TrackedPose>()->source = PoseSource::Head;
  Node* hand = world.CreateNode("RightHand", rig);
  hand->AddComponent<TrackedPose>()->source = PoseSource::RightHand;
  hand->AddComponent<CollisionSphere>()->radius = 0.04f;
  Frame();
  const Vec3 eye = in.head().position;

  auto pointAt = [&](const Vec3& p) {
    const Vec2 px = PixelOf(*desk, eye, p);
    Move(static_cast<int>(px.x), static_cast<int>(px.y));
  };
  pointAt(part->position());
  Frame();
  Frame();
  // Within arm's length the hand is on the part.
  ASSERT_LT(glm::distance(in.hand(Hand::Right).pose.position, part->position()), 0.05f);

  // Held, the part keeps its place relative to the hand, as a grab makes it.
  Mouse(SDL_BUTTON_LEFT, true, desk->width() / 2, desk->height() / 2);
  pointAt(part->position());
  Frame();
  ASSERT_TRUE(in.hand(Hand::Right).grip.pressed);
  in.SetHeld(Hand::Right, part);  // as the hand's interactor says when it takes hold
  const Vec3 offset = part->position() - in.hand(Hand::Right).pose.position;
  for (int i = 1; i <= 10; ++i) {
    pointAt(glm::mix(Vec3(-0.12f, 1.33f, 0.45f), zone->position(), i / 10.0f));
    Frame();
    part->SetPosition(in.hand(Hand::Right).pose.position + offset);
  }
  Mouse(SDL_BUTTON_LEFT, false);
  Frame();
  const Vec3 d = glm::abs(part->position() - zone->position());
  EXPECT_LT(std::max({d.x, d.y, d.z}), 0.06f) << "part ends " << d.x << ", " << d.y << ", " << d.z << " off its zone";
}

TEST_F(XrDesktopTest, TabChangesHandsAndKeysReachTheirControls) {
  Mouse(SDL_BUTTON_LEFT, true);
  Frame();
  ASSERT_TRUE(in.hand(Hand::Right).grip.held);
  Tap(SDLK_TAB);
  Frame();
  EXPECT_EQ(desk->activeHand(), Hand::Left);
  EXPECT_TRUE(in.hand(Hand::Right).grip.released);
  EXPECT_TRUE(in.hand(Hand::Left).grip.pressed);
  EXPECT_NEAR(HandDistance(Hand::Left), DesktopInput::kReach, 1e-3);
  Mouse(SDL_BUTTON_LEFT, false);

  // Keys held between two frames count once, even when already up again.
  Tap(SDLK_e);
  KeyEvent(SDLK_UP, true);
  Tap(SDLK_1);
  Frame();
  EXPECT_TRUE(in.hand(Hand::Left).primary.pressed);
  EXPECT_EQ(in.hand(Hand::Left).stick, Vec2(0, 1));
  EXPECT_TRUE(in.key(Key::Num1).pressed);
  EXPECT_FALSE(in.hand(Hand::Right).primary.held);
  Frame();
  EXPECT_TRUE(in.key(Key::Num1).released);
  EXPECT_EQ(in.hand(Hand::Left).stick, Vec2(0, 1));

  KeyEvent(SDLK_LCTRL, true);
  Frame();
  EXPECT_TRUE(in.button("Fire1").pressed);

  // Losing the window's focus lets go of everything.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(e);
  Frame();
  EXPECT_EQ(in.hand(Hand::Left).stick, Vec2(0));
  EXPECT_TRUE(in.button("Fire1").released);

  // Esc asks first: another key takes the question back, a second Esc quits.
  Tap(SDLK_ESCAPE);
  Frame();
  EXPECT_TRUE(desk->quitAsked());
  Tap(SDLK_1);
  Frame();
  EXPECT_FALSE(desk->quitAsked());
  Tap(SDLK_ESCAPE);
  Frame();
  EXPECT_FALSE(desk->quitConfirmed());
  Tap(SDLK_ESCAPE);
  Frame();
  EXPECT_TRUE(desk->quitConfirmed());
  EXPECT_FALSE(closeAsked);  // the window itself is not closing: the player ends its loop
}

TEST_F(XrDesktopTest, TheKeysThatStandInForControllersAreNotKeyPresses) {
  // Walking, crouching, changing hands and the stick do what they stand for and nothing else:
  // a scene's own keys (a test aid on W, A, S) do not fire while the body walks.
  for (SDL_Keycode k : {SDLK_w, SDLK_a, SDLK_s, SDLK_d, SDLK_c, SDLK_e, SDLK_r, SDLK_UP, SDLK_TAB, SDLK_F1})
    KeyEvent(k, true);
  KeyEvent(SDLK_q, true);
  Frame();
  for (Key k : {Key::W, Key::A, Key::S, Key::D, Key::C, Key::E, Key::R, Key::Up, Key::Tab, Key::F1})
    EXPECT_FALSE(in.key(k).held) << "key " << static_cast<int>(k);
  EXPECT_TRUE(in.key(Key::Q).pressed);  // other keys still reach the scene
  EXPECT_TRUE(desk->crouching());
}

TEST_F(XrDesktopTest, TheBodyStopsAtWhatIsSolidAndSlidesAlongIt) {
  world.Get<PhysicsWorld>();
  // A wall across the way 1 m ahead, a railing at hip height to the right, a low beam, a loose
  // crate and a trigger volume on the left: the beam is stepped over, the crate is pushed, not
  // walked around, and the volume is air.
  Node* wall = world.CreateNode("Wall");
  wall->SetPosition({0, 1, 1});
  wall->AddComponent<CollisionBox>()->size = {4, 2, 0.1f};
  Node* rail = world.CreateNode("Railing");
  rail->SetPosition({0.6f, 1.0f, 0});
  rail->AddComponent<CollisionBox>()->size = {0.05f, 0.05f, 4};
  Node* beam = world.CreateNode("Beam");  // knee high, as a tray's main beam over a scaffold deck
  beam->SetPosition({-0.3f, 0.3f, 0});
  beam->AddComponent<CollisionBox>()->size = {0.16f, 0.3f, 4};
  Node* crate = world.CreateNode("Crate");
  crate->SetPosition({-0.6f, 0.5f, 0.75f});
  crate->AddComponent<CollisionBox>()->size = Vec3(0.4f);
  crate->AddComponent<Body>()->SetKinematic(true);
  Node* zone = world.CreateNode("Zone");
  zone->SetPosition({-1.2f, 1, 0.75f});
  zone->AddComponent<CollisionBox>()->size = Vec3(0.5f);
  zone->GetComponent<CollisionBox>()->SetTrigger(true);

  auto walk = [&](SDL_Keycode k, int frames) {
    KeyEvent(k, true);
    for (int i = 0; i < frames; ++i) Frame();
    KeyEvent(k, false);
    Frame();
  };
  walk(SDLK_w, 120);  // two seconds toward the wall: stopped a body's radius before it
  EXPECT_NEAR(in.head().position.z, 0.95f - DesktopInput::kBodyRadius, 0.03f);
  walk(SDLK_d, 60);  // along the wall to the railing
  EXPECT_NEAR(in.head().position.x, 0.575f - DesktopInput::kBodyRadius, 0.03f);
  walk(SDLK_a, 70);  // back left, over the beam, through the crate and into the volume
  EXPECT_LT(in.head().position.x, -1.0f);
  // Forward and to the right at once, into the wall: the body slides along it.
  const float x = in.head().position.x;
  KeyEvent(SDLK_w, true);
  KeyEvent(SDLK_d, true);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_NEAR(in.head().position.z, 0.95f - DesktopInput::kBodyRadius, 0.03f);
  EXPECT_GT(in.head().position.x, x + 0.3f);
}

TEST_F(XrDesktopTest, CrouchedTheFloorIsInReach) {
  world.Get<PhysicsWorld>();
  Node* chock = world.CreateNode("Chock");  // a low block 0.6 m ahead
  chock->SetPosition({0, 0.15f, 0.6f});
  chock->AddComponent<CollisionBox>()->size = {0.3f, 0.3f, 0.2f};
  desk->SetLook(0, 60);  // looking down at it
  Frame();
  const auto onChock = [&] {
    const Vec3 p = in.hand(Hand::Right).aim.position;
    return std::abs(p.x) < 0.17f && p.y < 0.32f && p.z > 0.48f && p.z < 0.72f;
  };
  EXPECT_FALSE(onChock()) << "standing, the hand stops at " << in.hand(Hand::Right).aim.position.y;
  Tap(SDLK_c);
  Frame();
  EXPECT_FLOAT_EQ(in.head().position.y, DesktopInput::kCrouchingHeight);
  EXPECT_TRUE(onChock()) << "crouched, the hand stops at " << in.hand(Hand::Right).aim.position.y;
  Tap(SDLK_c);
  Frame();
  EXPECT_FLOAT_EQ(in.head().position.y, DesktopInput::kStandingHeight);
}

TEST_F(XrDesktopTest, AnEmptyHandStopsBeforeAPanelAndTheWheelScrollsIt) {
  world.Get<PhysicsWorld>();
  BoxAhead(0.9f, "Wall");
  float panelAt = 0.5f;
  in.SetPanelProbe([&](const Vec3&, const Vec3&, float max) -> std::optional<float> {
    if (panelAt > max) return std::nullopt;
    return panelAt;
  });
  // Not behind it, at the wall: before its face, and the hand itself waits below and beside the
  // cursor, as far aside in the view for a panel close by, so that it does not cover the button
  // the aim is on.
  for (float at : {0.5f, 0.25f}) {
    panelAt = at;
    Frame();
    EXPECT_NEAR(HandDistance(), at - DesktopInput::kPanelGap, 1e-3);
    const auto& right = in.hand(Hand::Right);
    const Vec3 toHand = glm::normalize(right.pose.position - in.head().position);
    const Vec3 toAim = glm::normalize(right.aim.position - in.head().position);
    EXPECT_GT(glm::degrees(std::acos(std::min(1.0f, glm::dot(toHand, toAim)))), 8) << "a panel " << at << " m off";
    EXPECT_LT(right.pose.position.y, right.aim.position.y);
  }
  panelAt = 0.5f;

  // Over the panel the wheel scrolls it, and the hand's reach stays.
  Wheel(-3);
  Frame();
  EXPECT_FLOAT_EQ(in.hand(Hand::Right).scroll, -3);
  EXPECT_FLOAT_EQ(desk->reach(), DesktopInput::kReach);
  Frame();
  EXPECT_FLOAT_EQ(in.hand(Hand::Right).scroll, 0);

  // A hand that holds something goes on to the wall; a panel out of reach leaves the hand at
  // what it reaches, and with no panel under the cursor the wheel moves the hand.
  in.SetHeld(Hand::Right, world.CreateNode("Part"));
  Frame();
  EXPECT_NEAR(HandDistance(), 0.9f, 0.01f);
  in.SetHeld(Hand::Right, nullptr);
  panelAt = 3;
  Frame();
  EXPECT_NEAR(HandDistance(), 0.9f, 0.01f);
  panelAt = 100;
  Wheel(-3);
  Frame();
  EXPECT_FLOAT_EQ(in.hand(Hand::Right).scroll, 0);
  EXPECT_NEAR(desk->reach(), DesktopInput::kReach - 3 * DesktopInput::kWheelStep, 1e-4);
}

TEST_F(XrDesktopTest, WhatTheCursorIsOnBeyondTheReachIsTold) {
  world.Get<PhysicsWorld>();
  Node* box = BoxAhead(2);
  box->AddComponent<Body>()->SetKinematic(true);  // a part waiting to be taken
  // Near enough to be meant and too far to reach, at arm's length or across a vessel; in reach;
  // far across the room.
  for (auto [at, told] : {std::pair{2.0f, true}, {4.2f, true}, {0.9f, false}, {8.0f, false}}) {
    box->SetPosition({0, DesktopInput::kStandingHeight, at + 0.05f});
    Frame();
    EXPECT_EQ(desk->outOfReach(), told) << "a box " << at << " m off";
  }
  // A wall out of reach is only looked at.
  Node* wall = BoxAhead(1.6f, "Wall");
  Frame();
  EXPECT_FALSE(desk->outOfReach());
  // An item taken as it stands, with no body (the boots on their bench), is told of as a part is,
  // by what lets hands take things.
  in.SetTakeableProbe([](const Collider& c) { return c.node().name() == "Boots"; });
  wall->SetActive(false);
  BoxAhead(1.6f, "Boots");
  Frame();
  EXPECT_TRUE(desk->outOfReach()) << "an item with no body, out of reach, is not told of";
}

TEST_F(XrDesktopTest, ANewSceneStartsTheBodyWhereItsRigStands) {
  KeyEvent(SDLK_w, true);
  Mouse(SDL_BUTTON_RIGHT, true);
  Move(400, 300, 200, 0);
  for (int i = 0; i < 30; ++i) Frame();
  KeyEvent(SDLK_w, false);
  Mouse(SDL_BUTTON_RIGHT, false);
  Tap(SDLK_c);
  Frame();
  ASSERT_GT(glm::length(in.head().position - Vec3(0, DesktopInput::kCrouchingHeight, 0)), 0.3f);
  world.UnloadScene();
  Frame();
  EXPECT_NEAR(glm::distance(in.head().position, Vec3(0, DesktopInput::kStandingHeight, 0)), 0, 1e-5);
  const Vec3 f = in.head().forward();
  EXPECT_NEAR(std::atan2(f.x, f.z), 0, 1e-5);  // facing the way the rig faces
  EXPECT_NEAR(glm::degrees(std::asin(-f.y)), DesktopInput::kStartPitch, 0.01f);
}

TEST_F(XrDesktopTest, ATeleportStandsTheBodyUpLookingAtTheWork) {
  // Crouched and looking down at a low part, turned a little.
  Mouse(SDL_BUTTON_RIGHT, true);
  Move(400, 300, static_cast<int>(20 / DesktopInput::kLookSpeed), static_cast<int>(60 / DesktopInput::kLookSpeed));
  Mouse(SDL_BUTTON_RIGHT, false);
  Tap(SDLK_c);
  Frame();
  auto pitch = [&] { return glm::degrees(std::asin(-in.head().forward().y)); };
  auto heading = [&] { return glm::degrees(std::atan2(in.head().forward().x, in.head().forward().z)); };
  ASSERT_GT(pitch(), 50);
  ASSERT_TRUE(desk->crouching());
  const float turned = heading();
  in.NoteTeleport();
  Frame();
  EXPECT_NEAR(pitch(), DesktopInput::kStartPitch, 0.01f);
  EXPECT_FALSE(desk->crouching());
  EXPECT_FLOAT_EQ(in.head().position.y, DesktopInput::kStandingHeight);
  EXPECT_NEAR(heading(), turned, 1e-3f) << "the teleport turns the rig, not the head in it";
  Frame();
  EXPECT_NEAR(pitch(), DesktopInput::kStartPitch, 0.01f) << "once";
}

TEST_F(XrDesktopTest, AFocusedFieldTakesTheKeyboard) {
  Tap(SDLK_F1);
  Frame();
  EXPECT_TRUE(desk->legendShown());
  EXPECT_NE(DesktopInput::Legend().find("Tab"), std::string_view::npos);

  in.SetTextFocus(true);
  KeyEvent(SDLK_w, true);
  Text("w");
  Tap(SDLK_TAB);
  Tap(SDLK_F1);
  Text("é1");
  for (int i = 0; i < 10; ++i) {
    Frame();
    if (i == 0) EXPECT_EQ(in.typedText(), "wé1");
  }
  KeyEvent(SDLK_w, false);
  Frame();
  EXPECT_EQ(in.typedText(), "");
  EXPECT_NEAR(in.head().position.z, 0, 1e-6);  // no walking while typing
  EXPECT_EQ(desk->activeHand(), Hand::Right);  // nor changing hands
  EXPECT_FALSE(desk->legendShown());           // F1 is not typed
  EXPECT_TRUE(in.key(Key::W).released);        // the keys themselves still read

  in.SetTextFocus(false);
  KeyEvent(SDLK_w, true);
  Frame();
  Frame();
  KeyEvent(SDLK_w, false);
  EXPECT_GT(in.head().position.z, 0);
}

}  // namespace
}  // namespace mw
