#pragma once
// What the walkthrough's trainee can do in a sim. A skill looks at the world as a person in it
// would (what is shown, what glows, what a panel says, what is in the hand) and does one thing
// through the body: walk, reach, grip, point, press. It never reads a step's or a sim's fields.
#include <algorithm>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/math.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"

namespace mw {

class Interactor;

namespace walkthrough {

class Trainee;

enum class Style { Careful, Hasty, Clumsy };

// The trainee's body on one device.
class Body {
 public:
  virtual ~Body() = default;
  virtual World& world() = 0;
  virtual Trainee& trainee() = 0;
  virtual Style style() const = 0;
  // Walks within reach of a world point and moves the right hand there at a person's pace.
  virtual void MoveHandTo(const Vec3& world) = 0;
  // Closes (1) or opens (0) the right hand.
  virtual void Grip(float amount) = 0;
  // Frames of this device while the others go on.
  virtual void Step(int frames) = 0;
  // Whether a voice or sound of the sim is playing.
  virtual bool Speaking() = 0;
  virtual Interactor* RightHand() = 0;
  // Records a picture of what the eyes see, when the run records them.
  virtual void Shot(const std::string& what) = 0;

  // Every component of type T under the world's roots, in the order a depth-first walk meets
  // them. Skills ask for a few dozen types each frame, and nothing changes between ticks: the
  // scene is indexed once a frame by each component's class, and a class is tested against T
  // once for the whole run.
  template <class T>
  std::vector<T*> AllOf(bool includeInactive = false) {
    const Index& index = Indexed();
    static std::unordered_map<const std::type_info*, bool> isT;
    std::vector<size_t> nodes;
    for (const auto& [cls, seen] : index.byClass) {
      auto [it, fresh] = isT.try_emplace(cls, false);
      if (fresh) it->second = dynamic_cast<T*>(seen.sample) != nullptr;
      if (it->second) nodes.insert(nodes.end(), seen.nodes.begin(), seen.nodes.end());
    }
    std::sort(nodes.begin(), nodes.end());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    std::vector<T*> all;
    for (size_t i : nodes) {
      const Node* n = index.nodes[i];
      if (!includeInactive && !n->activeInHierarchy()) continue;
      for (T* c : n->GetComponents<T>()) all.push_back(c);
    }
    return all;
  }

 private:
  struct Index {
    struct Seen {
      Component* sample = nullptr;  // one component of the class
      std::vector<size_t> nodes;    // the nodes that have one, by walk order
    };
    const World* world = nullptr;
    int64_t frame = -1;
    std::vector<const Node*> nodes;  // depth first, inactive ones too
    std::unordered_map<const std::type_info*, Seen> byClass;
  };
  const Index& Indexed() {
    if (index_.world == &world() && index_.frame == world().frame()) return index_;
    index_ = {&world(), world().frame(), {}, {}};
    std::vector<const Node*> open;
    for (auto r = world().roots().rbegin(); r != world().roots().rend(); ++r) open.push_back(*r);
    while (!open.empty()) {
      const Node* n = open.back();
      open.pop_back();
      const size_t i = index_.nodes.size();
      index_.nodes.push_back(n);
      for (const auto& c : n->components()) {
        const Component& component = *c;
        Index::Seen& seen = index_.byClass[&typeid(component)];
        if (!seen.sample) seen.sample = c.get();
        if (seen.nodes.empty() || seen.nodes.back() != i) seen.nodes.push_back(i);
      }
      for (auto ch = n->children().rbegin(); ch != n->children().rend(); ++ch) open.push_back(*ch);
    }
    return index_;
  }
  Index index_;
};

// One skill: true when it did something now.
using Skill = bool (*)(Body&);

struct NamedSkill {
  const char* name;
  Skill run;
};
// The skills in the order they are tried each time the trainee looks for something to do.
const std::vector<NamedSkill>& Skills();

// Skills (one file each under skills/).
bool LetGoOfVanished(Body& body);       // basket steps: the hand opens when what it held was put away
bool PlaceHeldPart(Body& body);         // a held part into its zone
bool TakePart(Body& body);              // a part waiting to be placed into the hand
bool TakeGlowingCloth(Body& body);      // the cloth that glows to be taken
bool WipeDirt(Body& body);              // the held cloth over the dirt shown to be wiped
bool TouchGlowingBar(Body& body);       // a bar that glows to be turned by touch
bool TurnGlowingHandle(Body& body);     // a glowing handle on a rotary drive, swung as far as it goes
bool PutOnPPE(Body& body);              // cement: a PPE item taken and let go of, which puts it on
bool AnswerQuestion(Body& body);        // cement: the option a trained person knows is right
bool TouchGlowing(Body& body);          // cement: a touchable thing that pulses (a clumsy trainee's slip)
bool LetGoOfTool(Body& body);           // lock-out: a held tool that goes nowhere, let go of (collected)
bool BringCarriedTool(Body& body);      // lock-out: a tool carried in a hand to where its ghost shows
bool TakeGlowingTool(Body& body);       // lock-out: a loose tool that glows into the hand
bool OperateGlowingSwitch(Body& body);  // lock-out: a switch that glows, touched (none while a question is up)
bool TakeHandedOver(Body& body);        // lock-out: what a co-worker holds out, taken and let go of
bool PullOutGlowingTool(Body& body);    // lock-out: a tool that sits in its place and glows again, pulled out
bool TakeGlowingRod(Body& body);        // packing: the lifting rod that glows into the hand
bool PushWithRod(Body& body);           // packing: the held rod over the barrier onto the jammed bag
bool PressPanelButton(Body& body);      // packing: a slide's Next, the questionnaire's start, Retry
bool SelectGlowing(Body& body);         // with the hand's ray shown, what glows, pointed at and selected
bool PressShownStart(Body& body);       // with the hand's ray shown, the Start of a start panel
bool RubDirtPatch(Body& body);          // the held cloth over a patch of dirt until it is gone
bool SelectBoardNext(Body& body);       // with the hand's ray shown, a board of checks paged by its Next
bool WipeMarkedDirt(Body& body);        // basket steps: the held, glowing cloth over dirt marked to be wiped
// The trainer's: the start button shown to them.
bool PressShownStartButton(Body& body);

}  // namespace walkthrough
}  // namespace mw
