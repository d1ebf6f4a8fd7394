#pragma once
// Bullet's side of a physics world: the records that tie components to Bullet objects.
// Included only by this folder's .cpp files, so Bullet's headers stay here.
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/physics.h"

namespace mw {

struct BodyRec;
struct JointRec;

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 ToVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat ToQuat(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
// A node's world pose without its scale.
btTransform PoseOf(const Node& n);
bool Same(const btTransform& a, const btTransform& b);
// Equal up to the last bits that recomputing a pose from the scene changes.
bool Near(const btTransform& a, const btTransform& b);
// A node with a zero scale on some axis, or a transform that is not a number: physics leaves
// what is on it out until that changes.
bool Unplaceable(const Node& n);
struct ColliderRec;
// A collider's shape pose in its node's unscaled frame.
btTransform LocalPose(const ColliderRec& c);

// Tags in a Bullet object's user index, saying what its user pointer is.
enum ObjectTag : int { kColliderObject = 1, kBodyObject = 2 };

// A built shape and the arrays a triangle mesh reads from (declared first: they die last).
struct ShapeSet {
  std::vector<btScalar> points;
  std::vector<int> triangles;
  std::unique_ptr<btTriangleIndexVertexArray> mesh;
  std::unique_ptr<btCollisionShape> shape;
  float volume = 0;
  void Reset() {
    shape.reset();
    mesh.reset();
    points.clear();
    triangles.clear();
    volume = 0;
  }
};
// Builds a collider's shape at a lossy scale; false when it has no extent (or bad data). A
// `faced` hull knows its faces, so that lying or sliding on a box it meets it face to face
// instead of at one point a step, through which a thin plate sinks as it slides.
bool BuildShape(const Collider& c, const Vec3& scale, bool inBody, bool faced, ShapeSet& out, Log& log);

struct ColliderRec {
  Collider* comp;
  Node* node;
  Token tok;
  uint32_t id;
  BodyRec* body = nullptr;  // the body it is part of, or null when static
  bool placed = false;      // in Bullet: its own object in the world, or a child of the body
  bool collapsed = false;   // no extent: touches nothing
  bool trigger = false;
  bool queued = false;             // waiting in the list of colliders to place
  Vec3 scale{1};                   // the scale its shape was built for
  btTransform offset;              // pose relative to the body node (compound children)
  uint64_t syncedVersion = ~0ull;  // node transform version last followed
  ShapeSet shape;
  std::unique_ptr<btCollisionObject> object;  // static solids and every trigger
  bool ownObject() const { return placed && !collapsed && (!body || trigger); }
  bool child() const { return placed && !collapsed && body && !trigger; }
};

struct BodyRec {
  Body* comp;
  Node* node;
  Token tok;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> rb;
  std::vector<ColliderRec*> colliders;  // solid children and own triggers
  std::vector<JointRec*> joints;        // at either end
  btVector3 com{0, 0, 0};               // centre of mass in the node's unscaled frame
  bool inWorld = false;
  bool suspended = false;  // zero scale
  bool kinematic = false;  // as applied
  bool dirty = false;      // waiting in the list of bodies to rebuild
  uint64_t syncedVersion = ~0ull;
  btTransform written;
  btVector3 lastVelocity{0, 0, 0}, lastAngular{0, 0, 0};  // before the step
  btTransform NodeToBody() const { return btTransform(btQuaternion::getIdentity(), com); }
};

struct JointRec {
  Joint* comp;
  Token tok;
  uint32_t id;
  BodyRec* own = nullptr;
  BodyRec* other = nullptr;  // null: the world
  std::unique_ptr<btTypedConstraint> constraint;
  bool framed = false;     // the resting frame on the other side is known
  btTransform otherFrame;  // in the other body's unscaled node frame, or in the world
};

struct NodeTrack {
  BodyRec* body = nullptr;
  std::vector<ColliderRec*> colliders;
};

struct PhysicsEvent {
  enum Kind : uint8_t { kLeave, kEnter, kStay } kind;
  bool trigger;
  uint64_t key;
  uint64_t serial;
  Collider* a;
  Collider* b;
  Token ta, tb;
  Node* bodyNodeA;  // the body's node when it differs from the collider's, else null
  Node* bodyNodeB;
  Token tna, tnb;
  Vec3 point, normal, velocity;  // normal and velocity as seen from a
};

struct Pair {
  ColliderRec* a;  // the lower id
  ColliderRec* b;
  bool trigger;
  uint64_t serial;
  uint64_t seen;  // step that last found it
  uint64_t born;  // step that first found it
};

// Broadphase pairs worth a look: anything with a trigger, and solids where one is dynamic.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct PhysicsImpl {
  explicit PhysicsImpl(World& w);
  ~PhysicsImpl();

  // Components.
  void Register(Collider& c);
  void Unregister(Collider& c);
  void Register(Body& b);
  void Unregister(Body& b);
  void Register(Joint& j);
  void Unregister(Joint& j);
  void ColliderChanged(Collider& c);
  void BodyChanged(Body& b);
  // Limits changed: applied to the built joint, and its body woken.
  void JointChanged(Joint& j);

  // Brings Bullet up to date with the scene: new and changed objects, moved nodes.
  void Sync();
  void Step(double dt);

  // Placement.
  BodyRec* OwnerOf(const ColliderRec& c) const;
  void Place(ColliderRec& c);
  void Unplace(ColliderRec& c);
  void CreateBody(BodyRec& b);
  void RemoveBody(BodyRec& b);
  void Rebuild(BodyRec& b);
  void SetSuspended(BodyRec& b, bool on);
  void NodeMoved(Node* n, NodeTrack& t);
  void FollowNode(ColliderRec& c);
  void TouchStatic(btCollisionObject* o);
  void Homeless(ColliderRec& c);
  void MarkDirty(BodyRec& b);
  NodeTrack& Track(Node* n);
  void Untrack(Node* n);
  void WriteBack();
  // Puts a continuous body that passed through something solid during the step against it.
  void Sweep(BodyRec& b, const btTransform& from);
  void ApplySettings(BodyRec& b);

  // Joints.
  void BuildJoint(JointRec& j);
  void DropJoint(JointRec& j);
  void ApplyLimits(JointRec& j);

  // Contacts and events.
  ColliderRec* ColliderOf(const btCollisionObject* o, int child) const;
  void ScanContacts();
  void Drop(ColliderRec& c);  // removes its pairs, queueing leaves
  void WakeTouching(ColliderRec& c);
  void QueueStays();
  PhysicsEvent MakeEvent(PhysicsEvent::Kind k, const Pair& p) const;
  void DeliverQueued();
  void DeliverLeaves(const Node& n);  // after a collider or body on n went
  void Deliver(const PhysicsEvent& e);
  static uint64_t Key(const ColliderRec& a, const ColliderRec& b) {
    uint64_t x = a.id, y = b.id;
    return x < y ? (x << 32 | y) : (y << 32 | x);
  }

  World& world;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dyn{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  btRigidBody anchor{0, nullptr, nullptr};  // the world end of joints held to the world

  std::unordered_map<const Collider*, std::unique_ptr<ColliderRec>> colliders;
  std::unordered_map<const Body*, std::unique_ptr<BodyRec>> bodies;
  std::unordered_map<const Joint*, std::unique_ptr<JointRec>> joints;
  std::unordered_map<const Node*, NodeTrack> tracks;
  std::vector<BodyRec*> bodyList;      // in order of creation, for stepping order
  std::vector<ColliderRec*> homeless;  // to be placed
  std::vector<BodyRec*> newBodies, dirtyBodies;
  std::vector<JointRec*> pendingJoints;
  std::vector<btCollisionObject*> touchedStatics;  // awake for one step
  std::map<uint64_t, Pair> pairs;
  std::vector<const Pair*> triggerPairs;  // the trigger pairs in key order, when unchanged
  bool triggerPairsChanged = true;
  std::vector<PhysicsEvent> queue;
  uint32_t nextId = 1;
  uint64_t stepNo = 0, nextSerial = 1;
  bool needStep = true;                                 // something changed since the last simulated step
  bool awake = false;                                   // a body moved in the last simulated step
  std::vector<std::pair<BodyRec*, btTransform>> swept;  // continuous bodies and where they began the step
  bool shutting = false;
  int delivering = 0;  // hooks running
};

}  // namespace mw
