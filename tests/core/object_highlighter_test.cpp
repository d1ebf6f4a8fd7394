/*
 * Checks how a highlighter changes the emission colour of the materials on its node and children,
 * and how it puts the colour back. The tests share a small scene of two valves, start or stop a
 * highlight, tick the world in 10 ms steps and read the colour from the renderers. They also
 * compare the shared materials with their first colour, since a glow must not spread to other
 * objects made of the same steel. The last tests drive the same highlighter through key input.
 */
#include "core/object_highlighter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "engine/xr/desktop_input.h"

namespace mw {
namespace {

const Color kDark{0.1f, 0.1f, 0.1f, 1}, kCyan{0, 1, 1, 1};

// Two valves sharing one steel material; the highlighter sits on the first.
struct Valves {
  World w;
  World::Scope scope{w};
  Material steel, rubber;
  Node* first;
  Node* second;
  Node* wheel;  // a child of the first valve, hidden at first
  ObjectHighlighter* hl = nullptr;
  Valves() {
    Log::SetDefaultEcho(false);
    steel.SetColor("_EmissionColor", kDark);
    rubber.SetColor("_EmissionColor", kDark);
    first = w.CreateNode("Valve1");
    second = w.CreateNode("Valve2");
    auto* r1 = first->AddComponent<Renderer>();
    r1->SetMaterials({&steel, &rubber});  // two slots: only the first glows
    second->AddComponent<Renderer>()->SetMaterial(&steel);
    wheel = w.CreateNode("Wheel", first);
    wheel->SetActive(false);
    wheel->AddComponent<Renderer>()->SetMaterial(&steel);
    // Added last, because the highlighter takes its materials when it is made. The renderer must
    // be there by then, and the wheel must be hidden already, which leaves one material in the
    // list rather than two.
    hl = first->AddComponent<ObjectHighlighter>();
  }
  Color Glow(Node* n) { return n->GetComponent<Renderer>()->materialAt(0)->GetColor("_EmissionColor"); }
  // Ticks in steps of 10 ms: 0.5 gives 50 ticks and 0.01 gives one. Rounding matters because a
  // product such as 0.29 * 100 falls just below 29 and would lose a tick if it were cut off.
  void Run(double s) {
    for (int i = 0; i < std::lround(s * 100); ++i) w.Tick(0.01);
  }
};

// Compares red, green and blue but not alpha. The tolerance is for colours read during a tween;
// after a stop the tests ask for exact equality, because the recorded colour is put back.
void ExpectNear(const Color& a, const Color& b, float tol = 0.02f) {
  EXPECT_NEAR(a.r, b.r, tol);
  EXPECT_NEAR(a.g, b.g, tol);
  EXPECT_NEAR(a.b, b.b, tol);
}

TEST(ObjectHighlighter, PulsesItsOwnObjectOnlyUpAndDown) {
  Valves v;
  ASSERT_EQ(v.hl->highlightedMaterials().size(), 1u);
  v.hl->StartPulse(-1, 1);
  // One leg of this pulse lasts a second, so the glow is cyan after 1 s, dark after 2 s and cyan
  // again after 3 s.
  v.Run(1.0);
  ExpectNear(v.Glow(v.first), kCyan);
  v.Run(1.0);
  ExpectNear(v.Glow(v.first), kDark);
  v.Run(1.0);
  ExpectNear(v.Glow(v.first), kCyan);
  EXPECT_EQ(v.second->GetComponent<Renderer>()->sharedMaterial()->GetColor("_EmissionColor"), kDark);
  EXPECT_EQ(v.steel.GetColor("_EmissionColor"), kDark);  // the shared material is untouched
  EXPECT_EQ(v.first->GetComponent<Renderer>()->sharedMaterials()[1], &v.rubber);
  v.hl->StopPulse();
  EXPECT_EQ(v.Glow(v.first), kDark);
  // Ticks on after the stop, so that a tween left running would show by changing the colour.
  v.Run(0.5);
  EXPECT_EQ(v.Glow(v.first), kDark);
}

TEST(ObjectHighlighter, ASecondStartReplacesThePulseFromTheRecordedColour) {
  Valves v;
  v.hl->StartPulse(-1, 1);
  v.Run(0.5);
  // Half a second in, the glow lies between the two colours. Taking that shade as the new dark end
  // would leave the object brighter with every restart, so the pulse must begin from kDark.
  v.hl->StartPulse(-1, 1);
  EXPECT_EQ(v.Glow(v.first), kDark);  // jumps back at once
  v.Run(1.0);
  ExpectNear(v.Glow(v.first), kCyan);
  // A leftover first tween would write to the same colour as the second, which the glow alone
  // might not reveal.
  EXPECT_EQ(v.w.Get<Tweens>().activeCount(), 1);
}

TEST(ObjectHighlighter, StaticHighlightAndStopWithoutPulse) {
  Valves v;
  v.hl->StartStaticHighlight();
  v.Run(0.5);
  ExpectNear(v.Glow(v.first), kCyan);
  v.hl->StopPulse();  // no pulse: still ends the static highlight
  EXPECT_EQ(v.Glow(v.first), kDark);
  v.hl->StartStaticHighlight();
  v.Run(0.1);
  v.hl->StopStaticHighlight();  // mid-tween: completes it, then restores
  v.Run(0.5);
  EXPECT_EQ(v.Glow(v.first), kDark);
}

// A highlighter on a part inside a highlighted group: both drive the renderer's own instance,
// taken when each is made, so the group still glows on what is drawn after the part's stops.
TEST(ObjectHighlighter, NestedHighlightersShareTheInstanceThatIsDrawn) {
  Valves v;
  Node* group = v.w.CreateNode("Group");
  Node* part = v.w.CreateNode("Part", group);
  Renderer* r = part->AddComponent<Renderer>();
  r->SetMaterial(&v.steel);
  auto* outer = group->AddComponent<ObjectHighlighter>();
  auto* inner = part->AddComponent<ObjectHighlighter>();
  EXPECT_NE(r->sharedMaterial(), &v.steel) << "its own instance from the start";
  ASSERT_EQ(outer->highlightedMaterials().size(), 1u);
  ASSERT_EQ(inner->highlightedMaterials().size(), 1u);
  EXPECT_EQ(outer->highlightedMaterials()[0].tryGet(), r->sharedMaterial());
  EXPECT_EQ(inner->highlightedMaterials()[0].tryGet(), r->sharedMaterial());
  auto drawn = [&] { return r->sharedMaterial()->GetColor("_EmissionColor"); };
  inner->StartPulse(-1, 1);
  outer->StartPulse(-1, 1);
  // Puts kDark on the material that both highlighters write to. The outer pulse still runs and
  // overwrites it on later ticks, so a second after the start the part is cyan again.
  inner->StopPulse();
  v.Run(1.0);
  ExpectNear(drawn(), kCyan);
  outer->StopPulse();
  EXPECT_EQ(drawn(), kDark);
  EXPECT_EQ(v.steel.GetColor("_EmissionColor"), kDark) << "the shared material is untouched";
}

TEST(ObjectHighlighter, ChildrenShownAfterInitGlowOnlyAfterTheNextInit) {
  Valves v;
  v.wheel->SetActive(true);
  v.hl->StartPulse(-1, 1);
  v.Run(1.0);
  ExpectNear(v.Glow(v.wheel), kDark);
  // Collects the materials again. The wheel is active now, so its slot joins the valve's first
  // slot and the count goes from 1 to 2.
  v.hl->Init();
  ASSERT_EQ(v.hl->highlightedMaterials().size(), 2u);
  v.hl->StartPulse(-1, 1);
  v.Run(1.0);
  ExpectNear(v.Glow(v.wheel), kCyan);
}

}  // namespace
}  // namespace mw

