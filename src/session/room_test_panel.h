#pragma once
// A developer's panel for trying the room service by hand, outside the menu: start (connect),
// create or join a room by a typed name, quit, and an error panel with what went wrong.
#include <string>

#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/ui/graphics.h"
#include "engine/ui/input_field.h"

namespace mw {

class UI : public Component {
  MW_TYPE(UI, Component)
 public:
  Ref<UiInputField> createRoomName;
  MW_FIELD(createRoomName)
  Ref<UiInputField> joinRoomName;
  MW_FIELD(joinRoomName)
  Ref<Node> roomButtons;  // shown once started
  MW_FIELD(roomButtons)
  Ref<Node> errorPanel;
  MW_FIELD(errorPanel)
  Ref<UiText> errorText;
  MW_FIELD(errorText)
  Ref<UiText> statusText;
  MW_FIELD(statusText)

  // Connects, and offers the room buttons at once, as if the lobby had been reached; a room asked
  // for before then is asked for when it is.
  void OnStartClicked();
  MW_ACTION(OnStartClicked)
  void OnCreateRoomClicked();
  MW_ACTION(OnCreateRoomClicked)
  void OnJoinRoomClicked();
  MW_ACTION(OnJoinRoomClicked)
  void OnQuitClicked();
  MW_ACTION(OnQuitClicked)
  void OnCloseErrorClicked();
  MW_ACTION(OnCloseErrorClicked)

  // Room callbacks.
  void OnJoinedLobby();
  void OnJoinedRoom();
  void OnJoinRoomFailed(const std::string& message);
  void OnConnectionLost(const std::string& message);

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  enum class Asked { None, Create, Join };
  void Ask(Asked what);
  void ShowError(const std::string& text);
  void Status(const std::string& text);
  bool inLobby_ = false;
  Asked asked_ = Asked::None;    // the room asked for last
  Asked waiting_ = Asked::None;  // asked for before the lobby was reached
  bool listening_ = false;
};

}  // namespace mw
