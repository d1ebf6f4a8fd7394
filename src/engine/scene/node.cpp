/*
 * Implements the scene tree: lookup, activity, reparenting, transforms and component attachment.
 * Local position, rotation and scale are the stored truth; the world matrix is a cache that
 * setters mark dirty down the subtree and reads rebuild up through the parents. Activity changes
 * are worked out for a whole subtree before component hooks run through World::Guard, and hooks
 * may change the tree again, so state is tested anew after them. The world owns the nodes, while
 * parent and child links are plain pointers.
 */
#include "engine/scene/node.h"

#include <algorithm>
#include <stdexcept>

#include "engine/scene/world.h"

namespace mw {

Node::Node(World* w, std::string name) : world_(w), name_(std::move(name)) {}
Node::~Node() = default;

Node* Node::child(int i) const {
  if (i < 0 || i >= childCount())
    throw ScriptFailure(fmt::format("child {} of '{}' out of range ({} children)", i, name_, childCount()));
  return children_[i];
}

int Node::siblingIndex() const {
  // A root has no parent list, so its index is its place among the world's roots.
  auto& list = parent_ ? parent_->children_ : world_->roots_;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

Node* Node::root() {
  Node* n = this;
  while (n->parent_) n = n->parent_;
  return n;
}

bool Node::IsChildOf(const Node* a) const {
  for (const Node* n = this; n; n = n->parent_)
    if (n == a) return true;
  return false;
}

// Each step takes the first child with a matching name and does not go back to try a later
// namesake. An empty path gives this node, and "a/" gives the same as "a", because nothing is left
// after the slash.
Node* Node::Find(std::string_view path) const {
  const Node* n = this;
  while (!path.empty() && n) {
    auto slash = path.find('/');
    auto part = path.substr(0, slash);
    const Node* next = nullptr;
    for (auto* c : n->children_)
      if (c->name_ == part) {
        next = c;
        break;
      }
    n = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Node*>(n);
}

Node* Node::FindDeep(std::string_view name, bool includeInactive) const {
  for (auto* c : children_) {
    // Skipping an inactive child skips its whole subtree as well.
    if (!includeInactive && !c->activeInHierarchy_) continue;
    if (c->name_ == name) return c;
    if (auto* f = c->FindDeep(name, includeInactive)) return f;
  }
  return nullptr;
}

std::string Node::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

void Node::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  // Under an inactive parent only activeSelf_ changes: the combined state stays false and no hook
  // runs.
  UpdateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// The whole subtree takes its new activity first, so that a waking component finds its
// children awake too; then the hooks run node by node in hierarchy order.
void Node::UpdateActive(bool parentActive) {
  std::vector<Node*> changed;
  CollectActivity(parentActive, changed);
  for (Node* n : changed) {
    // Every node collected took the same new value as this one, so a difference now means that a
    // hook has switched one of them since.
    if (n->activeInHierarchy_ != activeInHierarchy_) continue;  // changed again by a hook
    if (n->activeInHierarchy_) {
      // Walked by index because a hook may attach components and so reallocate the vector.
      for (size_t i = 0; i < n->components_.size(); ++i) {
        Component* c = n->components_[i].get();
        if (c->destroying_ || !n->activeInHierarchy_) continue;
        if (!c->created_) {
          c->created_ = true;
          world_->Guard("creation hook", [c] { c->OnCreate(); });
        }
        // The creation hook may have disabled the component or hidden the node, so both are tested
        // again here.
        if (c->enabled_ && n->activeInHierarchy_ && !c->live_) {
          world_->ComponentLive(c, true);
          world_->Guard("enable hook", [c] { c->OnEnable(); });
          // started_ outlasts a disable once the first-frame hook has run, so enabling again does
          // not repeat that hook.
          if (!c->started_) world_->QueueStart(c);
        }
      }
    } else {
      for (size_t i = 0; i < n->components_.size(); ++i) {
        Component* c = n->components_[i].get();
        if (c->live_) {
          world_->ComponentLive(c, false);
          world_->Guard("disable hook", [c] { c->OnDisable(); });
        }
      }
    }
  }
}

void Node::CollectActivity(bool parentActive, std::vector<Node*>& changed) {
  bool now = parentActive && activeSelf_ && !destroyPending_;
  // Children derive their activity from this value, so an unchanged node ends the walk.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  changed.push_back(this);
  for (auto* c : children_) c->CollectActivity(now, changed);
}

void Node::SetParent(Node* p, bool worldPositionStays) {
  if (p == parent_) return;
  // IsChildOf counts the node itself, so this also refuses making a node its own parent.
  if (p && p->IsChildOf(this))
    throw ScriptFailure(fmt::format("'{}' cannot become a child of its own descendant", name_));
  // The world pose is read while the old parent is still linked. Reading it also cleans this node,
  // so the MarkDirty below is sure to reach the subtree.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  if (parent_)
    std::erase(parent_->children_, this);
  else
    world_->Unroot(this);
  parent_ = p;
  if (p)
    p->children_.push_back(this);
  else
    world_->roots_.push_back(this);
  // Being kept across scene loads is a property of roots, and it is dropped on any change of
  // parent, even on becoming a root.
  keep_ = false;
  if (worldPositionStays) {
    LocalFromWorld(wp, wr);
    Vec3 ps = p ? p->lossyScale() : Vec3(1);
    // World scale 6 under a parent of scale 2 gives local scale 3; an axis where the parent has
    // zero scale keeps its old local value.
    for (int i = 0; i < 3; ++i)
      if (ps[i] != 0) localScale_[i] = ws[i] / ps[i];
  }
  MarkDirty();
  UpdateActive(p ? p->activeInHierarchy_ : true);
}

Vec3 Node::localEulerAngles() const { return QuatToEuler(localRotation_); }
void Node::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkDirty();
}
void Node::SetLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}
void Node::SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(EulerToQuat(e)); }
void Node::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  MarkDirty();
}

