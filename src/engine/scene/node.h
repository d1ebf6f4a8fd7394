/*
 * Declares the scene object that ties the tree, transform and components together, and holds the
 * typed component searches as templates. A node is made by World, which as a friend also edits its
 * links and flags during creation, waking and destruction. Components are owned here; parent and
 * children are not. Searches hand out plain pointers that last only as long as the component does,
 * and transform getters may refresh the cached matrix even though they are const.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace mw {

// A scene object: name, tag, active flag, transform, children and components.
class Node : public Lifetime {
 public:
  static constexpr const char* kTypeName = "Node";
  ~Node() override;

  World& world() const { return *world_; }
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int l) { layer_ = l; }

  // Activity.
  bool activeSelf() const { return activeSelf_; }
  // True only when this node and all above it are switched on, as of the last activity update.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);
  // True from the moment destruction is requested, while the node and its components still exist.
  // A child of a queued node answers false until teardown reaches it, so a test for the whole
  // branch must walk up the parents.
  bool destroyed() const { return destroyPending_; }

  // Hierarchy.
  Node* parent() const { return parent_; }
  // This is the live list: reparenting or destroying a child while iterating over it changes it
  // underfoot.
  const std::vector<Node*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Node* child(int i) const;  // throws when out of range
  int siblingIndex() const;
  // A null parent makes the node a root. With worldPositionStays false the local values are kept,
  // so the node moves along with its new parent.
  void SetParent(Node* parent, bool worldPositionStays = true);
  Node* root();
  bool IsChildOf(const Node* ancestor) const;  // true for itself too
  // Path lookup below this node: "a/b/c" by names of direct children.
  Node* Find(std::string_view path) const;
  // Depth-first search of descendants (itself excluded) by name.
  Node* FindDeep(std::string_view name, bool includeInactive = true) const;
  std::string path() const;

  // Transform, local.
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  Vec3 localEulerAngles() const;
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalEulerAngles(const Vec3& e);
  void SetLocalScale(const Vec3& s);
  // Transform, world.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const;
  Vec3 lossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetEulerAngles(const Vec3& e);
  void SetPositionAndRotation(const Vec3& p, const Quat& q);
  const Mat4& localToWorld() const;
  Mat4 worldToLocal() const;
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  // Walks the parent chain on each call, so keep the result when it is needed repeatedly.
  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }

  // Components.
  template <class T, class... A>
  T* AddComponent(A&&... a) {
    auto c = std::make_unique<T>(std::forward<A>(a)...);
    T* p = c.get();
    // On an active node the creation and enable hooks run before this returns; on an inactive one
    // they wait until it becomes active. The first-frame hook is only queued.
    Attach(std::move(c), true);
    return p;
  }
  Component* Attach(std::unique_ptr<Component> c, bool runHooks);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* GetComponent() const {
    // The dynamic_cast also matches base classes and interfaces, and the first attached wins. A
    // component merely queued for destruction is still found; it is passed over once its teardown
    // has begun.
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
    return out;
  }
  // Depth first, this node included; inactive nodes only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    // An inactive node hides its whole branch, this node included.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    // Starts at this node and ignores activity, so a component on an inactive ancestor is found
    // too.
    for (const Node* n = this; n; n = n->parent_)
      if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
  }

  // Nodes that something (physics, drawing) follows report their moves to the world.
  void WatchMoves(bool on);
  // Changes whenever the world transform may have; reading it settles the transform.
  uint64_t transformVersion() const {
    // Without this read the node would stay dirty, later moves would not raise the version, and a
    // caller comparing versions would miss them.
    localToWorld();
    return version_;
  }

 private:
  friend class World;
  Node(World* w, std::string name);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    // Appends to one shared vector, so results stay in depth-first order without joining lists at
    // each level.
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
    for (auto* ch : children_) ch->CollectInChildren<T>(out, includeInactive);
  }
  void MarkDirty();
  void UpdateActive(bool parentActive);
  void CollectActivity(bool parentActive, std::vector<Node*>& changed);
  void LocalFromWorld(const Vec3& p, const Quat& q);

  World* world_;
  std::string name_, tag_;
  int layer_ = 0;
  bool activeSelf_ = true;
  // Starts false; CreateNode sets it from the parent, or to true for a root.
  bool activeInHierarchy_ = false;
  bool destroyPending_ = false;
  bool inDestroyQueue_ = false;  // waits in the world's destroy queue
  bool keep_ = false;            // kept across scene loads (roots only)
  Node* parent_ = nullptr;
  std::vector<Node*> children_;
  // Held by unique_ptr, so component addresses stay valid when the vector grows during a hook.
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_{0}, localScale_{1};
  // The order is w, x, y, z, so this is the identity rotation.
  Quat localRotation_{1, 0, 0, 0};
  mutable Mat4 worldMatrix_{1};
  // While true, worldMatrix_ is stale and every descendant is dirty as well.
  mutable bool dirty_ = true;
  int watch_ = 0;
  // Keeps the node in the world's moved list at most once; cleared when that list is taken.
  bool queuedMove_ = false;
  uint64_t version_ = 0;
  // Destroying a node moves the table's last entry into the gap, and that entry's slot_ must be
  // updated with it.
  size_t slot_ = 0;  // index in the world's node table
};

// Defined here because the body needs the complete Node type; it relies on node_, which Attach
// sets.
template <class T>
T* Component::GetComponent() const {
  return node_->GetComponent<T>();
}

}  // namespace mw
