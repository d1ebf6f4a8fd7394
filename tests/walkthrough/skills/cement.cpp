// The cement-plant sims' skills: answering the question panels as a trained person does (they
// know the right answer to each question they are shown; a clumsy one slips once on each),
// putting on the PPE laid out in the PPE room, and touching what glows to be touched.
#include <map>
#include <set>
#include <string>

#include "core/object_highlighter.h"
#include "engine/physics/collider.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/xr/input.h"
#include "engine/xr/scripted_input.h"
#include "sims/cement/ppe_kit.h"
#include "walkthrough/skills.h"
#include "walkthrough/trainee.h"

namespace mw::walkthrough {

namespace {

// What a trained person answers, by the English line of the question shown: the text of the
// option they press ("Yes", "No", or part of an option's text).
const std::map<std::string, std::string>& Answers() {
  static const std::map<std::string, std::string> known = {
      // The conveyor maintenance checks.
      {"Is anyone near the conveyor?", "Yes"},
      {"Is there an obstacle near the conveyor?", "Yes"},
      {"What is the pull switch (VCS) for?", "Stopping the belt"},
      // The conveyor maintenance evaluation.
      {"Must the isolator carry your own lock before the work starts?", "Yes"},
      {"May work on the belt start on a spoken OK, without a work permit?", "No"},
      {"Should the tripped pull switch carry your own padlock too?", "Yes"},
      {"Is it safe to reach past the tail-end guard while the belt can move?", "No"},
      {"Should the walkway beside the belt be kept clear of materials?", "Yes"},
      // The conveyor walkway's stops.
      {"Is it safe to sleep beside a running conveyor?", "No"},
      {"Clinker has spilled on the walkway. What should you do?", "Keep clear and report it"},
      {"Is it all right to lean over or climb the railing?", "No"},
      {"The deck plate behind the railing is loose. Should you step on it?", "No"},
      {"The pull cord is sagging. Will it stop the belt in an emergency?", "No: report it"},
      // The energy isolation's question.
      {"Should you stand on the rubber mat when you switch at the panel?", "Yes"},
      // The packing plant's stops.
      {"May anyone open the packer's junction box?", "No"},
      {"Is it safe to open the suction fan's cleaning door while the fan runs?", "No"},
      {"The conveyor's pull cord hangs slack. Will it stop the belt in an emergency?", "No"},
      {"Bags have jammed on the belt. What do you do first?", "Switch off and lock the VCS"},
      // The packing plant's questionnaire board.
      {"Must the junction box stay shut, opened only by an electrician?", "Yes, always"},
      {"May the suction fan be cleaned while it runs?", "No, never"},
      {"Should the nozzle dust suction be checked before packing starts?", "Yes, always"},
      {"May the belt run with a slack pull cord?", "No, never"},
      {"May you reach into a jam before the VCS is off and padlocked?", "No, never"},
      // The conveyor walkway's evaluation.
      {"Should you cross a running belt only by the foot bridge?", "Yes"},
      {"Is it safe to clear spilled clinker by hand beside a running belt?", "No"},
      {"May the belt run with the tail-end guard removed?", "No"},
      {"In an emergency on the walkway, how do you stop the belt?", "Pull the pull cord"},
      {"Should a loose deck plate be reported as soon as you see it?", "Yes"},
      // The truck-loading checks.
      {"Are the truck's rear wheels chocked?", "Yes"},
      {"Is the truck's engine off?", "Yes"},
      {"Is the driver standing in a safe place for loading?", "No"},
      {"Should the tongue plate rest flat on both the platform and the truck bed?", "Yes"},
      {"Are all the loading machine's guards in place?", "Yes"},
      {"Is this station's emergency stop button in working order?", "Yes"},
      {"Is the second station's emergency stop within reach?", "Yes"},
      {"Is the pull cord taut and unbroken?", "Yes"},
      // The truck-loading evaluation.
      {"May loading start before the truck's wheels are chocked?", "No"},
      {"Should the truck key be kept in the key store while the truck is loaded?", "Yes"},
      {"Must the tongue plate rest flat on both the platform and the truck bed?", "Yes"},
      {"May a jammed bag be pulled off the belt while it runs?", "No"},
      {"Should the loader's guards be in place before it is started?", "Yes"},
  };
  return known;
}

// The line of a panel's text after its last line break (the English beneath the Hindi).
std::string LastLine(const std::string& text) {
  const size_t at = text.rfind('\n');
  return at == std::string::npos ? text : text.substr(at + 1);
}

// The option buttons shown on a panel, with their captions.
std::vector<std::pair<UiButton*, std::string>> Options(Canvas& panel) {
  std::vector<std::pair<UiButton*, std::string>> out;
  for (UiButton* b : panel.node().GetComponentsInChildren<UiButton>())
    if (UiText* caption = b->node().GetComponentInChildren<UiText>()) out.emplace_back(b, caption->text);
  return out;
}

// Per run: the questions a clumsy trainee has already slipped on, and the last press.
struct Memory {
  std::set<std::string> slipped;
  std::string lastQuestion;
  double lastPress = -100;
  std::map<const void*, double> triedAt;
};
Memory& Remembered(World& w) {
  static WorldLocal<Memory> memory;
  return memory.In(w);
}

// Turns the head, at a person's pace, to look at a point.
void LookAt(Body& body, const Vec3& world) {
  ScriptedInput& input = body.trainee().input();
  const Mat4 toTracking = glm::inverse(body.world().Get<XrInput>().trackingToWorld());
  Pose& head = input.state.head;
  const Vec3 to = Vec3(toTracking * Vec4(world, 1)) - head.position;
  if (glm::length(to) < 1e-3f) return;
  const Quat from = head.rotation, want = glm::quatLookAtLH(glm::normalize(to), Vec3(0, 1, 0));
  for (int i = 1; i <= 20; ++i) {
    head.rotation = glm::slerp(from, want, static_cast<float>(i) / 20);
    body.Step(1);
  }
}

}  // namespace

bool AnswerQuestion(Body& body) {
  World& w = body.world();
  Memory& m = Remembered(w);
  for (Canvas* panel : body.AllOf<Canvas>()) {
    for (UiText* label : panel->node().GetComponentsInChildren<UiText>()) {
      const std::string question = LastLine(label->text);
      auto known = Answers().find(question);
      if (known == Answers().end()) continue;
      // A person reads the panel before pressing, and does not press twice in a blink.
      if (question == m.lastQuestion && w.time() - m.lastPress < 1.5) return false;
      const bool slip = body.style() == Style::Clumsy && !m.slipped.count(question);
      for (auto& [button, caption] : Options(*panel)) {
        const bool right = caption.find(known->second) != std::string::npos;
        if (right == slip) continue;
        if (slip) m.slipped.insert(question);
        LookAt(body, panel->node().position());
        body.Shot(slip ? "answer-wrong" : "answer");
        if (!body.trainee().Press(button->node())) return false;
        m.lastQuestion = question;
        m.lastPress = w.time();
        body.Step(10);
        return true;
      }
    }
  }
  return false;
}

bool PutOnPPE(Body& body) {
  Interactor* hand = body.RightHand();
  if (!hand) return false;
  Memory& m = Remembered(body.world());
  if (Interactable* held = hand->grabbedObject()) {
    if (!held->node().GetComponent<PPEKitWearer>()) return false;
    body.Grip(0);  // letting go of it puts it on
    body.Step(10);
    return true;
  }
  for (PPEKitWearer* item : body.AllOf<PPEKitWearer>()) {
    // An item that would not come into the hand is left a moment before the next try.
    auto tried = m.triedAt.find(item);
    if (tried != m.triedAt.end() && body.world().time() - tried->second < 2) continue;
    m.triedAt[item] = body.world().time();
    body.Grip(0);
    const auto* box = item->node().GetComponent<CollisionBox>();
    body.MoveHandTo(box ? item->node().TransformPoint(box->center) : item->node().position());
    body.Grip(1);
    body.Step(8);
    if (hand->grabbedObject()) return true;
    body.Grip(0);
    body.Step(2);
  }
  return false;
}

bool TouchGlowing(Body& body) {
  // Only a clumsy trainee reaches for a glowing thing instead of answering about it.
  if (body.style() != Style::Clumsy) return false;
  Interactor* hand = body.RightHand();
  if (!hand || hand->grabbedObject()) return false;
  for (ObjectHighlighter* glow : body.AllOf<ObjectHighlighter>()) {
    auto* thing = glow->node().GetComponent<Interactable>();
    if (!glow->pulsing() || !thing || thing->isGrabbable || !thing->isTouchable) continue;
    Memory& m = Remembered(body.world());
    auto tried = m.triedAt.find(thing);
    if (tried != m.triedAt.end() && body.world().time() - tried->second < 3) continue;
    m.triedAt[thing] = body.world().time();
    body.Shot("touch-" + glow->node().name());
    body.MoveHandTo(glow->node().position() + Vec3(0, 0.02f, 0));
    body.Step(20);
    body.MoveHandTo(glow->node().position() + Vec3(0, 0.45f, -0.3f));
    return true;
  }
  return false;
}

}  // namespace mw::walkthrough
