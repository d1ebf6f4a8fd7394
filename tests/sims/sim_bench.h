#pragma once
// A sim made in its scene as the menu makes it, driven by a trainee's scripted hands: the scene
// loaded, the sim's template made under its root, and what the step tests ask of its steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "core/audio_manager.h"
#include "core/in_sim_menu.h"
#include "core/step_manager.h"
#include "engine/content/scene_loader.h"
#include "engine/render/renderer.h"
#include "engine/render/shape.h"
#include "engine/scene/node.h"
#include "engine/scripted_hands.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/snap_zone.h"
#include "engine/xr/desktop_input.h"
#include "session/platform.h"
#include "walkthrough/trainee.h"

namespace mw::test {

// The main menu's choice, as the session passes it to the sim: a reactor module finds the vessel
// as the modules before it left it, and not the trays of those after it.
struct ChosenModule : MenuLink {
  int32_t index;
  explicit ChosenModule(int32_t i) : index(i) {}
  int32_t ChosenModuleIndex() const override { return index; }
  std::string RoomCodeOfSession() const override { return {}; }
  void BackToMainMenu() override {}
};

// The distance between two points on the floor, heights aside.
inline float Flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
// The distance on the floor from `at` to the nearest point across a board `width` wide, standing
// where `board` stands and turned as it is.
inline float FlatFromBoard(const Node& board, float width, const Vec3& at) {
  const Mat4& m = board.localToWorld();
  const Vec3 l = Vec3(m * Vec4(-width * 0.5f, 0, 0, 1)), r = Vec3(m * Vec4(width * 0.5f, 0, 0, 1));
  const Vec2 from(l.x, l.z), to(r.x, r.z), p(at.x, at.z);
  const float along = glm::clamp(glm::dot(p - from, to - from) / glm::dot(to - from, to - from), 0.0f, 1.0f);
  return glm::length(p - glm::mix(from, to, along));
}

// The box round what a node and everything below it draws, in world space, whether it shows yet
// or not.
struct DrawnBox {
  Vec3 min{1e9f}, max{-1e9f};
  Vec3 mid() const { return (min + max) * 0.5f; }
  float mid(int axis) const { return (min[axis] + max[axis]) * 0.5f; }
};
inline void AddDrawn(Node& n, DrawnBox& b) {
  if (auto* shape = n.GetComponent<Shape>(); shape && n.GetComponent<Renderer>()) {
    const Mat4& m = n.localToWorld();
    for (const Vec3& p : shape->mesh()->positions) {
      const Vec3 q = Vec3(m * Vec4(p, 1));
      b.min = glm::min(b.min, q);
      b.max = glm::max(b.max, q);
    }
  }
  for (Node* c : n.children()) AddDrawn(*c, b);
}
inline DrawnBox Drawn(Node& n) {
  DrawnBox b;
  AddDrawn(n, b);
  return b;
}
// Whether the line of sight from `eye` to `to` passes through the box.
inline bool Crosses(const DrawnBox& box, const Vec3& eye, const Vec3& to) {
  float t0 = 0, t1 = 1;
  for (int a = 0; a < 3; ++a) {
    const float d = to[a] - eye[a];
    if (std::abs(d) < 1e-6f) {
      if (eye[a] < box.min[a] || eye[a] > box.max[a]) return false;
      continue;
    }
    float lo = (box.min[a] - eye[a]) / d, hi = (box.max[a] - eye[a]) / d;
    if (lo > hi) std::swap(lo, hi);
    t0 = std::max(t0, lo);
    t1 = std::min(t1, hi);
    if (t0 > t1) return false;
  }
  return true;
}
// Degrees across and up the view of `p`, from eyes at `eye` turned to `heading` and pitched down
// by the start pitch.
inline Vec2 InView(const Vec3& eye, float heading, const Vec3& p) {
  const Quat look = AngleAxis(heading, Vec3(0, 1, 0)) * AngleAxis(DesktopInput::kStartPitch, Vec3(1, 0, 0));
  const Vec3 v = glm::inverse(look) * (p - eye);
  return {glm::degrees(std::atan2(v.x, v.z)), glm::degrees(std::atan2(v.y, v.z))};
}
// Whether a place `v` degrees across and up the view (InView) is inside the frame of a window of
// 1280 by 720, two degrees clear of its edges.
inline bool InFrame(const Vec2& v) {
  const float halfHeight = DesktopInput::kFieldOfView * 0.5f - 2;
  const float halfWidth =
      glm::degrees(std::atan(1280.0f / 720.0f * std::tan(glm::radians(DesktopInput::kFieldOfView * 0.5f)))) - 2;
  return std::abs(v.x) < halfWidth && std::abs(v.y) < halfHeight;
}

struct SimBench : ScriptedHands {
  // The scene `scene` with the template `templates/<file>.yaml` made as `root`. With `first`
  // the list starts at that step (0 is the start step); `before` is run on the scene before the
  // sim is made.
  SimBench(std::string_view scene, std::string_view file, std::string_view root, int first = -1,
           const std::function<void(World&)>& before = {})
      : root_(root) {
    const SceneLoader loader(MW_SOURCE_DIR "/content");
    auto load = loader.Load(w, scene);
    for (auto& e : load->errors()) ADD_FAILURE() << e;
    if (before) before(w);
    EXPECT_TRUE(loader.MakeTemplate(w, "templates/" + std::string(file) + ".yaml", root_).valid());
    if (first >= 0) manager().initialStepindex = first;
    Frames(2);
  }
  ~SimBench() { EXPECT_EQ(w.log().scriptFailures(), 0); }
  SimBench(const SimBench&) = delete;
  SimBench& operator=(const SimBench&) = delete;

