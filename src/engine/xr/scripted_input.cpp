#include "engine/xr/scripted_input.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/scene/node.h"
#include "engine/xr/desktop_input.h"

namespace mw {

namespace {
// Rounding in the script's own steps is no breach: a hair over the limit is let through.
constexpr float kSlack = 1.001f;

const char* HandName(int i) { return i == HandIndex(Hand::Left) ? "left" : "right"; }
std::string At(const Vec3& p) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", p.x, p.y, p.z); }
}  // namespace

ScriptedInput::ScriptedInput() {
  SetHead({0, 1.7f, 0});
  SetHand(Hand::Left, {-0.2f, 1.1f, 0.3f});
  SetHand(Hand::Right, {0.2f, 1.1f, 0.3f});
}

void ScriptedInput::SetHead(const Vec3& position, const Quat& rotation) { state.head = {position, rotation, true}; }

void ScriptedInput::SetHand(Hand h, const Vec3& position, const Quat& rotation) {
  HandSample& s = state.hand(h);
  s.pose = {position, rotation, true};
  s.aim = s.pose;
}

std::string ScriptedInput::Breach(const InputSample& next, const InputContext& ctx) const {
  const double dt = ctx.dt;
  const BodyLimits& l = *limits;
  const Vec3 head = next.head.position;
  for (int i = 0; i < kHandCount; ++i)
    for (const Pose* p : {&next.hands[i].pose, &next.hands[i].aim}) {
      const float d = glm::length(p->position - head);
      if (p->tracked && d > l.reach * kSlack)
        return fmt::format("the {} hand {:.2f} m from the head, at {}", HandName(i), d, At(p->position));
    }
  if (!last_ || dt <= 0) return {};
  const float s = static_cast<float>(dt);
  const float walk = glm::length(head - last_->head.position) / s;
  if (walk > l.walkSpeed * kSlack) return fmt::format("the head moved at {:.2f} m/s, to {}", walk, At(head));
  const float turn =
      glm::degrees(glm::angle(glm::normalize(glm::inverse(last_->head.rotation) * next.head.rotation))) / s;
  if (turn > l.turnSpeed * kSlack)
    return fmt::format("the head turned at {:.0f} degrees a second, at {}", turn, At(head));
  for (int i = 0; i < kHandCount; ++i) {
    const float v = glm::length(next.hands[i].pose.position - last_->hands[i].pose.position) / s;
    if (v > l.handSpeed * kSlack)
      return fmt::format("the {} hand moved at {:.2f} m/s, to {}", HandName(i), v, At(next.hands[i].pose.position));
  }
  // Across the floor the body stops at what it would walk into; what it already stands in (a
  // scene that puts it inside a table) does not hold it. A teleport or a new scene puts it
  // somewhere else.
  const Vec3 was = last_->head.position;
  if (l.walls && !ctx.teleported && !ctx.sceneChanged && glm::length(Vec2(head.x - was.x, head.z - was.z)) > 1e-5f) {
    const std::vector<Collider*> here = BodyObstacles(ctx, Vec3(was.x, 0, was.z), was.y);
    for (Collider* c : BodyObstacles(ctx, Vec3(head.x, 0, head.z), head.y))
      if (std::find(here.begin(), here.end(), c) == here.end())
        return fmt::format("the body walked into {}, at {}", c->node().name(), At(head));
  }
  return {};
}

void ScriptedInput::Sample(const InputContext& ctx, InputSample& out) {
  if (!queued.empty()) {
    state = std::move(queued.front());
    queued.pop_front();
  }
  out = state;
  state.text.clear();  // typed once
  if (!limits) return;
  if (breach.empty())
    if (std::string what = Breach(out, ctx); !what.empty())
      breach = fmt::format("at {:.2f} s: {}", ctx.world.time(), what);
  last_ = out;
}

}  // namespace mw
