// Trigger and collision pairs: found in Bullet's contact manifolds after a step, compared with
// the pairs of the step before, and delivered as enter, stay and leave hooks.
#include <algorithm>

#include "engine/physics/physics_impl.h"

namespace mw {

namespace {

// Two solids stay in contact until they are this far apart, so a resting contact does not
// flicker between enter and leave.
constexpr btScalar kKeepContact = 0.01f;

struct Side {
  const ColliderRec* collider = nullptr;
  const BodyRec* body = nullptr;
  bool trigger = false;
  bool dynamic = false;
};

Side SideOf(const btCollisionObject* o) {
  Side s;
  if (o->getUserIndex() == kColliderObject) {
    s.collider = static_cast<const ColliderRec*>(o->getUserPointer());
    s.body = s.collider->body;
    s.trigger = s.collider->trigger;
  } else if (o->getUserIndex() == kBodyObject) {
    s.body = static_cast<const BodyRec*>(o->getUserPointer());
    s.dynamic = !s.body->kinematic;
  }
  return s;
}

btVector3 VelocityAt(const ColliderRec& c, const btVector3& p) {
  const BodyRec* b = c.body;
  if (!b || !b->rb) return btVector3(0, 0, 0);
  btVector3 r = p - b->rb->getCenterOfMassPosition();
  if (b->kinematic) return b->rb->getLinearVelocity() + b->rb->getAngularVelocity().cross(r);
  return b->lastVelocity + b->lastAngular.cross(r);
}

}  // namespace

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  Side a = SideOf(static_cast<btCollisionObject*>(p0->m_clientObject));
  Side b = SideOf(static_cast<btCollisionObject*>(p1->m_clientObject));
  if (a.body && a.body == b.body) return false;  // parts of one body
  if (a.trigger || b.trigger) return true;
  return a.dynamic || b.dynamic;
}

ColliderRec* PhysicsImpl::ColliderOf(const btCollisionObject* o, int child) const {
  if (o->getUserIndex() == kColliderObject) return static_cast<ColliderRec*>(o->getUserPointer());
  if (o->getUserIndex() != kBodyObject) return nullptr;
  auto* cs = static_cast<const btCompoundShape*>(o->getCollisionShape());
  if (child < 0 || child >= cs->getNumChildShapes()) return nullptr;
  return static_cast<ColliderRec*>(cs->getChildShape(child)->getUserPointer());
}

namespace {

// The world box of one shape of an object: a compound's child, or the object's own shape.
void ShapeAabb(const btCollisionObject* o, int child, btVector3& lo, btVector3& hi) {
  const btCollisionShape* shape = o->getCollisionShape();
  btTransform t = o->getWorldTransform();
  if (o->getUserIndex() == kBodyObject) {
    auto* cs = static_cast<const btCompoundShape*>(shape);
    t = t * cs->getChildTransform(child);
    shape = cs->getChildShape(child);
  }
  shape->getAabb(t, lo, hi);
}

// A manifold that is not brought up to date (a compound's child pair, two objects that the
// dispatcher no longer steps) keeps its last points for as long as the objects' boxes overlap; a
// trigger's point whose two shapes are apart is old and overlaps nothing.
bool StillTouching(const btPersistentManifold& m, const btManifoldPoint& p) {
  btVector3 lo0, hi0, lo1, hi1;
  ShapeAabb(m.getBody0(), p.m_index0, lo0, hi0);
  ShapeAabb(m.getBody1(), p.m_index1, lo1, hi1);
  return TestAabbAgainstAabb2(lo0, hi0, lo1, hi1);
}

}  // namespace

PhysicsEvent PhysicsImpl::MakeEvent(PhysicsEvent::Kind k, const Pair& p) const {
  auto bodyNode = [](const ColliderRec& c) -> Node* {
    return c.body && c.body->node != c.node ? c.body->node : nullptr;
  };
  PhysicsEvent e{};
  e.kind = k;
  e.trigger = p.trigger;
  e.key = Key(*p.a, *p.b);
  e.serial = p.serial;
  e.a = p.a->comp;
  e.b = p.b->comp;
  e.ta = p.a->tok;
  e.tb = p.b->tok;
  e.bodyNodeA = bodyNode(*p.a);
  e.bodyNodeB = bodyNode(*p.b);
  if (e.bodyNodeA) e.tna = e.bodyNodeA->token();
  if (e.bodyNodeB) e.tnb = e.bodyNodeB->token();
  return e;
}

