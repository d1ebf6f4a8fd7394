// The cement-plant sims' questions, answered as a trained person does: they read the question a
// panel shows and press the button whose caption is the answer they know (a clumsy one slips
// once on each, and presses the right one twice). A press that leaves the question up is tried
// again, a few times.
#include <map>
#include <set>
#include <string>

#include "engine/scene/node.h"
#include "engine/toolkit/interactor.h"
#include "engine/ui/canvas.h"
#include "engine/xr/input.h"
#include "walkthrough/seen.h"
#include "walkthrough/sight.h"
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

// Per run: whether a clumsy trainee still means to slip on each question, and the last press: which
// question, which caption, when, and how often in a row the same press left the same question up.
struct Memory {
  std::map<std::string, bool> slipOn;
  std::string lastQuestion, lastCaption;
  double lastPress = -100;
  int unheard = 0;
  ThingMemory<Node, double> triedAt;
};
Memory& Remembered(World& w) {
  static WorldLocal<Memory> memory;
  return memory.In(w);
}

// A press that leaves the same question up is tried again this often before the trainee gives
// up: the buttons do not answer.
constexpr int kTries = 5;

}  // namespace

bool AnswerQuestion(Body& body) {
  World& w = body.world();
  Memory& m = Remembered(w);
  RememberGlow(body);
  for (const ShownPanel& panel : ShownPanels(body)) {
    for (const std::string& line : panel.lines) {
      const std::string question = LastLine(line);
      auto known = Answers().find(question);
      if (known == Answers().end()) continue;
      // A person reads the panel before pressing, and does not press twice in a blink.
      if (question == m.lastQuestion && w.time() - m.lastPress < 1.5) return false;
      // A clumsy trainee gets most questions wrong once, with one of the wrong answers its
      // chance picks.
      const bool slip =
          body.style() == Style::Clumsy && m.slipOn.try_emplace(question, body.Chance(3) != 0).first->second;
      std::vector<const ShownButton*> wrong;
      for (const ShownButton& button : panel.buttons)
        if (button.caption.find(known->second) == std::string::npos) wrong.push_back(&button);
      const ShownButton* slipTo = slip && !wrong.empty() ? wrong[body.Chance(wrong.size())] : nullptr;
      for (const ShownButton& button : panel.buttons) {
        const bool right = button.caption.find(known->second) != std::string::npos;
        if (right == slip || (slip && &button != slipTo)) continue;
        if (slip) m.slipOn[question] = false;
        // The same right answer pressed again on the same question: the press went unheard.
        const bool again = right && question == m.lastQuestion && button.caption == m.lastCaption;
        m.unheard = again ? m.unheard + 1 : 0;
        if (m.unheard >= kTries) {
          body.GiveUp("pressed \"" + English(LastLine(button.caption)) + "\" on the question \"" + question + "\" " +
                      std::to_string(kTries + 1) + " times and the question stayed up");
          return false;
        }
        StandBefore(body, *panel.canvas);
        body.LookAt(panel.canvas->node().position());
        body.Note(std::string("answer ") + (slip ? "wrong" : "right") + (again ? " again" : ""));
        body.Shot(slip ? "answer-wrong" : "answer");
        if (!PressShown(body, *button.node)) return false;
        // A clumsy trainee presses the right answer twice.
        if (right && body.style() == Style::Clumsy && !again && body.Chance(2) == 0) {
          body.Step(3);
          body.Note("press again " + English(LastLine(button.caption)));
          PressShown(body, *button.node);
        }
        m.lastQuestion = question;
        m.lastCaption = button.caption;
        m.lastPress = w.time();
        body.Step(10);
        return true;
      }
    }
  }
  return false;
}

bool TouchGlowing(Body& body) {
  // Only a clumsy trainee reaches for a glowing thing instead of answering about it.
  if (body.style() != Style::Clumsy || !QuestionUp(body)) return false;
  Interactor* hand = body.RightHand();
  if (!hand || hand->grabbedObject()) return false;
  Sight& eyes = body.sight();
  Memory& m = Remembered(body.world());
  for (const Drawn& d : eyes.Glowing()) {
    if (d.translucent || OwnBody(body, *d.node) || m.triedAt.count(d.node)) continue;
    m.triedAt[d.node] = body.world().time();
    const Vec3 at = d.bounds().center();
    body.LookAt(at);
    if (!eyes.InView(*d.node)) continue;
    body.Shot("touch-" + d.node->name());
    body.Note("touch " + d.node->name());
    body.MoveHandTo(at);
    body.Step(20);
    body.MoveHandTo(at + Vec3(0, 0.45f, 0) + (body.world().Get<XrInput>().headWorld().position - at) * 0.3f);
    return true;
  }
  return false;
}

}  // namespace mw::walkthrough
