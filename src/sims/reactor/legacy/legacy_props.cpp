/*
 * Moves, fades and times the props that the steps use, and reports progress or completion by
 * raising events to which the steps attach themselves. Most components advance in OnUpdate behind
 * a flag that switches them on, while the fader runs as a coroutine. The wipe timers share one
 * countdown that runs while the cloth is inside the trigger, and the derived types decide what
 * shows the progress and what happens at the end. In a session the reactor's and the basket's
 * timers also tell the other devices.
 */
#include "sims/reactor/legacy/legacy_props.h"

#include <fmt/format.h>

#include <algorithm>
#include <glm/glm.hpp>

#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "multiplayer/shared_object_view.h"
#include "session/platform.h"

namespace mw {

MW_ENUM_NAMES(Mode, {"Lerp", 0}, {"MoveTowards", 1})

namespace {
// The engine's vector equality: the squared length of the difference below 1e-10.
bool Same(const Vec3& a, const Vec3& b) {
  const Vec3 d = a - b;
  // Comparing squares saves the root: 1e-10 squared corresponds to a distance of 0.00001.
  return glm::dot(d, d) < 1e-10f;
}
Vec3 MoveTowards(const Vec3& from, const Vec3& to, float maxStep) {
  const Vec3 d = to - from;
  const float len = glm::length(d);
  // Landing exactly on the target prevents overshoot and lets Same succeed. From 0 to 1 with steps
  // of 0.3 the values are 0.3, 0.6, 0.9 and 1. The zero test guards the division below when
  // maxStep is negative.
  if (len <= maxStep || len == 0) return to;
  return from + d / len * maxStep;
}
bool InSession() {
  // Without a platform instance the device counts as working alone.
  Platform* p = Platform::Instance();
  return p && p->multiplayerEnabled;
}
}  // namespace

// ---- LerpScale ----

void LerpScale::Run(Vec3 target, std::vector<Ref<Node>>* obj, bool istrue, Mode _mode, float _speed) {
  targetScale = target;
  SetEnabled(true);
  currentgameobj->clear();
  // The caller's list is used through its pointer, not copied, so it must stay alive while the
  // scaling runs. A null list selects the component's own.
  currentgameobj = obj ? obj : &own_;
  speed = _speed;
  mode = _mode;
  IsActive = istrue;
}

void LerpScale::Run(Vec3 target, Node* _obj, bool istrue, Mode _mode, float _speed) {
  targetScale = target;
  SetEnabled(true);
  currentgameobj->clear();
  currentgameobj->emplace_back(_obj);
  speed = _speed;
  mode = _mode;
  IsActive = istrue;
}

void LerpScale::OnUpdate() {
  if (!IsActive) return;
  const float dt = static_cast<float>(world().deltaTime());
  for (const Ref<Node>& r : *currentgameobj) {
    Node& n = *r;
    const Vec3 now = n.localScale();
    // MoveTowards goes at constant speed, Lerp covers a share of what is left. With speed 2 and a
    // frame of 0.02 s, going from 0 to 1, the first adds 0.04 each frame, the second 0.04 and then
    // 0.0384. The clamp stops a long frame from overshooting.
    if (mode == Mode::MoveTowards)
      n.SetLocalScale(MoveTowards(now, targetScale, speed * dt));
    else
      n.SetLocalScale(now + (targetScale - now) * std::clamp(speed * dt, 0.0f, 1.0f));
  }
  // The count runs on over frames: an object that is there counts again in every frame.
  for (size_t i = 0; i < currentgameobj->size(); ++i) {
    if (!Same((*currentgameobj)[i]->localScale(), targetScale)) continue;
    ++count;
    if (count == static_cast<int>(currentgameobj->size())) {
      SetEnabled(false);
      LerpComplete.Raise();
      IsActive = false;
      count = 0;
    }
  }
}

// ---- LerpPos ----

void LerpPos::OnUpdate() {
  if (!checklerp) return;
  Node& moving = *BB_Basket;
  const Vec3 to = target->position();
  moving.SetPosition(MoveTowards(moving.position(), to, Ttime * static_cast<float>(world().deltaTime())));
  // Raised again in each update for as long as checklerp stays set, so the listener has to clear
  // it.
  if (Same(target->position(), moving.position())) {
    world().log().Info("Lerped");
    PosLerp.Raise();
  }
}

// ---- Fader ----

void Fader::OnStart() { rend = Ref<Renderer>(GetComponent<Renderer>()); }

void Fader::Write(float alpha) {
  // Works on a copy, so fadeColor keeps its own alpha.
  Color c = fadeColor;
  c.a = alpha;
  rend->material()->SetColor("_Color", c);
}

Routine Fader::FadeRoutine(float alphaIn, float alphaOut) {
  float timer = 0;
  // A duration of zero still gives one pass, with the final alpha at once. FadeingEffect is raised
  // after every frame of the fade, not just at its end.
  while (timer <= fadeDuration) {
    const float f = fadeDuration > 0 ? std::clamp(timer / fadeDuration, 0.0f, 1.0f) : 1.0f;
    Write(alphaIn + (alphaOut - alphaIn) * f);
    timer += static_cast<float>(world().deltaTime());
    co_await NextFrame{};
    FadeingEffect.Raise();
  }
  // The loop usually stops short of the end: with a duration of 1 and frames of 0.3 the last pass
  // is at 0.9, so the final value is written here.
  Write(alphaOut);
}

// ---- wipe timers ----

void WipeTimer::Timeleft() {
  if (timeleft >= 0) timeleft -= static_cast<float>(world().deltaTime());
  // Tested after the subtraction, so the frame that crosses zero also ends the wipe; exactly zero
  // does not end it yet.
  if (timeleft < 0) {
    active = false;
    TimeUsedUp();
  }
}

void WipeTimer::OnUpdate() {
  if (!active) return;
  Timeleft();
  // Five seconds left give 0, 2.5 give 0.5 and none gives 1, so the 5 has to agree with the time
  // the countdown starts from.
  ShowProgress(Remap(timeleft, 5, 0, 0, 1));
}

void WipeTimer::OnTriggerEnter(Collider& other) {
  if (!other.node().CompareTag("Cloth")) return;
  active = true;
  ClothEntered();
}

void WipeTimer::OnTriggerLeave(Collider& other) {
  // Leaving only pauses: timeleft is kept, and the countdown goes on from there when the cloth
  // returns.
  if (other.node().CompareTag("Cloth")) active = false;
}

void WipeTimer::Tell(const char* call, net::Values args) {
  if (!InSession()) return;
  if (auto* view = node().GetComponentInParent<SharedObjectView>())
    view->Send(node(), call, RemoteTarget::Others, false, std::move(args));
}

void CleaningFunctionality::ClothEntered() {
  // The cloth may leave and return many times during a wipe, but the start is announced once until
  // isStarted is reset.
  if (isStarted) return;
  isStarted = true;
  started.Raise();
  Tell("OnCleaningStartedRPC");
}

void CleaningFunctionality::TimeUsedUp() {
  world().log().Info("Timeleft");
  const PeerMark mark = cleaning.RaiseOwn();
  isStarted = false;
  net::Values args;
  mark.AppendTo(args);
  Tell("OnCleaningFinishRPC", std::move(args));
}

void CleaningFunctionality::OnCleaningFinishRPC(const RemoteArgs& a) {
  // The countdown here is left alone, so this device's own end can still follow the peer's.
  isStarted = false;
  cleaning.RaiseFromPeer(PeerMark::From(a.values, 0));
}

// The reactor's material is handed over by the step, on a device whose step is still speaking
// perhaps after a peer's cloth has come into the trigger: until then the wipe runs and its
// progress shows on the slider alone.
void CleaningFunctionality::ShowProgress(float p) {
  reatorFiller = p;
  if (Material* m = reactormaterial.tryGet()) m->SetFloat("_Opacity", p);
  fillAmount->SetValue(p);
}

void CleaningBB::TimeUsedUp() {
  world().log().Info(fmt::format("event checking{}", world().time()));
  const PeerMark mark = cleaningBB.RaiseOwn();
  net::Values args;
  mark.AppendTo(args);
  Tell("OnBasketCleanedRPC", std::move(args));
}

void CleaningBB::OnBasketCleanedRPC(const RemoteArgs& a) {
  if (timeleft < 0) return;  // this device's own end came first
  // Marks the wipe as ended, so a later message is dropped by the test above. With active off
  // OnUpdate no longer draws, hence the full progress is shown by hand.
  timeleft = -1;
  active = false;
  ShowProgress(1);
  cleaningBB.RaiseFromPeer(PeerMark::From(a.values, 0));
}

void CleaningBB::ShowProgress(float p) {
  bb_dirtMat = p;
  bbDirtLeft->material()->SetFloat("_Transition", p);
  bbDirtRight->material()->SetFloat("_Transition", p);
  fillAmount->SetValue(p);
}

void CleaningVeskMainBeams::TimeUsedUp() {
  world().log().Info(fmt::format("event checking{}", world().time()));
  // Raised on this device only; unlike the other two wipes nothing is sent to peers.
  CleaningBeam.Raise();
}

void CleaningVeskMainBeams::ShowProgress(float p) {
  vesk_dirtMat = p;
  matMainBeam_dirt->SetFloat("_Transition", p);
  fillAmount->SetValue(p);
}

// ---- Raycasttest ----

void Raycasttest::Raycast_Test() {
  Node& head = *Headset;
  auto* physics = world().Find<PhysicsWorld>();
  if (!physics) return;
  std::optional<RayHit> h = physics->CastRay(head.position(), glm::normalize(head.forward()), 50);
  // Raised in every update while ray is set and the head faces the cloth within 50 units, so
  // listeners must expect repeats.
  if (h && h->collider && h->collider->node().CompareTag("Cloth")) checkObj.Raise();
}

void Raycasttest::OnUpdate() {
  if (ray) Raycast_Test();
}

// ---- UI_Handler ----

Node* HitBodyObject(const PointerHitData& hit) {
  // The body's node is preferred because the collider may sit on another node than its body. The
  // result can be null, which callers have to check.
  if (Collider* c = hit.collider.tryGet())
    if (Body* b = c->body()) return &b->node();
  return hit.target.tryGet();
}

const std::vector<std::string>& UI_Handler::Checks() {
  static const std::vector<std::string> kChecks = {
      "Orientation should be marked on the wall", "Support ring should be levelled and clean from any unwanted debris",
      "Reactor Internal diameters should be verified",
      "Ladder/Cables should not be tangled. Scaffold should be closed for free movement"};
  return kChecks;
}

void UI_Handler::OnCreate() {
  count = 0;
  Instructions = Checks();
  instruct->SetText(Instructions[0]);
  straightPointer->Selected.Add(this, &UI_Handler::ShowNext_Text);
}

void UI_Handler::OnDestroy() {
  // The pointer may already be gone when this is destroyed, so it is looked up with tryGet.
  if (RayPointer* p = straightPointer.tryGet()) p->Selected.Remove(this, &UI_Handler::ShowNext_Text);
}

void UI_Handler::ShowNext_Text(PointerHitData s) {
  Node* hit = HitBodyObject(s);
  if (!hit || !hit->CompareTag("Next")) return;
  ++count;
  // The fourth text has index 3. Further selections leave it standing but still raise UI_Next,
  // with 4 and upwards.
  if (count <= 3) instruct->SetText(Instructions[static_cast<size_t>(count)]);
  UI_Next().Raise(count);
}

}  // namespace mw

MW_REGISTER(mw::LerpScale)
MW_REGISTER(mw::LerpPos)
MW_REGISTER(mw::Fader)
MW_REGISTER(mw::CleaningFunctionality)
MW_REGISTER(mw::CleaningBB)
MW_REGISTER(mw::CleaningVeskMainBeams)
MW_REGISTER(mw::Raycasttest)
MW_REGISTER(mw::BB_Left_Interactable)
MW_REGISTER(mw::BB_Right_Interactable)
MW_REGISTER(mw::UI_Handler)
