#pragma once
// What the trainee makes of what it sees, beyond the eyes themselves (walkthrough/sight.h): the
// panels shown with their text and buttons, ghosts of a shape, and what a thing looks like.
#include <string>
#include <vector>

#include "walkthrough/sight.h"
#include "walkthrough/skills.h"

namespace mw {

class Canvas;
class RayPointer;

namespace walkthrough {

struct ShownButton {
  Node* node = nullptr;
  std::string caption;
};
// A panel drawn now: its lines of text and its buttons, in the order they are laid out.
struct ShownPanel {
  Canvas* canvas = nullptr;
  std::vector<std::string> lines;
  std::vector<ShownButton> buttons;
};
// Every panel drawn now, wherever it stands (the trainee turns to read one).
std::vector<ShownPanel> ShownPanels(Body& body);
// Whether a question is put to the trainee: a panel within `near` metres that asks something
// ("...?") and offers two or more buttons.
bool QuestionUp(Body& body, float near = 4);
// The last line of a text (the English beneath the Hindi).
std::string LastLine(const std::string& text);

// Two meshes of one shape: the same mesh, or one as big with as many corners.
bool SameShape(const Mesh& a, const Mesh& b);
// Whether two pieces are drawn alike: of one shape, as big each way, in the same stuff (the same
// colour, see-through alike, the same image laid on them the same way, whatever light a glow
// gives one of them). Two copies of one part look alike; a part and its ghost do not.
bool LookAlike(const Drawn& a, const Drawn& b);
// Ghosts drawn now of the shape of something drawn under `n`, nearest the eyes first, with the
// piece of `n` each one is of.
struct GhostOf {
  Drawn ghost, piece;
};
std::vector<GhostOf> GhostsLike(Sight& eyes, const Node& n);

// How a thing looks: a long thin bar (a rod, a pole) from what is drawn of it.
bool LooksLikeRod(Sight& eyes, const Node& n);

// What was seen glowing a while ago and where: a person remembers what was pointed out to them.
// The node is this frame's: it is not kept.
struct GlowSeen {
  Node* node = nullptr;
  Vec3 at{0};
  double when = 0;
};
// Looks over what glows now and remembers it (call where the trainee looks round).
void RememberGlow(Body& body);
// What glowed within the last `seconds`, still drawn, the latest first.
std::vector<GlowSeen> GlowedLately(Body& body, double seconds);

// The English of a caption or line written "Hindi · English".
std::string English(const std::string& text);

// Walks, at a person's pace, to stand before a panel's face at an easy reading distance, when it
// is seen from too far aside, too near or too far: a panel read edge on is not pressed.
void StandBefore(Body& body, const Canvas& panel);

// Presses a panel's button where the eyes see it and the hand's ray reaches it: its middle, else
// the first part of it that nothing solid stands before (a rail across its lower half).
bool PressShown(Body& body, Node& button);

// The right hand's straight ray, when it is seen: the straight line its pointer draws, shown
// within the eyes' field of view; null when none is seen. What was last seen of it stands while
// neither the line nor where the hand points is in view. Returned is the pointer that draws it,
// to aim it with.
RayPointer* ShownRay(Body& body);
// The same, but when neither the line nor where the hand points has been in view a while, the
// hand is first held out and aimed towards `toward`, looked at: what a person does to see whether
// their ray is out when there is something to point at.
RayPointer* LookForRay(Body& body, const Vec3& toward);
// Whether the ray is out, looking along the hand first when neither its line nor where the hand
// points has been in view a while: what a person does before reaching out to touch something,
// to know whether to point instead.
bool RayOutLookingAtHand(Body& body);

// Whether the trainee's own body (its rig, its hands) holds `n`.
bool OwnBody(Body& body, const Node& n);
// Whether a drawn piece is of someone else: of a figure drawn as a person stands, or of a thing
// drawn as the trainee's own hands are, piece for piece (another participant's hand, whether
// or not the figure it goes with is drawn).
bool OfSomeoneElse(Body& body, const Drawn& d);
// Whether a drawn piece is of a co-worker in the session: a figure drawn as a person stands with
// a name shown over its head (a figure of the scene, a worker asleep by the belt or a supervisor
// holding out a permit, has none).
bool OfACoWorker(Body& body, const Drawn& d);
// What the eyes take in of what may be held out to the trainee (TakeHandedOver's memory), as
// NoteWhatIsShown does for what is shown.
void NoteWhatIsHeldOut(Body& body);

// Whether floor is seen at `feet` (a world point where a person's feet would be): something drawn
// whose top lies there, under it.
bool FloorSeenAt(Sight& eyes, const Vec3& feet);
// Whether the way across the floor from `from` to `to` (world points where the feet are) is seen
// clear for a body whose eyes stand `height` above them: nothing solid drawn in it between the
// knees and the eyes, a body's width across, where a person would walk round or stop.
bool WaySeenClear(Sight& eyes, const Vec3& from, const Vec3& to, float height);
// Whether a body, eyes `height` above `feet`, is seen to have room to stand there.
bool RoomSeenAt(Sight& eyes, const Vec3& feet, float height);

}  // namespace walkthrough
}  // namespace mw
