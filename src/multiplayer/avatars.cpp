/*
 * Draws each participant's rig for the other devices and keeps it in step with its owner. The
 * owner's device gathers name, trainer flag and avatar option from the local player when the rig
 * is created, and sends them at start. The receiving handler checks the values and hands them to
 * Present, which sets tag, star and model; the body follower then reads the shown model's scale.
 * Ownership, asked of the shared view, decides whether the body is drawn, the ping watched and the
 * voice state sent. The picker's buttons report to their group, which passes an avatar choice to
 * the local player.
 */
#include "multiplayer/avatars.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/net/net_client.h"
#include "engine/net/voice.h"
#include "engine/render/camera.h"
#include "engine/scene/node.h"
#include "engine/ui/controls.h"
#include "engine/xr/input.h"
#include "multiplayer/local_player.h"
#include "multiplayer/shared_object_view.h"

namespace mw {

namespace {

// The first component of that type on `n` or below it, found by its registered name so that this
// layer needs no link to the rig's own code.
Component* FindByTypeName(Node& n, std::string_view type) {
  // Walking the base chain lets a component of a derived type match too. This node's own
  // components are tried before the children's.
  for (auto& c : n.components())
    for (const TypeInfo* t = c->typeInfo(); t; t = t->base)
      if (t->name == type) return c.get();
  for (Node* ch : n.children())
    if (auto* c = FindByTypeName(*ch, type)) return c;
  return nullptr;
}

// Depth first, and `n` itself is not tested: a match deep under the first child wins over a second
// child of the same name.
Node* FindChild(Node& n, std::string_view name) {
  for (Node* ch : n.children()) {
    if (ch->name() == name) return ch;
    if (Node* d = FindChild(*ch, name)) return d;
  }
  return nullptr;
}

}  // namespace

// ---- AvatarRenderPolicy ----

bool AvatarRenderPolicy::Mine() const {
  // A rig without a shared view counts as this device's own.
  auto* v = GetComponent<SharedObjectView>();
  return !v || v->isMine();
}

// Gathers the own information now, so that OnStart has it ready to send.
void AvatarRenderPolicy::OnCreate() {
  if (!renderer) renderer = FindChild(node(), "Body");
  followTransforms = FindByTypeName(node(), "FollowTransforms");
  if (LocalPlayer::Current()) UpdateAvatarBasedOnSelection();
}

void AvatarRenderPolicy::OnStart() {
  // Ownership is settled once the copy is in the room; it can pass to another device later.
  ShowOwnBody();
  if (auto* v = GetComponent<SharedObjectView>()) v->OwnerChangedEvent.Add(this, [this] { ShowOwnBody(); });
  if (LocalPlayer::Current()) AssignAvatarProperties();
}

void AvatarRenderPolicy::OnDestroy() {
  if (auto* v = GetComponent<SharedObjectView>()) v->OwnerChangedEvent.RemoveAll(this);
}

// The one place that combines ownership and nearness, so a change of either ends here. The
// transform follower runs on the owner's device only; elsewhere it would work against the streamed
// pose.
void AvatarRenderPolicy::ShowOwnBody() {
  const bool mine = Mine();
  if (Node* body = renderer.tryGet()) body->SetActive(!mine && !inTheWay_);
  if (Component* f = followTransforms.tryGet()) f->SetEnabled(mine);
}

void AvatarRenderPolicy::KeepOutOfTheEyes() {
  // Teleported to the same spot, participants stand in one another: a worker whose head is where
  // this device's eyes are would fill the view from the inside, so it is not drawn until it has
  // stepped away.
  constexpr float kNear = 0.3f;
  if (Mine()) return;
  // Looked up among the direct children only, and tried again each frame until it is found.
  if (!head_)
    for (Node* ch : node().children())
      if (ch->name() == "Head") head_ = ch;
  Node* head = head_.tryGet();
  const XrInput* xr = world().Find<XrInput>();
  if (!head || !xr) return;
  const bool near = glm::distance(head->position(), xr->headWorld().position) < kNear;
  // Acts on a change only. With the limit of 0.3, a head 0.2 away hides the body once, and it
  // returns when the distance reaches 0.3.
  if (near == inTheWay_) return;
  inTheWay_ = near;
  ShowOwnBody();
}

void AvatarRenderPolicy::UpdateAvatarBasedOnSelection() {
  LocalPlayer* p = LocalPlayer::Current();
  if (!p) return;
  const int chosen = p->ChosenAvatar();
  // An option outside 0 to 5 falls back to the first model: 5 stays 5, while 6 or -1 becomes 0.
  // The receiver refuses such values, so they must not be sent.
  selectedIndex = chosen >= 0 && chosen < kOptions ? chosen : 0;
  myInformation = {p->PlayerName(), p->PlayerIsTrainer(), selectedIndex};
}

void AvatarRenderPolicy::AssignAvatarProperties() {
  if (!Mine()) return;
  auto* v = GetComponent<SharedObjectView>();
  // Order and types must match what UpdateUserNameRPC tests: text, flag, 32-bit integer.
  net::Values args{myInformation.name, myInformation.trainer, myInformation.option};
  // Outside a room the tag is still written here, as a call to all would.
  if (!v || !v->Send("UpdateUserNameRPC", RemoteTarget::All, true, args)) UpdateUserNameRPC(RemoteArgs{args});
}

void AvatarRenderPolicy::UpdateUserNameRPC(const RemoteArgs& a) {
  const auto& v = a.values;
  // Count and types are settled before any value is read by position; the test below relies on
  // `fits` cutting it short.
  const bool fits = v.size() == 3 && std::holds_alternative<std::string>(v[0]) && std::holds_alternative<bool>(v[1]) &&
                    std::holds_alternative<int32_t>(v[2]);
  if (!fits || !net::IsPlainText(a.Text(0)) || a.Int(2) < 0 || a.Int(2) >= kOptions) {
    world().log().Warning(fmt::format("'{}': a name call that does not fit was ignored", node().name()));
    return;
  }
  const std::string& name = a.Text(0);
  const bool trainer = a.Flag(1);
  const int32_t option = a.Int(2);
  Present({name, trainer, option}, !Mine());
}

// Also called again for a rig already shown, so every model is hidden before one is picked. On the
// owner's copy, or when the option has no model, none is shown and shownOption_ stays -1.
void AvatarRenderPolicy::Present(const avatarInformation& who, bool peersCopy) {
  if (auto* t = userNameText.tryGet()) {
    t->richText = false;  // a name is never markup
    t->SetText(who.name);
  }
  if (auto* s = StarIcon.tryGet()) s->node().SetActive(who.trainer);
  for (auto& o : options)
    if (Node* n = o.tryGet()) n->SetActive(false);
  shownOption_ = -1;
  if (peersCopy && who.option < static_cast<int32_t>(options.size()) && options[who.option].valid()) {
    options[who.option]->SetActive(true);
    shownOption_ = who.option;
  }
}

// ---- AvatarShowcase ----

void AvatarShowcase::OnUpdate() {
  if (shown_) return Component::OnUpdate();
  shown_ = true;
  // Counts only children that carry an avatar policy, so other nodes in between use up no name or
  // option.
  int32_t i = 0;
  for (Node* rig : node().children()) {
    auto* policy = rig->GetComponent<AvatarRenderPolicy>();
    if (!policy) continue;
    // A rig without a shared view counts as own, and ShowOwnBody hides its body; it is switched on
    // again here.
    if (Node* body = policy->renderer.tryGet()) body->SetActive(true);
    const std::string name = i < static_cast<int32_t>(names.size()) ? names[i] : "Trainee " + std::to_string(i);
    // Options repeat after the sixth: the rig with i = 6 shows option 0 again.
    policy->Present({name, i == 0, i % AvatarRenderPolicy::kOptions}, true);
    if (auto* icon = rig->GetComponent<VoiceActivatedIcon>()) {
      if (i == speaking) icon->EnableSoundIcon();
      icon->SetEnabled(false);  // no voice here to switch it back
    }
    ++i;
  }
}

void AvatarRenderPolicy::OnUpdate() {
  KeepOutOfTheEyes();
  CheckPing();
}

void AvatarRenderPolicy::CheckPing() {
  auto* net = world().Find<NetClient>();
  // Without a network client the ping counts as 0, which under the default limit takes a standing
  // warning down.
  const double ping = net ? net->rttMs() : 0;
  if (ping < maxPingAcceptable && !isHighPingMessageActive) return;
  if (!Mine()) return;
  if (ping < maxPingAcceptable) {
    if (Node* p = highPingPanel.tryGet()) p->SetActive(false);
    isHighPingMessageActive = false;
  } else {
    if (Node* p = highPingPanel.tryGet()) p->SetActive(true);
    isHighPingMessageActive = true;
    // Rewritten on every update while the ping is too high, so the number stays current. The
    // fraction is cut off: 45.8 reads "45".
    if (auto* t = highPingText.tryGet()) t->SetText(std::to_string(static_cast<int64_t>(ping)));
  }
}

// ---- BodyUnderHead ----

bool BodyUnderHead::Target(Vec3& feet, float& yaw) const {
  Node* h = head.tryGet();
  if (!h) return false;
  // The head's forward direction laid flat, so that nodding does not tilt the figure. A head
  // facing +X gives atan2(1, 0), a yaw of a quarter turn.
  Vec3 ahead = h->rotation() * Vec3(0, 0, 1);
  ahead.y = 0;
  // Looking straight up or down says nothing of where the body faces: it keeps its way.
  yaw = glm::dot(ahead, ahead) > 1e-4f ? std::atan2(ahead.x, ahead.z) : yaw_;
  const Vec3 facing(std::sin(yaw), 0, std::cos(yaw));
  // The workers differ in build: the eyes of the one shown stand as high as its scale says.
  Vec3 scale(1);
  // No model is shown on the owner's copy, so the scale stays 1 there.
  if (auto* policy = node().GetComponentInParent<AvatarRenderPolicy>(); policy && policy->shownOption() >= 0)
    if (Node* figure = policy->options[static_cast<size_t>(policy->shownOption())].tryGet())
      scale = figure->localScale();
  // Works back from eyes to feet. With the default sizes, a head at height 1.65 facing +Z puts the
  // feet at height 0 and 0.09 behind it; a scale of 1.1 makes the drop 1.815.
  feet = h->position() - Vec3(0, eyeHeight * scale.y, 0) - facing * (eyeForward * scale.z);
  return true;
}

// Takes the first pose without easing, so the figure does not glide in from where it was placed.
void BodyUnderHead::OnStart() {
  Vec3 feet;
  if (!Target(feet, yaw_)) return;
  node().SetPositionAndRotation(feet, glm::angleAxis(yaw_, Vec3(0, 1, 0)));
}

void BodyUnderHead::OnLateUpdate() {
  Vec3 feet;
  float yaw = yaw_;
  if (!Target(feet, yaw)) return;
  const Vec3 at = node().position();
  // The share of the remaining way covered this frame, independent of the frame rate: 0.012 s at a
  // time constant of 0.12 s gives 1 - exp(-0.1), about 0.095. A constant of 0 or less follows at
  // once and avoids the division.
  const float k = followSeconds > 0 ? 1 - std::exp(-static_cast<float>(world().deltaTime()) / followSeconds) : 1;
  const bool jump = glm::length(feet - at) > jumpDistance;
  // Takes the shorter way round: from 3.1 to -3.1 the plain difference is -6.2, the remainder
  // about 0.08. The next line wraps the sum too, so yaw_ stays within half a turn either way.
  float turn = std::remainder(yaw - yaw_, 2 * glm::pi<float>());
  yaw_ = std::remainder(yaw_ + (jump ? turn : turn * k), 2 * glm::pi<float>());
  node().SetPositionAndRotation(jump ? feet : at + (feet - at) * k, glm::angleAxis(yaw_, Vec3(0, 1, 0)));
}

// ---- FaceTheViewer ----

void FaceTheViewer::OnLateUpdate() {
  Camera* cam = ScreenCamera(world());
  if (!cam) return;
  Vec3 away = node().position() - cam->node().position();
  away.y = 0;
  // With the camera straight above or below there is no direction to turn to, so the panel keeps
  // its rotation.
  if (glm::dot(away, away) < 1e-6f) return;
  // A panel faces its own -Z: its +Z points away from the reader.
  node().SetRotation(glm::angleAxis(std::atan2(away.x, away.z), Vec3(0, 1, 0)));
}

// ---- SelectAvatar ----

void SelectAvatar::OnCreate() {
  image = GetComponent<UiImage>();
  if (auto* b = GetComponent<UiButton>()) b->onClick.Add(this, &SelectAvatar::OnSelectThis);
}

// Only tints the button. OnSelectThis raises the event, so the group can mark a button as chosen
// without setting off a choice.
void SelectAvatar::SelectThis() {
  if (auto* i = image.tryGet()) i->SetColor({0.3f, 1, 0.1f, 1});
}

void SelectAvatar::DeselectThis() {
  if (auto* i = image.tryGet()) i->SetColor({1, 1, 1, 1});
}

// ---- AvatarOptionsScript ----

void AvatarOptionsScript::OnCreate() {
  avatars.clear();
  for (SelectAvatar* s : node().GetComponentsInChildren<SelectAvatar>(true)) {
    // The index is the button's place in `avatars`, taken before it is appended; Show looks the
    // button up by it.
    s->index = static_cast<int32_t>(avatars.size());
    s->OnSelected.Add(this, &AvatarOptionsScript::ChoseAvatar);
    avatars.emplace_back(s);
  }
}

// The first button shows as chosen, as the defaults are; nothing is applied.
void AvatarOptionsScript::OnStart() { Show(0); }

// Clears all buttons first, so at most one is marked; an index out of range leaves none marked.
void AvatarOptionsScript::Show(int32_t index) {
  for (auto& a : avatars)
    if (auto* s = a.tryGet()) s->DeselectThis();
  if (index >= 0 && index < static_cast<int32_t>(avatars.size()))
    if (auto* s = avatars[index].tryGet()) s->SelectThis();
}

void AvatarOptionsScript::ChoseAvatar(int32_t index) {
  world().log().Info("Chosing: " + std::to_string(index));
  Show(index);
  // A region group stops here and leaves the player's avatar alone. Any index other than 1 or 2
  // means "in".
  if (isRegionSelection) {
    RegionChosen().Raise(index == 2 ? "asia" : index == 1 ? "eu" : "in");
    return;
  }
  // The picker offers the first six models; anything else is the first.
  if (LocalPlayer* p = LocalPlayer::Current()) p->ChooseAvatar(index >= 1 && index <= 5 ? index : 0);
}

// ---- VoiceActivatedIcon ----

void VoiceActivatedIcon::OnStart() {
  if (!voiceView.valid()) voiceView = Ref<VoiceView>(GetComponent<VoiceView>());
  icon = node().GetComponentInChildren<UiImage>(true);
  if (auto* i = icon.tryGet()) i->node().SetActive(false);
}

void VoiceActivatedIcon::OnUpdate() {
  auto* v = GetComponent<SharedObjectView>();
  if (v && !v->isMine()) return;
  VoiceView* voice = voiceView.tryGet();
  const bool recording = voice && voice->isRecording();
  // Tells on a change only: isActive holds the state last applied by the two icon methods.
  if (recording && !isActive) Tell("EnableSoundIcon");
  if (!recording && isActive) Tell("DisableSoundIcon");
}

// When the call cannot be sent, the icon is switched here directly, so it also works without a
// room.
void VoiceActivatedIcon::Tell(const char* call) {
  auto* v = GetComponent<SharedObjectView>();
  if (!v || !v->Send(call, RemoteTarget::All, true))
    std::string(call) == "EnableSoundIcon" ? EnableSoundIcon() : DisableSoundIcon();
}

void VoiceActivatedIcon::EnableSoundIcon() {
  if (auto* i = icon.tryGet()) i->node().SetActive(true);
  // Set even when there is no icon, or OnUpdate would tell the same state again on every update.
  isActive = true;
}

void VoiceActivatedIcon::DisableSoundIcon() {
  if (auto* i = icon.tryGet()) i->node().SetActive(false);
  isActive = false;
}

// ---- developer aids ----

void VoiceManager::OnUpdate() {
  auto* in = world().Find<XrInput>();
  if (!in) return;
  auto* chat = world().Find<VoiceChat>();
  if (in->key(Key::A).pressed) {
    world().log().Info("Active");
    if (chat) chat->transmit = true;
  }
  // Tested after A, so with both pressed in one frame sending ends up off.
  if (in->key(Key::S).pressed) {
    world().log().Info("Deactive");
    if (chat) chat->transmit = false;
  }
}

void ChangeName::OnStart() {
  if (auto* v = node().GetComponentInParent<SharedObjectView>())
    node().SetName(fmt::format("ActorNumber {0}", v->owner()));
}

}  // namespace mw

MW_REGISTER(mw::AvatarRenderPolicy)
MW_REGISTER(mw::AvatarShowcase)
MW_REGISTER(mw::BodyUnderHead)
MW_REGISTER(mw::FaceTheViewer)
MW_REGISTER(mw::SelectAvatar)
MW_REGISTER(mw::AvatarOptionsScript)
MW_REGISTER(mw::VoiceActivatedIcon)
MW_REGISTER(mw::VoiceManager)
MW_REGISTER(mw::ChangeName)
