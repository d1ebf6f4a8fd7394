/*
 * Turns the panel's clicks into NetworkManager calls and that manager's events into status and
 * error texts. Create and join clicks both go through Ask, which sends the request in the lobby
 * and otherwise parks it in waiting_ for OnJoinedLobby to replay. The request last sent stays in
 * asked_ until an event answers it. Start has to be clicked first, because it adds the listeners
 * the rest depends on.
 */
#include "session/room_test_panel.h"

#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "session/network_manager.h"

namespace mw {

void UI::OnCreate() {
  if (Node* p = errorPanel.tryGet()) p->SetActive(false);
  if (Node* b = roomButtons.tryGet()) b->SetActive(false);
}

void UI::OnDestroy() {
  if (!listening_) return;
  if (NetworkManager* rooms = NetworkManager::Instance()) {
    rooms->LobbyJoined.RemoveAll(this);
    rooms->RoomJoined.RemoveAll(this);
    rooms->RoomJoinFailed.RemoveAll(this);
    rooms->ConnectionLost.RemoveAll(this);
  }
}

void UI::OnStartClicked() {
  NetworkManager* rooms = NetworkManager::Instance();
  if (!rooms) return ShowError("There is no room service in this scene.");
  // Start can be clicked again; without the flag each event would be handled once per click.
  if (!listening_) {
    rooms->LobbyJoined.Add(this, &UI::OnJoinedLobby);
    rooms->RoomJoined.Add(this, &UI::OnJoinedRoom);
    rooms->RoomJoinFailed.Add(this, &UI::OnJoinRoomFailed);
    rooms->ConnectionLost.Add(this, &UI::OnConnectionLost);
    listening_ = true;
  }
  inLobby_ = false;
  rooms->StartTheGame();
  Status("Connecting");
  // The buttons come at once; what they ask for before the lobby waits for it.
  if (Node* b = roomButtons.tryGet()) b->SetActive(true);
}

void UI::OnJoinedLobby() {
  inLobby_ = true;
  Status("In the lobby");
  if (Node* b = roomButtons.tryGet()) b->SetActive(true);
  // The exchange empties waiting_ before Ask runs, so a parked request is replayed once. inLobby_
  // must already be true, or Ask would park it again.
  if (waiting_ != Asked::None) Ask(std::exchange(waiting_, Asked::None));
}

void UI::OnCreateRoomClicked() { Ask(Asked::Create); }
void UI::OnJoinRoomClicked() { Ask(Asked::Join); }

void UI::Ask(Asked what) {
  NetworkManager* rooms = NetworkManager::Instance();
  if (!rooms) return;
  // Only one request is parked: clicking create and then join before the lobby leaves just the
  // join. The room name is read at the replay, not at the click.
  if (!inLobby_) {
    waiting_ = what;
    return;
  }
  const UiInputField* field = (what == Asked::Create ? createRoomName : joinRoomName).tryGet();
  const std::string name = field ? field->text : std::string();
  if (name.empty()) return ShowError("Type a room name first.");
  // Set before the call, so that a failure reported during it is worded for the right request.
  asked_ = what;
  if (what == Asked::Create)
    rooms->Createroom(name);
  else
    rooms->Joinroom(name);
  Status((what == Asked::Create ? "Creating " : "Joining ") + name);
}

void UI::OnJoinedRoom() {
  inLobby_ = false;
  asked_ = Asked::None;
  NetworkManager* rooms = NetworkManager::Instance();
  Status("In the room, participant " + std::to_string(rooms ? rooms->playerNo() : 0));
}

void UI::OnJoinRoomFailed(const std::string& message) {
  ShowError(asked_ == Asked::Create ? "Failed to Create Room: " + message : message);
  asked_ = Asked::None;
  Status("In the lobby");
}

void UI::OnConnectionLost(const std::string& message) {
  inLobby_ = false;
  // Both are dropped, so reaching the lobby after a reconnect does not replay a request from
  // before the loss.
  waiting_ = asked_ = Asked::None;
  if (Node* b = roomButtons.tryGet()) b->SetActive(false);
  ShowError(message);
  Status("Not connected");
}

void UI::OnQuitClicked() { world().RequestQuit(); }

void UI::OnCloseErrorClicked() {
  if (Node* p = errorPanel.tryGet()) p->SetActive(false);
}

void UI::ShowError(const std::string& text) {
  if (UiText* t = errorText.tryGet()) {
    t->richText = false;  // the service's message is shown as written
    t->SetText(text);
  }
  if (Node* p = errorPanel.tryGet()) p->SetActive(true);
}

void UI::Status(const std::string& text) {
  if (UiText* t = statusText.tryGet()) t->SetText(text);
}

}  // namespace mw

MW_REGISTER(mw::UI)
