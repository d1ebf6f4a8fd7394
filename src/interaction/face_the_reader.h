#pragma once
// A board that turns about its own upright to face the eyes of this device's trainee, so that it
// is read from the front wherever the reader stands round the work: when it is shown, and again
// once the reader has stepped elsewhere (a teleport, or a walk) or the menu it stands in has been
// moved. Hidden, it stands as it was made. It keeps its place: only its
// turn against its parent changes, never by more than `limit` degrees from the parent's facing,
// so that it never stands edge-on to the boards beside it. Read from farther off than its
// smallest text allows, it grows about its middle (up to `most` times its size) until that text
// stands `angle` degrees tall from the eyes. It turns and grows only as far as it keeps clear of
// what is drawn round it (a wall behind the menu, a ladder beside it): turned short of the
// reader, it is still no further from them than it was made.
//
//   - name: SafetyChecklistPanel
//     components:
//       - {type: Canvas, size: [1.1, 0.68]}
//       - {type: FaceTheReader}
#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace mw {

class FaceTheReader : public Component {
  MW_TYPE(FaceTheReader, Component)
 public:
  float limit = 70;  // degrees either way from the parent's facing
  MW_FIELD(limit)
  float step = 0.4f;  // metres across the floor the eyes move before it turns again
  MW_FIELD(step)
  float rate = 90;  // degrees a second of a turn after the reader has moved; a new showing turns at once
  MW_FIELD(rate)
  float angle = 1;  // degrees the smallest text stands from the eyes
  MW_FIELD(angle)
  float most = 1.6f;  // the most it grows
  MW_FIELD(most)
  float clearance = 0.05f;  // metres it keeps from what is drawn round its edges
  MW_FIELD(clearance)

  // The turn against its parent that faces eyes at `eyes` (the world's), within the limit.
  Quat TurnFor(const Vec3& eyes) const;
  // The same for eyes given in the parent's frame.
  Quat TurnInParent(const Vec3& eyes) const;
  // How much it grows for eyes at `eyes`: 1 within the reach of its smallest text.
  float GrowthFor(const Vec3& eyes);
  // The same for eyes given in the parent's frame, with the parent's scale `scale`.
  float GrowthInParent(const Vec3& eyes, const Vec3& scale);
  // Its scale and turn as made, before it grew or turned.
  const Vec3& madeScale() const { return made_; }
  const Quat& madeTurn() const { return madeTurn_; }
  // The turn and growth it takes for eyes at `eyes`: the nearest to facing them and to their
  // growth that keeps the board clear of the scene.
  struct Pose {
    Quat turn;
    float growth;
  };
  Pose PoseFor(const Vec3& eyes);
  // Faces eyes at `eyes` at once, grown for them.
  void TurnTo(const Vec3& eyes);
  // Sets the turn and growth it goes to for eyes at `eyes`, from where its parent stands now.
  void AimFor(const Vec3& eyes);

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  bool Eyes(Vec3& out) const;
  Vec3 made_{1};  // its scale as made
  Quat madeTurn_{1, 0, 0, 0};
  Vec3 turnedFor_{0};
  Mat4 parentWas_{1};  // where its parent stood when it last turned
  Quat target_{1, 0, 0, 0};
  float growth_ = 1;
  bool aimed_ = false;
};

}  // namespace mw