void PhysicsImpl::ScanContacts() {
  struct Fresh {
    uint64_t key;
    btVector3 point, normal, velocity;  // as seen from the pair's a
  };
  std::vector<Fresh> fresh;
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      ColliderRec* c0 = ColliderOf(m->getBody0(), p.m_index0);
      ColliderRec* c1 = ColliderOf(m->getBody1(), p.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      const uint64_t key = Key(*c0, *c1);
      auto it = pairs.find(key);
      const bool trigger = c0->trigger || c1->trigger;
      if (trigger && !StillTouching(*m, p)) continue;
      const bool known = it != pairs.end();
      if (p.getDistance() > (known && !trigger ? kKeepContact : 0)) continue;
      if (known) {
        it->second.seen = stepNo;
        continue;
      }
      ColliderRec* a = c0->id < c1->id ? c0 : c1;
      ColliderRec* b = a == c0 ? c1 : c0;
      pairs.emplace(key, Pair{a, b, trigger, nextSerial++, stepNo, stepNo});
      triggerPairsChanged = true;
      btVector3 point = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
      btVector3 normal = a == c0 ? p.m_normalWorldOnB : -p.m_normalWorldOnB;  // toward a
      fresh.push_back({key, point, normal, VelocityAt(*a, point) - VelocityAt(*b, point)});
    }
  }
  std::vector<PhysicsEvent> stays;
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->second.seen != stepNo) {
      queue.push_back(MakeEvent(PhysicsEvent::kLeave, it->second));
      it = pairs.erase(it);
      triggerPairsChanged = true;
      continue;
    }
    if (it->second.trigger && it->second.born != stepNo) stays.push_back(MakeEvent(PhysicsEvent::kStay, it->second));
    ++it;
  }
  std::sort(fresh.begin(), fresh.end(), [](const Fresh& x, const Fresh& y) { return x.key < y.key; });
  for (const Fresh& f : fresh) {
    PhysicsEvent e = MakeEvent(PhysicsEvent::kEnter, pairs.at(f.key));
    e.point = ToVec(f.point);
    e.normal = ToVec(f.normal);
    e.velocity = ToVec(f.velocity);
    queue.push_back(e);
  }
  queue.insert(queue.end(), stays.begin(), stays.end());
}

void PhysicsImpl::QueueStays() {
  // Resting overlaps are the common case: keep their list between steps.
  if (triggerPairsChanged) {
    triggerPairs.clear();
    for (auto& [key, p] : pairs)
      if (p.trigger) triggerPairs.push_back(&p);
    triggerPairsChanged = false;
  }
  for (const Pair* p : triggerPairs) queue.push_back(MakeEvent(PhysicsEvent::kStay, *p));
}

void PhysicsImpl::Drop(ColliderRec& c) {
  WakeTouching(c);
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->second.a == &c || it->second.b == &c) {
      queue.push_back(MakeEvent(PhysicsEvent::kLeave, it->second));
      it = pairs.erase(it);
      triggerPairsChanged = true;
    } else {
      ++it;
    }
  }
}

void PhysicsImpl::WakeTouching(ColliderRec& c) {
  // Bullet does not wake a body when what it rests on moves or goes; do it here.
  for (auto& [key, p] : pairs) {
    if (p.trigger || (p.a != &c && p.b != &c)) continue;
    for (ColliderRec* x : {p.a, p.b})
      if (x->body && x->body->inWorld && !x->body->kinematic) x->body->rb->activate(true);
  }
}

void PhysicsImpl::DeliverQueued() {
  // Hooks may queue more (a collider switched off inside one); those go in the next round.
  std::vector<PhysicsEvent> list;
  while (!queue.empty()) {
    list.swap(queue);
    for (const PhysicsEvent& e : list) Deliver(e);
    list.clear();
    if (queue.empty()) queue.swap(list);  // keep the capacity for the next step
  }
}

void PhysicsImpl::DeliverLeaves(const Node& n) {
  // Switched off inside a hook, the leaves wait until that hook's event has reached everyone,
  // so each receiver hears enter before leave. A collider about to be freed cannot wait.
  if (delivering == 0 || n.destroyed()) DeliverQueued();
}

void PhysicsImpl::Deliver(const PhysicsEvent& e) {
  struct Depth {
    int& d;
    explicit Depth(int& counter) : d(counter) { ++d; }
    ~Depth() { --d; }
  } depth(delivering);
  auto alive = [&] { return e.ta->alive && e.tb->alive; };
  if (!alive()) return;
  if (e.kind != PhysicsEvent::kLeave) {
    auto it = pairs.find(e.key);
    if (it == pairs.end() || it->second.serial != e.serial) return;
  }
  const char* where = e.trigger ? "trigger hook" : "collision hook";
  // Calls one side's hook on every component of a node; false once someone destroyed a party.
  auto onNode = [&](Node* n, Collider& other, const Collision& col) {
    // A copy, not a reference: it outlives the node when a hook destroys it.
    Token nodeTok = n->token();  // NOLINT(performance-unnecessary-copy-initialization)
    const size_t count = n->components().size();
    for (size_t i = 0; i < count && i < n->components().size(); ++i) {
      Component* c = n->components()[i].get();
      // As World::Guard, without building a function object for every hook.
      try {
        if (e.trigger) {
          if (e.kind == PhysicsEvent::kEnter)
            c->OnTriggerEnter(other);
          else if (e.kind == PhysicsEvent::kStay)
            c->OnTriggerStay(other);
          else
            c->OnTriggerLeave(other);
        } else if (e.kind == PhysicsEvent::kEnter) {
          c->OnCollisionEnter(col);
        } else if (e.kind == PhysicsEvent::kLeave) {
          c->OnCollisionLeave(col);
        }
      } catch (const std::exception& ex) {
        world.log().ScriptFailure(where, ex.what());
      }
      if (!nodeTok->alive || !alive()) return false;
    }
    return true;
  };
  const Collision ca{e.a, e.b, e.point, e.normal, e.velocity};
  const Collision cb{e.b, e.a, e.point, -e.normal, -e.velocity};
  Node* nb = &e.b->node();
  Token nbTok = nb->token();
  if (!onNode(&e.a->node(), *e.b, ca)) return;
  if (e.bodyNodeA && e.tna->alive && !onNode(e.bodyNodeA, *e.b, ca)) return;
  if (!nbTok->alive || !onNode(nb, *e.a, cb)) return;
  if (e.bodyNodeB && e.tnb->alive) onNode(e.bodyNodeB, *e.a, cb);
}

}  // namespace mw