  // An object of the scene by its whole path.
  Node& Object(std::string_view path) { return walkthrough::Require(w, path); }
  // An object under the sim's root.
  Node& At(std::string_view path) { return Object(root_ + "/" + std::string(path)); }
  template <class Sim>
  Sim& SimAs() {
    return *At("Sim").GetComponent<Sim>();
  }
  StepManager& manager() { return *At("Sim").GetComponent<StepManager>(); }
  StepScriptBase* current() { return manager().current(); }
  int step() { return current() ? current()->stepindex : -1; }
  int internal() { return current() ? current()->internalStepHandler()->currentStep() : -1; }
  // A part to be put in place and its zone, by the name of the group that holds the two.
  Interactable& Part(std::string_view name) {
    return *At(partsUnder + std::string(name) + "/Part").GetComponent<Interactable>();
  }
  SnapZone& Zone(std::string_view name) {
    return *At(partsUnder + std::string(name) + "/Zone").GetComponent<SnapZone>();
  }
  // Until the part's zone shows and the part can be taken: its round is open.
  bool Offered(std::string_view name) {
    return Until([&] { return Zone(name).node().activeInHierarchy() && Part(name).isGrabbable; });
  }
  bool reminding() { return At("SimAudio").GetComponent<AudioManager>()->reminderPlaying; }
  // The sim shows its completion screen within `seconds` and, half a minute on, still rests in
  // its last step and internal step.
  void RestsOnTheCompletionScreen(PersistentMenuHandler& menu, int lastStep, int lastInternal, double seconds = 30) {
    ASSERT_TRUE(Until([&] { return menu.completionScreenActive(); }, seconds));
    Seconds(30);
    EXPECT_EQ(step(), lastStep) << "the last step stays entered";
    EXPECT_EQ(internal(), lastInternal);
  }
  // Runs in tenths of a second until `done` holds, for at most `seconds`.
  template <class Pred>
  bool Until(Pred done, double seconds = 180) {
    for (int i = 0; i < static_cast<int>(seconds * 10) && !done(); ++i) Seconds(0.1);
    return done();
  }

  std::string partsUnder;  // the group the parts' groups are in, as "Tray/"

 private:
  std::string root_;
};

}  // namespace mw::test