#include "engine/xr/scripted_input.h"

namespace mw {
namespace {

TEST(ObjectHighlighter, KeyboardTestAid) {
  Valves v;
  auto* keys = v.w.Get<XrInput>().SetSource(std::make_unique<ScriptedInput>());
  // Holds the key for one tick and releases it for one, so that every press is seen as a new one
  // and no key is still down when the next is pressed.
  auto press = [&](Key k) {
    keys->SetKey(k, true);
    v.Run(0.01);
    keys->SetKey(k, false);
    v.Run(0.01);
  };
  press(Key::S);
  EXPECT_TRUE(v.hl->pulsing());
  EXPECT_TRUE(v.w.log().Contains("Start"));
  press(Key::A);
  EXPECT_FALSE(v.hl->pulsing());
  EXPECT_TRUE(v.w.log().Contains("sTOP"));
  press(Key::W);
  v.Run(0.5);
  ExpectNear(v.Glow(v.first), kCyan);
  press(Key::Q);
  EXPECT_EQ(v.Glow(v.first), kDark);
}

// In the desktop window W A S D walk: walking forward lights nothing and strafing left stops no
// pulse.
TEST(ObjectHighlighter, TheKeyboardAidIsDeafToTheDesktopsWalkingKeys) {
  Valves v;
  auto* desk = v.w.Get<XrInput>().SetSource(std::make_unique<DesktopInput>());
  auto hold = [&](Key k, double seconds) {
    desk->Handle({.kind = DesktopEvent::Kind::KeyDown, .key = k});
    v.Run(seconds);
    desk->Handle({.kind = DesktopEvent::Kind::KeyUp, .key = k});
    v.Run(0.01);
  };
  v.hl->StartPulse(-1, 1);
  hold(Key::W, 0.5);
  hold(Key::A, 0.2);
  hold(Key::S, 0.2);
  EXPECT_TRUE(v.hl->pulsing());
  EXPECT_FALSE(v.w.log().Contains("sTOP"));
  EXPECT_FALSE(v.w.log().Contains("Start"));
  // Proves that the keys did reach the input and moved the head. Without this the test would also
  // pass if the key events were simply lost.
  EXPECT_GT(glm::length(v.w.Get<XrInput>().head().position - Vec3(0, DesktopInput::kStandingHeight, 0)), 0.5f);
  v.hl->StopPulse();
  // With the scripted source W turns the static highlight on, so the pulse is stopped first to let
  // such a glow show.
  hold(Key::W, 0.5);
  EXPECT_EQ(v.Glow(v.first), kDark);
}

}  // namespace
}  // namespace mw
