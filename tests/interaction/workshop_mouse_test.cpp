// The workshop worked with the desktop's mouse: the cursor is put over what a trainee sees on
// the screen, and the button pressed and let go, as someone at the window does.
#include <gtest/gtest.h>

#include "engine/toolkit/snap_zone.h"
#include "engine/xr/desktop_input.h"
#include "interaction/base_interactable.h"
#include "interaction/interactable_detector.h"
#include "workshop_fixture.h"

namespace mw::test {
namespace {

struct MouseWorkshop : Workshop {
  DesktopInput* desk = w.Get<XrInput>().SetSource(std::make_unique<DesktopInput>(1280, 720));

  glm::ivec2 cursor{640, 360};
  MouseWorkshop() {
    desk->SetLook(0, DesktopInput::kStartPitch);  // as the window opens
    Frames(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) w.Tick(kFrame);
  }
  // The window pixel under which a point of the world is seen.
  Vec2 PixelOf(const Vec3& p) {
    const Pose head = w.Get<XrInput>().headWorld();
    const Vec3 v = glm::inverse(head.rotation) * (p - head.position);
    const float t = desk->tanHalfHeight();
    return {((v.x / v.z) / (t * desk->aspect()) + 1) * 0.5f * static_cast<float>(desk->width()) - 0.5f,
            (1 - (v.y / v.z) / t) * 0.5f * static_cast<float>(desk->height()) - 0.5f};
  }
  void PointAt(const Vec3& p) {
    const Vec2 px = PixelOf(p);
    cursor = {static_cast<int>(px.x), static_cast<int>(px.y)};
    desk->Handle({.kind = DesktopEvent::Kind::Motion, .x = cursor.x, .y = cursor.y});
    Frames(1);
  }
  void Button(bool down) {
    desk->Handle({.kind = down ? DesktopEvent::Kind::ButtonDown : DesktopEvent::Kind::ButtonUp,
                  .button = DesktopEvent::kLeft,
                  .x = cursor.x,
                  .y = cursor.y});
  }
  void Walk(Key k, int frames) {
    desk->Handle({.kind = DesktopEvent::Kind::KeyDown, .key = k});
    Frames(frames);
    desk->Handle({.kind = DesktopEvent::Kind::KeyUp, .key = k});
  }
  // Points at the part, presses, drags it over `to` in a second and lets go there.
  void Carry(Node& part, Node& to, Key walk = Key::Unknown, int walkFrames = 0) {
    PointAt(part.position());
    EXPECT_LT(glm::distance(hand(Hand::Right).node().position(), part.position()), 0.08f) << "the hand is not on it";
    Button(true);
    Frames(2);
    ASSERT_TRUE(hand(Hand::Right).isGrabbing()) << part.name() << " is not taken";
    const Vec3 from = part.position();
    if (walkFrames) Walk(walk, walkFrames);
    for (int i = 1; i <= 60; ++i) PointAt(glm::mix(from, to.position(), i / 60.0f));
    Button(false);
    Frames(30);
  }
};

TEST(WorkshopMouse, TheSpannerGoesIntoItsDrawerAStepAway) {
  MouseWorkshop ws;
  ws.Carry(ws.At("Bench/Spanner"), ws.At("Bench/ToolDrawer"), Key::W, 15);
  EXPECT_NE(ws.Get<InteractableDetector>("Bench/ToolDrawer").DetectedItem(), nullptr);
}

TEST(WorkshopMouse, ThePipeIsHungOnItsRackAtTheFirstTry) {
  MouseWorkshop ws;
  ws.Walk(Key::A, 40);  // along the bench to the pipe
  ws.Carry(ws.At("Bench/Pipe"), ws.At("Bench/PipeRack"));
  EXPECT_TRUE(ws.Get<SnapZone>("Bench/PipeRack").isSnapped());
  EXPECT_LT(glm::distance(ws.At("Bench/Pipe").position(), ws.At("Bench/PipeRack").position()), 0.01f);
}

}  // namespace
}  // namespace mw::test
