/*
 * Turns cloth movement over a surface into progress, faded dirt and a finished event that other
 * devices receive too. Trigger callbacks note whether the cloth is in range, and OnPhysicsStep
 * adds time while it moves, then updates the dirt materials and the circle. ProgressCircle only
 * stores a target there and eases toward it in its own OnUpdate. Cleaning is a separate countdown
 * that needs contact but no movement.
 */
#include "interaction/surface_cleaner.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/node.h"
#include "multiplayer/shared_object_view.h"
#include "session/platform.h"

namespace mw {

// ---- ProgressCircle ----

void ProgressCircle::Show(float value) {
  fill_ = value;
  // Rounds to the nearest whole percent, with halves going to the even number in the default
  // rounding mode: 0.125 shows 12%, 0.375 shows 38%.
  text_ = fmt::format("{}%", static_cast<int>(std::nearbyint(fill_ * 100.0f)));
  if (UiImage* i = _progressImage.tryGet()) i->SetFillAmount(fill_);
  if (UiText* t = _completionText.tryGet()) t->SetText(text_);
}

void ProgressCircle::SetProgress(float progress, bool updateImmediatly) {
  _targetProgress = std::clamp(progress, 0.0f, 1.0f);
  if (updateImmediatly) {
    _currentProgress = _targetProgress;
    Show(_currentProgress);
  }
}

void ProgressCircle::Reset() {
  _currentProgress = _targetProgress = 0;
  Show(0);
}

void ProgressCircle::OnUpdate() {
  // An exact comparison works because the clamps below stop at the target itself. At 0.49 with a
  // target of 0.5 and a step of 0.02, the result is 0.5 and not 0.51.
  if (_currentProgress == _targetProgress) return;
  float step = _fillSpeed * static_cast<float>(world().deltaTime());
  if (_targetProgress > _currentProgress)
    _currentProgress = std::clamp(_currentProgress + step, 0.0f, _targetProgress);
  else
    _currentProgress = std::clamp(_currentProgress - step, _targetProgress, 1.0f);
  Show(_currentProgress);
}

// ---- SurfaceCleaner ----

void SurfaceCleaner::OnCreate() {
  Cleaned.SetOwner(this);
  isClothInRange = false;
  timeUnderCleaning = 0.2f;
  if (ProgressCircle* c = progCircle.tryGet()) c->Reset();
}

void SurfaceCleaner::OnTriggerEnter(Collider& other) {
  if (other.node().name() != "S_Cloth") return;
  cleaning_cloth = Ref<Node>(&other.node());
  isClothInRange = true;
}

void SurfaceCleaner::OnTriggerLeave(Collider& other) {
  if (other.node().name() != "S_Cloth") return;
  cleaning_cloth.reset();
  isClothInRange = false;
}

// The list is shared by all surfaces, so wiping one changes every material in it. While it is
// empty the progress still counts, but no dirt fades.
void SurfaceCleaner::SetDirt(float value) {
  for (auto& m : dirtMat())
    if (Material* mat = m.tryGet()) mat->SetFloat("_Transtion1", value);
}

void SurfaceCleaner::OnPhysicsStep() {
  Node* cloth = cleaning_cloth.tryGet();
  if (!isClothInRange || !cloth) return;
  cleaning_cloth_current_position = cloth->position();
  // Returning here leaves the last position alone, so slow movement adds up until it exceeds the
  // dead zone instead of being lost step by step.
  if (glm::length(cleaning_cloth_current_position - cleaning_cloth_last_position) <= deadzone) return;
  // Each counted step is worth three times its length. With a 0.02 s step that is 0.06, so going
  // from the initial 0.2 to 1.25 takes 18 counted steps.
  timeUnderCleaning += 3 * static_cast<float>(world().physicsStep());
  SetDirt(transitionMaxValue * timeUnderCleaning / transitionDuration);
  progCircle->SetProgress(timeUnderCleaning / transitionDuration, false);
  if (timeUnderCleaning >= transitionDuration) {
    world().log().Info("Cleaning Complete!");
    CleaningDone().Raise();
    // The mark travels with the call, so that the receiving side can hand it to RaiseFromPeer.
    const PeerMark mark = Cleaned.RaiseOwn();
    Platform* p = Platform::Instance();
    if (p && p->multiplayerEnabled)
      if (auto* view = GetComponent<SharedObjectView>()) {
        net::Values args;
        mark.AppendTo(args);
        view->Send("CleaningDoneRPC", RemoteTarget::Others, false, std::move(args));
      }
  }
  cleaning_cloth_last_position = cleaning_cloth_current_position;
}

// Repeats a peer's finish locally, raising the events in the same order as the sender did. It
// sends nothing itself, so the message does not bounce between devices.
void SurfaceCleaner::CleaningDoneRPC(const RemoteArgs& a) {
  CleaningDone().Raise();
  Cleaned.RaiseFromPeer(PeerMark::From(a.values, 0));
  progCircle->SetProgress(1, false);
  SetDirt(transitionMaxValue);
}

void DirtMaterials::OnStart() {
  auto& list = SurfaceCleaner::dirtMat();
  // Replaces whatever the list held, so of several such components the last to start decides its
  // contents.
  list.clear();
  for (auto& m : materials)
    if (m.valid()) list.push_back(m);
}

// ---- Cleaning ----

void Cleaning::Timeleft() {
  // A negative value marks the countdown as finished, so touching the surface again cannot raise
  // the event a second time.
  if (timeleft < 0) return;
  timeleft -= static_cast<float>(world().deltaTime());
  if (timeleft < 0) {
    active = false;
    if (CollisionBox* c = CleaningCollider.tryGet()) c->SetEnabled(false);
    if (Node* n = CleaningGO.tryGet()) n->SetActive(false);
    world().log().Info("Timeleft");
    cleaning.Raise();
  }
}

void Cleaning::OnUpdate() {
  if (!active) return;
  Timeleft();
  // Turns remaining time into a rising fill: 5 s left gives 0, 2 s gives 0.6 and 0 s gives 1.
  SliderFiller = Remap(timeleft, 5, 0, 0, 1);
  if (Material* m = Cleaningmaterial.tryGet()) m->SetFloat("_Transtion1", SliderFiller);
  if (UiSlider* slider = fillAmount.tryGet()) slider->SetValue(SliderFiller);
}

void Cleaning::OnTriggerEnter(Collider& other) {
  if (other.node().CompareTag("Cloth")) active = true;
}
void Cleaning::OnTriggerLeave(Collider& other) {
  // Only pauses the countdown; timeleft is kept and goes on from there at the next contact.
  if (other.node().CompareTag("Cloth")) active = false;
}

}  // namespace mw

MW_REGISTER(mw::ProgressCircle)
MW_REGISTER(mw::SurfaceCleaner)
MW_REGISTER(mw::DirtMaterials)
MW_REGISTER(mw::Cleaning)
