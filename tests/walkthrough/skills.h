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
class Sight;
struct Drawn;

enum class Style { Careful, Hasty, Clumsy };

// The trainee's body on one device.
class Body {
 public:
  virtual ~Body() = default;
  virtual World& world() = 0;
  virtual Trainee& trainee() = 0;
  virtual Style style() const = 0;
  // What the eyes show.
  virtual Sight& sight() = 0;
  // Walks within reach of a world point and moves the right hand there at a person's pace.
  virtual void MoveHandTo(const Vec3& world) = 0;
  // Turns the head to look at a world point.
  virtual void LookAt(const Vec3& world) = 0;
  // Closes (1) or opens (0) the right hand.
  virtual void Grip(float amount) = 0;
  // Records one of the trainee's own actions ("grab S_Bolt", "press Next") in the trace.
  virtual void Note(const std::string& act) = 0;
  // Gives up on the sim: what a person saw that they could not get past ("pressed ... five
  // times"). The run stops and fails with it.
  virtual void GiveUp(const std::string& why) = 0;
  // Frames of this device while the others go on.
  virtual void Step(int frames) = 0;
  // Whether a voice or sound of the sim is playing.
  virtual bool Speaking() = 0;
  virtual Interactor* RightHand() = 0;
  // Records a picture of what the eyes see, when the run records them.
  virtual void Shot(const std::string& what) = 0;
  // The trainee's own chance, one of `n` (0 to n-1): which part a clumsy trainee drops, which
  // answer it gets wrong. Drawn from the run's seed, apart from the world's own numbers.
  virtual uint64_t Chance(uint64_t n) = 0;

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
bool Dawdle(Body& body);                // clumsy: stands about, once something glows, until reminded
bool LetGoOfVanished(Body& body);       // basket steps: the hand opens when what it held was put away
bool PlaceHeldPart(Body& body);         // a held part into its zone
bool TakePart(Body& body);              // a part waiting to be placed into the hand
bool TakeGlowingCloth(Body& body);      // the cloth that glows to be taken
bool WipeDirt(Body& body);              // the held cloth over the dirt shown to be wiped
bool TouchGlowingBar(Body& body);       // a bar that glows to be turned by touch
bool TurnGlowingHandle(Body& body);     // a glowing handle on a rotary drive, swung as far as it goes
bool AnswerQuestion(Body& body);        // cement: the option a trained person knows is right
bool TouchGlowing(Body& body);          // cement: a touchable thing that pulses (a clumsy trainee's slip)
bool LetGoOfTool(Body& body);           // a thing taken because it glowed, with nowhere shown to go, let go of
bool BringCarriedTool(Body& body);      // lock-out: a tool carried in a hand to where its ghost shows
bool TakeGlowingTool(Body& body);       // what glows, reached for: into the hand, or touched
bool OperateGlowingSwitch(Body& body);  // what glows and would not come into the hand, pressed
bool TakeHandedOver(Body& body);        // what has just been held out before the eyes, taken and let go of
bool PushWithRod(Body& body);           // a held rod onto what glowed a moment ago
bool PressPanelButton(Body& body);      // packing: a slide's Next, the questionnaire's start, Retry
bool SelectGlowing(Body& body);         // with the hand's ray shown, what glows, pointed at and selected
bool PressShownStart(Body& body);       // with the hand's ray shown, the Start of a start panel
bool RubDirtPatch(Body& body);          // a held cloth that still glows, no dirt in sight: put down
bool SelectBoardNext(Body& body);       // with the hand's ray shown, a board of checks paged by its Next
bool WipeMarkedDirt(Body& body);        // basket steps: the held, glowing cloth over dirt marked to be wiped
bool FollowArrow(Body& body);           // an arrow sign shown: what it points at, taken or touched
bool TouchNewlyShown(Body& body);       // nothing glows: what has just come to be shown in sight, touched
// What the eyes take in while the trainee does nothing else (a careful one listening to the voice):
// what comes up meanwhile is new to TouchNewlyShown and TakeHandedOver when they next look.
void NoteWhatIsShown(Body& body);
bool ReadChangedPanel(Body& body);  // careful: a panel whose words changed (a new prompt) read once
bool LookRound(Body& body);         // nothing to do in sight: the head turned round to look for a glow
// Just put down elsewhere (a teleport): looking ahead at what stands before it, before
// anything else, the prompt or not (Trainee::NoticeArrival).
bool LookAheadOnArrival(Body& body);
// Whether `n` is `root` or lies under it.
bool Under(const Node* n, const Node& root);
// Whether the right hand is free to touch what is shown: it holds nothing, no ray is shown from
// it (what glows is then pointed at) and no question is put (that is answered first).
bool HandFreeToTouch(Body& body);
// A glowing thing that came into the hand when another skill tried it (a loose bag taken for a
// handle): held as what was reached for because it glowed, for LetGoOfTool.
void TookTool(Body& body, Node& thing);
// Whether `piece` is of a part the trainee let go of at its ghost within the last `seconds`: a
// person knows what they have just put in its place, and does not take it for something else
// while the glow it had fades.
bool JustPutInPlace(Body& body, const Node& piece, double seconds);
// Seconds after the trainee let go of a part in its place in which the part's glow is not taken
// for asking to be taken again: it stops as the part has gone in, up to a second after, and the
// eyes still remember it two more (a half of the basket, or a wedge stay in its seam, reached for
// again as it stopped glowing).
constexpr double kJustPut = 4;
// Holding what it bent down or knelt to take, the trainee stands up with it where it is, as a
// person does before going on with it (Trainee::Rise); not with a part it takes to a ghost shown,
// nor with what does not come up with the hand (a bar fixed in its hub).
void StandUpWith(Body& body);
// Whether a drawn piece is as big as a room (a band of the vessel's shell): nobody reaches to
// take or turn it.
bool RoomSized(const Drawn& d);
// Whether the hand's straight ray is shown (what glows is then pointed at, not touched).
bool RayShown(Body& body);
// Holds the right hand out before the chest towards a point, to point at it.
void HoldOutToward(Body& body, const Vec3& target);
// The trainer's: the start button shown to them.
bool PressShownStartButton(Body& body);

}  // namespace walkthrough
}  // namespace mw
