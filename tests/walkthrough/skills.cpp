#include "walkthrough/skills.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/ui/canvas.h"
#include "engine/xr/input.h"
#include "walkthrough/seen.h"
#include "walkthrough/sight.h"
#include "walkthrough/trainee.h"

namespace mw::walkthrough {

#define MW_SKILL(s) {#s, s}

const std::vector<NamedSkill>& Skills() {
  // A held thing is dealt with before anything new is taken.
  // clang-format off
  static const std::vector<NamedSkill> all = {
      MW_SKILL(Dawdle),
      MW_SKILL(LetGoOfVanished),
      MW_SKILL(PlaceHeldPart),
      MW_SKILL(WipeDirt),
      MW_SKILL(WipeMarkedDirt),
      MW_SKILL(RubDirtPatch),
      MW_SKILL(LetGoOfTool),
      MW_SKILL(BringCarriedTool),
      MW_SKILL(PushWithRod),
      MW_SKILL(TakePart),
      MW_SKILL(TakeGlowingCloth),
      MW_SKILL(TurnGlowingHandle),
      MW_SKILL(TakeHandedOver),
      MW_SKILL(TakeGlowingTool),  // a bar that glows to be touched is touched by the reach too
      MW_SKILL(TouchGlowingBar),
      MW_SKILL(AnswerQuestion),
      MW_SKILL(PressPanelButton),
      MW_SKILL(PressShownStart),
      MW_SKILL(SelectGlowing),
      MW_SKILL(SelectBoardNext),  // nothing glows while a board of checks is read
      MW_SKILL(OperateGlowingSwitch),
      MW_SKILL(TouchGlowing),
      MW_SKILL(FollowArrow),
      MW_SKILL(TouchNewlyShown),
      MW_SKILL(ReadChangedPanel),
      MW_SKILL(LookRound),  // last: only when nothing to do is seen
  };
  // clang-format on
  return all;
}

#undef MW_SKILL

bool Under(const Node* n, const Node& root) {
  for (; n; n = n->parent())
    if (n == &root) return true;
  return false;
}

bool HandFreeToTouch(Body& body) {
  Interactor* hand = body.RightHand();
  return hand && !hand->grabbedObject() && !RayShown(body) && !QuestionUp(body);
}

void StandUpWith(Body& body) {
  Interactor* hand = body.RightHand();
  Interactable* held = hand ? hand->grabbedObject() : nullptr;
  if (!held || body.trainee().posture().head.y >= kStand.y - kUpright) return;
  // A part whose ghost shows is carried to it from where it was taken: how high to hold it is its
  // place's to say.
  Sight& eyes = body.sight();
  if (!GhostsLike(eyes, held->node()).empty()) return;
  // The hand a little way up first: what stays where it is (a bar fixed in its hub) is not
  // taken up but worked where it is, the hand put back on it.
  Trainee& trainee = body.trainee();
  const Posture from = trainee.posture();
  const Vec3 was = eyes.MiddleOf(held->node());
  constexpr float kTry = 0.05f;  // metres
  trainee.MoveTo([&] {
    Posture p = from;
    p.right.y += kTry;
    return p;
  });
  body.Step(10);  // what the hand holds may follow it a moment late
  if (hand->grabbedObject() != held || eyes.MiddleOf(held->node()).y - was.y < kTry * 0.5f) {
    trainee.MoveTo([&] { return from; });
    return;
  }
  body.Note("stand up with " + held->node().name());
  trainee.Rise();
}

namespace {
constexpr float kReadFrom = 6;          // metres: a panel further off is not read from where one stands
constexpr double kReadAgainAfter = 20;  // seconds
constexpr float kReadAcross = 0.5f;     // the cosine of the widest angle off its face a panel is read at
constexpr int kReadWords = 4;           // fewer words than this are a label, not something read
constexpr float kReadUpOrDown = 0.77f;  // the sine of the steepest look up or down to a panel read (50 degrees)
}  // namespace

bool ReadChangedPanel(Body& body) {
  // A careful person with nothing to do turns to a panel near them whose words have changed (a
  // new step's prompt) and reads it through, once, before looking round for the work. A panel
  // whose words keep changing (a count) is read again only after a while.
  if (body.style() != Style::Careful) return false;
  struct Read {
    std::string text;
    double at = -1e9;
  };
  static WorldLocal<std::map<const Canvas*, Read>> reads;
  std::map<const Canvas*, Read>& read = reads.In(body.world());
  const Vec3 eye = body.world().Get<XrInput>().headWorld().position;
  const double now = body.world().time();
  for (const ShownPanel& p : ShownPanels(body)) {
    const Vec3 at = p.canvas->node().position();
    if (p.lines.empty() || glm::length(at - eye) > kReadFrom) continue;
    // Read only where its face is seen, before the eyes: not edge-on, from behind, through a
    // wall, or straight overhead (a panel up in the lobby, seen through the manway from inside
    // the vessel).
    const Vec3 face = p.canvas->node().rotation() * Vec3(0, 0, -1);
    const Vec3 to = glm::normalize(at - eye);
    if (glm::dot(-to, face) < kReadAcross || std::abs(to.y) > kReadUpOrDown ||
        !body.sight().WayClear(eye, at, p.canvas->node()))
      continue;
    std::string text;
    for (const std::string& line : p.lines) text += line + "\n";
    Read& r = read[p.canvas];
    if (r.text == text || now - r.at < kReadAgainAfter) continue;
    // A label of a word or two (a bearing marked on the wall) is taken in at a glance.
    int words = 0;
    for (size_t i = 0; i < text.size(); ++i)
      words += !std::isspace(static_cast<unsigned char>(text[i])) &&
               (i == 0 || std::isspace(static_cast<unsigned char>(text[i - 1])));
    if (words < kReadWords) continue;
    r = {text, now};
    body.Note("look at the panel " + p.canvas->node().name());
    body.LookAt(at);
    body.trainee().Seconds(std::min(4.0, 0.5 + static_cast<double>(words) / 5));
    body.Note("read the panel through");
    return true;
  }
  return false;
}

bool LookRound(Body& body) {
  // A few times a minute at most: a person who has looked round waits a while for what comes.
  static WorldLocal<double> looks;
  double& last = looks.In(body.world());
  if (last > 0 && body.world().time() - last < 15) return false;
  last = body.world().time();
  // Crouched over what it did, it straightens up first, the eyes still on the work and the
  // empty hands let down: what it sees then is what it found nothing to do in (a picture still
  // due of the step is that), and what a low look did not find may be seen over what is in the
  // way (into a truck's cab through its door).
  if (body.trainee().posture().head.y < kStand.y - kUpright) {
    body.Note("stand up");
    body.trainee().Straighten();
  }
  body.Note("look round");
  XrInput& xr = body.world().Get<XrInput>();
  const int teleports = xr.teleports();
  const auto moved = [&] { return xr.teleports() != teleports; };
  body.sight().LookRound(body.trainee());
  if (moved()) return true;  // put elsewhere on the way round: it looks ahead there first
  // And down before the feet, into an opening the work may lie in, on three sides.
  const Pose head = body.world().Get<XrInput>().headWorld();
  Vec3 ahead = head.forward();
  ahead.y = 0;
  ahead = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : Vec3(0, 0, 1);
  for (float turn : {0.0f, 90.0f, -90.0f}) {
    body.LookAt(head.position + AngleAxis(turn, Vec3(0, 1, 0)) * ahead * 0.6f + Vec3(0, -1.6f, 0));
    if (moved()) return true;
    body.Step(6);
    body.sight().GlowingSeen();
  }
  body.LookAt(head.position + head.forward() * 2.0f);
  return true;
}

bool LookAheadOnArrival(Body& body) {
  // Each choice is made afresh from where it stands; put down elsewhere since it last looked, it
  // looks ahead there first.
  body.trainee().ChooseAfresh();
  return body.trainee().NoticeArrival();
}

}  // namespace mw::walkthrough
