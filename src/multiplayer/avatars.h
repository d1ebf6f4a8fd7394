#pragma once
// Participants as the others see them: the avatar model each chose on the profile screen, a name
// tag, a star for the trainer and a speaker icon while they talk; the profile screen's picker;
// the warning the own user sees when the room's round trip is slow. The owner of a rig tells the
// others who it is once, kept by the room for those who join later.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/scene_event.h"
#include "engine/content/types.h"
#include "engine/net/remote_call.h"
#include "engine/net/voice.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/world.h"
#include "engine/ui/graphics.h"

namespace mw {

class SharedObjectView;

struct avatarInformation {
  std::string name;
  bool trainer = false;
  int32_t option = 0;
};

// On a rig's root, beside its shared view.
class AvatarRenderPolicy : public Component {
  MW_TYPE(AvatarRenderPolicy, Component)
 public:
  static constexpr int kOptions = 6;

  Ref<Node> renderer;  // the body; default: the child named "Body"
  MW_FIELD(renderer)
  Ref<UiText> userNameText;
  MW_FIELD(userNameText)
  Ref<UiImage> StarIcon;
  MW_FIELD(StarIcon)
  std::vector<Ref<Node>> options;  // one model per avatar option, at least six
  MW_FIELD(options)
  Ref<Node> highPingPanel;
  MW_FIELD(highPingPanel)
  Ref<UiText> highPingText;
  MW_FIELD(highPingText)
  int32_t maxPingAcceptable = 30;  // milliseconds from which the warning shows
  MW_FIELD(maxPingAcceptable)

  const avatarInformation& information() const { return myInformation; }
  int32_t shownOption() const { return shownOption_; }  // -1: none
  bool highPingShown() const { return isHighPingMessageActive; }

  void UpdateAvatarBasedOnSelection();
  void AssignAvatarProperties();
  // Name (plain text), trainer, option 0 to 5; only the rig's owner may send it.
  void UpdateUserNameRPC(const RemoteArgs& a);
  MW_REMOTE_OWNER(UpdateUserNameRPC)
  void CheckPing();
  // Shows the participant: tag, star and, on another device's copy, the chosen model.
  void Present(const avatarInformation& who, bool peersCopy);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  bool Mine() const;
  void ShowOwnBody();
  void KeepOutOfTheEyes();
  avatarInformation myInformation;
  int32_t selectedIndex = 0;
  int32_t shownOption_ = -1;
  bool isHighPingMessageActive = false;
  Ref<Component> followTransforms;
  Ref<Node> head_;         // the copy's streamed head
  bool inTheWay_ = false;  // that head is where this device's eyes are
};

// Shows the avatar rigs below it as another device would, one option each in order, with the
// given names; the first is the trainer and `speaking` talks. For pictures of the avatars.
class AvatarShowcase : public Component {
  MW_TYPE(AvatarShowcase, Component)
 public:
  std::vector<std::string> names;
  MW_FIELD(names)
  int32_t speaking = -1;
  MW_FIELD(speaking)

 protected:
  void OnUpdate() override;

 private:
  bool shown_ = false;
};

// Keeps a rig's worker under the rig's head, on the own copy (tracked) and on the others' copies
// (streamed): the figure stands with its eyes at the head, upright, turned with the head's yaw,
// and eases toward it so that the small motions of a head and the steps of its stream do not
// shake it. A move farther than `jumpDistance` (a teleport) is followed at once.
class BodyUnderHead : public Component {
  MW_TYPE(BodyUnderHead, Component)
 public:
  Ref<Node> head;
  MW_FIELD(head)
  float eyeHeight = 1.65f;  // the figure's eyes above its feet, at the scale of 1
  MW_FIELD(eyeHeight)
  float eyeForward = 0.09f;  // and in front of its middle
  MW_FIELD(eyeForward)
  float followSeconds = 0.12f;  // time constant of the easing
  MW_FIELD(followSeconds)
  float jumpDistance = 1.5f;
  MW_FIELD(jumpDistance)

 protected:
  void OnStart() override;
  void OnLateUpdate() override;

 private:
  // Where the figure belongs now: feet and yaw (radians about +Y, 0 facing +Z).
  bool Target(Vec3& feet, float& yaw) const;
  float yaw_ = 0;
};

// Keeps a panel turned about the vertical toward the device's screen camera, so that a name tag
// reads from wherever one stands.
class FaceTheViewer : public Component {
  MW_TYPE(FaceTheViewer, Component)

 protected:
  void OnLateUpdate() override;
};

// An option button of the picker: raises OnSelected with its index when clicked.
class SelectAvatar : public Component {
  MW_TYPE(SelectAvatar, Component)
 public:
  int32_t index = 0;  // given by its group
  SceneEvent<int32_t> OnSelected;
  MW_FIELD(OnSelected)

  void OnSelectThis() { OnSelected.Raise(index); }
  MW_ACTION(OnSelectThis)
  void SelectThis();
  void DeselectThis();

 protected:
  void OnCreate() override;

 private:
  Ref<UiImage> image;
};

// The profile screen's group of option buttons: the avatar, or the room service's region.
class AvatarOptionsScript : public Component {
  MW_TYPE(AvatarOptionsScript, Component)
 public:
  bool isRegionSelection = false;
  MW_FIELD(isRegionSelection)
  // The region chosen: "in", "eu" or "asia"; the network manager applies it.
  static inline WorldLocal<Event<const std::string&>> RegionChosen;

  void ChoseAvatar(int32_t index);
  void OnAvatarSelect(int32_t index) { ChoseAvatar(index); }
  MW_ACTION(OnAvatarSelect)
  const std::vector<Ref<SelectAvatar>>& buttons() const { return avatars; }

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  void Show(int32_t index);
  std::vector<Ref<SelectAvatar>> avatars;
};

// The speaker icon of a rig: the owner's device tells every device when its user starts and stops
// talking (its voice view records), kept for those who join later.
class VoiceActivatedIcon : public Component {
  MW_TYPE(VoiceActivatedIcon, Component)
 public:
  float tresholdValueToActivate = 100;  // the voice service decides what counts as speech
  MW_FIELD(tresholdValueToActivate)
  Ref<VoiceView> voiceView;  // default: the rig's, on the same object
  MW_FIELD(voiceView)

  bool shown() const { return isActive; }
  void EnableSoundIcon();
  MW_REMOTE_OWNER(EnableSoundIcon)
  void DisableSoundIcon();
  MW_REMOTE_OWNER(DisableSoundIcon)

 protected:
  void OnCreate() override { isActive = false; }
  void OnStart() override;
  void OnUpdate() override;

 private:
  void Tell(const char* call);
  bool isActive = false;
  Ref<UiImage> icon;
};

// Developer aids.

// Switches the device's voice sending on with the key A and off with S.
class VoiceManager : public Component {
  MW_TYPE(VoiceManager, Component)

 protected:
  void OnUpdate() override;
};

// Names its object after the participant who owns its view, at its first frame: "ActorNumber 2".
class ChangeName : public Component {
  MW_TYPE(ChangeName, Component)

 protected:
  void OnStart() override;
};

}  // namespace mw