const Mat4& Node::localToWorld() const {
  if (dirty_) {
    Mat4 local =
        glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1), localScale_);
    // The recursion cleans the ancestors first, so a clean node never sits below a dirty one.
    worldMatrix_ = parent_ ? parent_->localToWorld() * local : local;
    dirty_ = false;
  }
  return worldMatrix_;
}

Mat4 Node::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Node::position() const { return Vec3(localToWorld()[3]); }

// Multiplied from the local rotations instead of taken from the world matrix, where scale would be
// mixed in.
Quat Node::rotation() const {
  Quat q = localRotation_;
  for (const Node* n = parent_; n; n = n->parent_) q = n->localRotation_ * q;
  return q;
}

Vec3 Node::eulerAngles() const { return QuatToEuler(rotation()); }

// A per-axis product that ignores rotation, so below a rotated node with uneven scale it is only
// an approximation.
Vec3 Node::lossyScale() const {
  Vec3 s = localScale_;
  for (const Node* n = parent_; n; n = n->parent_) s *= n->localScale_;
  return s;
}

// Writes local values without marking anything dirty; callers do that afterwards. With an
// unrotated parent at x = 10 and scale 2, a world x of 14 becomes (14 - 10) / 2 = 2.
void Node::LocalFromWorld(const Vec3& p, const Quat& q) {
  if (!parent_) {
    localPosition_ = p;
    localRotation_ = glm::normalize(q);
    return;
  }
  Quat pr = parent_->rotation();
  Vec3 ps = parent_->lossyScale();
  Vec3 d = glm::inverse(pr) * (p - parent_->position());
  // Under a parent of zero scale an axis has no inverse: keep the local value there, so the
  // child is where it was when the parent grows again.
  for (int i = 0; i < 3; ++i)
    if (ps[i] != 0) localPosition_[i] = d[i] / ps[i];
  localRotation_ = glm::normalize(glm::inverse(pr) * q);
}

void Node::SetPosition(const Vec3& p) {
  LocalFromWorld(p, rotation());
  MarkDirty();
}
void Node::SetRotation(const Quat& q) {
  LocalFromWorld(position(), q);
  MarkDirty();
}
void Node::SetEulerAngles(const Vec3& e) { SetRotation(EulerToQuat(e)); }
void Node::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  LocalFromWorld(p, q);
  MarkDirty();
}

Vec3 Node::TransformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1)); }
Vec3 Node::InverseTransformPoint(const Vec3& p) const {
  Vec3 s = lossyScale();
  Vec3 d = glm::inverse(rotation()) * (p - position());
  // An axis of zero scale yields 0 instead of a division by zero.
  for (int i = 0; i < 3; ++i) d[i] = s[i] != 0 ? d[i] / s[i] : 0;
  return d;
}
void Node::MarkDirty() {
  // A dirty node's subtree is dirty, its version is unread and, if watched, it is queued: each
  // read of a transform or its version cleans the node and its ancestors, and so does taking
  // the moved nodes. A node that moves again before anyone looked costs nothing.
  if (dirty_) return;
  // Counts changes from clean to dirty, not setter calls: two moves with no read between them add
  // one.
  ++version_;
  dirty_ = true;
  if (watch_ > 0 && !queuedMove_) {
    queuedMove_ = true;
    world_->NodeMoved(this);
  }
  for (auto* c : children_) c->MarkDirty();
}

// Calls are counted, so several followers can watch one node, and each on needs its own off.
// Switching on queues the node at once, so a new follower receives its current pose without
// waiting for a move.
void Node::WatchMoves(bool on) {
  watch_ += on ? 1 : -1;
  if (on && !queuedMove_) {
    queuedMove_ = true;
    world_->NodeMoved(this);
  }
}

Component* Node::Attach(std::unique_ptr<Component> c, bool runHooks) {
  Component* p = c.get();
  p->node_ = this;
  // The running number settles the order of first-frame hooks among components with equal
  // startOrder_.
  p->seq_ = world_->seq_++;
  components_.push_back(std::move(c));
  if (runHooks && activeInHierarchy_) {
    // Set before the hook, so that if the hook toggles the node's activity, UpdateActive does not
    // create the component a second time.
    p->created_ = true;
    world_->Guard("creation hook", [p] { p->OnCreate(); });
    // The creation hook may have hidden the node, disabled the component or already brought it
    // live through UpdateActive.
    if (p->enabled_ && activeInHierarchy_ && !p->destroying_ && !p->live_) {
      world_->ComponentLive(p, true);
      world_->Guard("enable hook", [p] { p->OnEnable(); });
      world_->QueueStart(p);
    }
  }
  return p;
}

}  // namespace mw
