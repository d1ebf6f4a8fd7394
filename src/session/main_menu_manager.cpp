#include "session/main_menu_manager.h"

#include <algorithm>
#include <filesystem>

#include "engine/content/scene_loader.h"
#include "engine/net/session_code.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "session/network_manager.h"
#include "session/room_common_data.h"
#include "session/widgets/vr_button.h"

namespace mw {

namespace {

WorldLocal<MainMenuManager*> gMenu;

constexpr const char* kUnreachable =
    "The training platform cannot be reached. Check the network connection and try again.";
constexpr const char* kNoUserName = "Enter your user name to sign in.";
constexpr const char* kNotEncrypted =
    "This device signs in only over an encrypted connection. The training platform's address in the "
    "platform settings must begin with https.";

// Why nothing answered: the device would not send in the clear, or nothing could be reached.
std::string NoAnswer(const Platform& p) { return p.lastRefusedPlainHttp() ? kNotEncrypted : kUnreachable; }

// Text that came from the platform or from the user is shown as it is, never read as tags.
void ShowPlain(const Ref<UiText>& label, const std::string& text) {
  if (UiText* t = label.tryGet()) {
    t->richText = false;
    t->SetText(text);
  }
}

// What to tell when the platform refused: its own words, unless nothing answered at all.
std::string Refusal(const Platform* p, const std::string& message) {
  return p && p->lastStatus() == 0 ? NoAnswer(*p) : message;
}

void Show(const Ref<Node>& n, bool on) {
  if (Node* p = n.tryGet()) p->SetActive(on);
}

}  // namespace

// ---- UIFunctions ----

void UIFunctions::SoloButtonClicked() { OnModeSelect.Raise(e_ModeNames::Solo); }
void UIFunctions::MultiplayerButtonClicked() { OnModeSelect.Raise(e_ModeNames::Multiplayer); }
void UIFunctions::ProfileButtonClicked() { OnModeSelect.Raise(e_ModeNames::Profile); }
void UIFunctions::StartMultiplayerSessionClicked() { OnStartMultiplayerSessionPressed.Raise(); }
void UIFunctions::JoinMultiplayerSessionClicked() { OnJoinMultiplayerSessionPressed.Raise(); }
void UIFunctions::LoginButtonClicked() { OnLoginButtonPressed.Raise(); }
void UIFunctions::LogoutButtonClicked() { OnLogoutButtonPressed.Raise(); }
void UIFunctions::BackButtonClicked() { OnBackButtonPressed.Raise(); }
void UIFunctions::OnApplicationPINSubmitClicked() { OnApplicationPINSubmit.Raise(); }
void UIFunctions::OnOtpNextClicked() { OnOtpSubmitted.Raise(); }

// ---- PrologueVoiceOvers ----

void PrologueVoiceOvers::OnCreate() { audioSource = Ref<AudioSource>(GetComponent<AudioSource>()); }

void PrologueVoiceOvers::PlayVoiceOverSet() {
  if (!isEnabled || hasPlayed || clips.empty()) return;
  hasPlayed = true;
  PlayLater();
}

Routine PrologueVoiceOvers::PlayLater() {
  co_await Wait(500);
  if (AudioSource* s = audioSource.tryGet()) {
    s->SetClip(clips.front());
    s->Play();
  }
}

void PrologueVoiceOvers::StopVoiceOverSet() {
  if (AudioSource* s = audioSource.tryGet()) s->Stop();
}

// ---- MainMenuModeButtonHandler ----

void MainMenuModeButtonHandler::OnStart() {
  passiveSolo = Solo ? Ref<Texture>(Solo->texture.tryGet()) : Ref<Texture>();
  passiveMulti = Multi ? Ref<Texture>(Multi->texture.tryGet()) : Ref<Texture>();
  passiveProfile = Profile ? Ref<Texture>(Profile->texture.tryGet()) : Ref<Texture>();
  if (MainMenuManager* m = MainMenuManager::Instance()) uiFunctions = Ref<UIFunctions>(m->GetComponent<UIFunctions>());
}

void MainMenuModeButtonHandler::OnUIButtonClicked(int index) {
  if (UiImage* i = Solo.tryGet()) i->SetTexture(passiveSolo.tryGet());
  if (UiImage* i = Multi.tryGet()) i->SetTexture(passiveMulti.tryGet());
  if (UiImage* i = Profile.tryGet()) i->SetTexture(passiveProfile.tryGet());
  UIFunctions* ui = uiFunctions.tryGet();
  if (!ui)
    if (MainMenuManager* m = MainMenuManager::Instance()) ui = m->GetComponent<UIFunctions>();
  switch (index) {
    case 0:
      if (UiImage* i = Solo.tryGet()) i->SetTexture(activeSolo.tryGet());
      if (ui) ui->SoloButtonClicked();
      break;
    case 1:
      if (UiImage* i = Multi.tryGet()) i->SetTexture(activeMulti.tryGet());
      if (ui) ui->MultiplayerButtonClicked();
      break;
    case 2:
      if (UiImage* i = Profile.tryGet()) i->SetTexture(activeProfile.tryGet());
      if (ui) ui->ProfileButtonClicked();
      break;
    default:
      world().log().Error("Invalid Mode Requested: " + std::to_string(index));
  }
}

// ---- LevelLoaderRedirect ----

void LevelLoaderRedirect::OnCreate() {
  // A hand-pressed entry answers its button's release, a pointer's entry its click.
  if (isMyVrButton) {
    thisVRButton = Ref<MyVRButton>(GetComponent<MyVRButton>());
    if (MyVRButton* b = thisVRButton.tryGet()) b->ButtonReleased.Add(this, &LevelLoaderRedirect::onButtonClicked);
  } else {
    thisButton = Ref<UiButton>(GetComponent<UiButton>());
    if (UiButton* b = thisButton.tryGet()) b->onClick.Add(this, &LevelLoaderRedirect::onButtonClicked);
  }
}

void LevelLoaderRedirect::onButtonClicked() {
  Platform* p = Platform::Instance();
  if (p && p->multiplayerEnabled && p->userRole.Get() != e_UserRole::trainer) return;
  OnClick.Raise(index);
}

// ---- MainMenuManager: start-up, screens and modes ----

MainMenuManager* MainMenuManager::Instance() {
  World* w = World::CurrentOrNull();
  return w ? gMenu.In(*w) : nullptr;
}

Platform* MainMenuManager::platform() const { return Platform::Instance(); }

std::string MainMenuManager::Typed(const Ref<UiInputField>& field) const {
  const UiInputField* f = field.tryGet();
  return f ? f->text : std::string();
}

void MainMenuManager::OnCreate() {
  MainMenuManager*& slot = gMenu.In(world());
  if (slot && slot != this) {
    duplicate_ = true;
    world().Destroy(&node());
    return;
  }
  slot = this;
  world().log().Info("MainMenuLoaded");
  world().KeepAcrossLoads(&node());
  uiFunctions = Ref<UIFunctions>(GetComponent<UIFunctions>());
  prologueVO = Ref<PrologueVoiceOvers>(GetComponent<PrologueVoiceOvers>());

  for (Ref<Node>* p :
       {&loginPanel, &mainMenu, &simListPanel, &simContent, &startSessionPanel, &joinSessionPanel, &loadingPanel,
        &loginDevicePanel, &applicationPINPanel, &otpPanel, &profilePanel, &cancelJoinPanel})
    if (Node* n = p->tryGet()) n->SetLocalPosition(Vec3(0));
  Show(errorPanel, false);
  Show(bottomPanel, false);
  OpenScreen(e_ScreenNames::loading);

  prefabList.clear();
  for (size_t i = 0; i < sceneNames.size(); ++i)
    prefabList.push_back({i < simNames.size() ? simNames[i] : std::string(), sceneNames[i],
                          i < prefabs.size() ? prefabs[i] : TemplateName{}});

  Platform* p = platform();
  if (p) {
    p->SetMenu(this);
    // A logout from anywhere (the platform refusing a stored session too) ends on the login screen.
    p->OnLogoutComplete.Add(this, &MainMenuManager::LogoutComplete);
  }
  StartUpCheck();
}

void MainMenuManager::StartUpCheck() {
  Platform* p = platform();
  if (!p) {
    // No session object: training on one's own is all there is.
    world().log().Warning("no session on this device; the sims are offered for training on one's own");
    OpenScreen(e_ScreenNames::simList);
    return;
  }
  if (p->userName.empty()) {
    static const char kAuth = 0;
    p->OnAuthenticationComplete.Add(this, [this](bool found) { OnAuthenticationResponseReceived(found); }, &kAuth);
    p->CheckAuthentication();
    return;
  }
  world().log().Warning(
      "Login details : 'userName' is already filled, this seems like an Anti Pattern, proceeding with flow as per "
      "type");
  LoginComplete();
}

void MainMenuManager::OnStart() {
  if (duplicate_) return;
  UIFunctions* ui = uiFunctions.tryGet();
  if (!ui) return;
  ui->OnModeSelect.Add(this, &MainMenuManager::OnModeSelect);
  ui->OnBackButtonPressed.Add(this, &MainMenuManager::OnBackPressed);
  ui->OnLoginButtonPressed.Add(this, &MainMenuManager::OnLoginSubmit);
  ui->OnLogoutButtonPressed.Add(this, &MainMenuManager::OnLogoutSubmit);
  ui->OnStartMultiplayerSessionPressed.Add(this, &MainMenuManager::OnStartSessionPressed);
  ui->OnJoinMultiplayerSessionPressed.Add(this, &MainMenuManager::OnJoinSessionPressed);
  ui->OnApplicationPINSubmit.Add(this, &MainMenuManager::OnApplicationPINSubmitted);
  ui->OnOtpSubmitted.Add(this, &MainMenuManager::OnOtpSubmitted);
  if (NetworkManager* rooms = NetworkManager::Instance()) {
    rooms->ConnectionLost.Add(this, &MainMenuManager::OnConnectionLost);
    // The way back follows from the session itself; the menu says why.
    rooms->MasterLeft.Add(this, &MainMenuManager::ShowError);
    // A switch to a sim of another scene shares the index before the room changes scene: the
    // own copy of a sim that mirrors nothing waits for that scene.
    rooms->SceneLoaded.Add(this, &MainMenuManager::MakeOwnSim);
  }
}

void MainMenuManager::OnDestroy() {
  if (duplicate_) return;
  MainMenuManager*& slot = gMenu.In(world());
  if (slot == this) slot = nullptr;
  StopListeningToRooms();
  if (NetworkManager* rooms = NetworkManager::Instance()) {
    rooms->ConnectionLost.RemoveAll(this);
    rooms->MasterLeft.RemoveAll(this);
    rooms->SceneLoaded.RemoveAll(this);
  }
  if (Platform* p = platform()) {
    p->SetMenu(nullptr);
    p->OnLogoutComplete.RemoveAll(this);
    p->OnAuthenticationComplete.RemoveAll(this);
  }
}

void MainMenuManager::OnAuthenticationResponseReceived(bool found) {
  world().log().Info(std::string("Authentication Response Received ") + (found ? "True" : "False"));
  if (Platform* p = platform()) p->OnAuthenticationComplete.RemoveAll(this);
  if (found) return LoginComplete();
  Platform* p = platform();
  OpenScreen(p && p->loginType == e_LoginType::Device ? e_ScreenNames::loginDevicePanel : e_ScreenNames::loginPanel);
}

void MainMenuManager::LoginComplete() {
  Platform* p = platform();
  if (p && p->requiresPIN) {
    OpenScreen(e_ScreenNames::applicationPIN);
    return;
  }
  if (bottomPanelEnabled) Show(bottomPanel, true);
  OpenScreen(e_ScreenNames::simList);
}

void MainMenuManager::OpenScreen(e_ScreenNames screen) {
  for (Ref<Node>* n : {&loginPanel, &mainMenu, &simListPanel, &profilePanel, &startSessionPanel, &joinSessionPanel,
                       &loadingPanel, &backButton, &userInfoPanel, &loginDevicePanel, &otpPanel, &applicationPINPanel,
                       &categoryPanel, &cancelJoinPanel})
    Show(*n, false);
  currentScreen = screen;
  switch (screen) {
    case e_ScreenNames::loginPanel:
      Show(loginPanel, true);
      break;
    case e_ScreenNames::loginDevicePanel:
      Show(loginDevicePanel, true);
      break;
    case e_ScreenNames::otp:
      Show(otpPanel, true);
      Show(backButton, true);
      break;
    case e_ScreenNames::applicationPIN:
      Show(applicationPINPanel, true);
      Show(backButton, true);
      break;
    case e_ScreenNames::mainMenu:
      Show(mainMenu, true);
      Show(userInfoPanel, true);
      break;
    case e_ScreenNames::simList:
      Show(simListPanel, true);
      PopulateSimListMenu();
      break;
    case e_ScreenNames::joinSession:
      Show(joinSessionPanel, true);
      Show(userInfoPanel, true);
      break;
    case e_ScreenNames::startSession:
      Show(startSessionPanel, true);
      Show(backButton, true);
      Show(userInfoPanel, true);
      break;
    case e_ScreenNames::loading:
      Show(loadingPanel, true);
      break;
    case e_ScreenNames::cancelJoin:
      Show(cancelJoinPanel, true);
      break;
    case e_ScreenNames::profile:
      Show(profilePanel, true);
      break;
    case e_ScreenNames::none:
      Show(bottomPanel, false);  // the screen of a running sim: the menu's bar stays out of it
      break;
  }
}

Routine MainMenuManager::OpenLater(e_ScreenNames screen, int delayMs) {
  co_await Wait(delayMs);
  OpenScreen(screen);
}

void MainMenuManager::DelayedScreenOpen(e_ScreenNames screen, int delayMs) { OpenLater(screen, delayMs); }

void MainMenuManager::OnModeSelect(e_ModeNames mode) {
  currentMode = mode;
  OpenScreen(e_ScreenNames::loading);
  if (NetworkManager* rooms = NetworkManager::Instance(); rooms && rooms->connected()) rooms->StopTheGame();
  Platform* p = platform();
  switch (mode) {
    case e_ModeNames::Profile:
      if (p) p->multiplayerEnabled = false;
      DelayedScreenOpen(e_ScreenNames::profile, 300);
      break;
    case e_ModeNames::Multiplayer:
      if (p) p->multiplayerEnabled = true;
      ShowPlain(simListTitle, multiplayerTrainerText);
      if (p && p->userRole.Get() == e_UserRole::trainer) {
        DelayedScreenOpen(e_ScreenNames::simList, 300);
      } else {
        UpdateProfileSettingForTrainee();
        DelayedScreenOpen(e_ScreenNames::joinSession, 300);
      }
      break;
    case e_ModeNames::Solo:
      ShowPlain(simListTitle, soloText);
      if (p) p->multiplayerEnabled = false;
      DelayedScreenOpen(e_ScreenNames::simList, 300);
      break;
    default:
      world().log().Warning("Mode Type not valid");
  }
}

void MainMenuManager::ShowError(const std::string& message) {
  Show(errorPanel, true);
  ShowPlain(errorText, message.size() <= 1 ? std::string("Something went wrong") : message);
}

void MainMenuManager::OnBackPressed() {
  if (currentScreen == e_ScreenNames::applicationPIN || currentScreen == e_ScreenNames::otp) {
    OpenScreen(e_ScreenNames::loading);
    OnLogoutSubmit();
    return;
  }
  world().log().Warning("This case has not been covered");
}

void MainMenuManager::UpdateProfileSettingForTrainee() {
  Show(serverRegionHeader, false);
  Show(serverRegionOptions, false);
}

void MainMenuManager::ExitSim() { world().RequestQuit(); }

// ---- the login chains ----

void MainMenuManager::OnLoginSubmit() {
  Platform* p = platform();
  if (!p) return;
  // Nobody signs in without a name: say so at once, rather than ask the platform and pass on
  // whatever it makes of an empty one.
  const std::string typed = Typed(p->loginType == e_LoginType::Username ? loginUserNameText : loginDeviceUserNameText);
  if (typed.find_first_not_of(" \t") == std::string::npos) {
    ShowError(kNoUserName);
    return;
  }
  if (p->loginType == e_LoginType::Username) {
    const std::string user = Typed(loginUserNameText);
    p->OnLoginComplete.Add(this, &MainMenuManager::OnLoggedIn);
    p->Login(user, Typed(loginPasswordText));
    OpenScreen(e_ScreenNames::loading);
    world().log().Info("**" + user + "**");
    return;
  }
  filledUsername = Typed(loginDeviceUserNameText);
  OpenScreen(e_ScreenNames::loading);
  p->OnDeviceValidateComplete.Add(this, &MainMenuManager::OnDeviceValidateComplete);
  p->ValidateDevice(filledUsername);
  world().log().Info("**" + filledUsername + "**");
}

void MainMenuManager::OnLoggedIn(const std::string& user) {
  Platform* p = platform();
  if (p) p->OnLoginComplete.Remove(this, &MainMenuManager::OnLoggedIn);
  if (user.empty()) {
    OpenScreen(e_ScreenNames::loginPanel);
    ShowError(Refusal(p, "Login Failed"));
    return;
  }
  ShowPlain(userNameText, user);
  ShowPlain(deviceIdText, p ? p->DeviceId() : std::string());
  LoginComplete();
}

void MainMenuManager::OnDeviceValidateComplete(const std::string& answer) {
  Platform* p = platform();
  if (p) p->OnDeviceValidateComplete.Remove(this, &MainMenuManager::OnDeviceValidateComplete);
  if (!answer.empty()) {
    world().log().Info("the device is registered for this user");
    OpenScreen(e_ScreenNames::applicationPIN);
    return;
  }
  if (p && p->lastStatus() == 0) {
    // No answer at all is not an unregistered device: say so and stay at the user name.
    OpenScreen(e_ScreenNames::loginDevicePanel);
    ShowError(NoAnswer(*p));
    return;
  }
  world().log().Info("Seems to be a fresh account");
  OpenScreen(e_ScreenNames::otp);
}

void MainMenuManager::OnOtpSubmitted() {
  Platform* p = platform();
  if (!p) return;
  p->OnOtpRequestFailed.Add(this, &MainMenuManager::OnOTPRequestFailed);
  p->OnOtpRequestComplete.Add(this, &MainMenuManager::OnOTPRequestDone);
  p->SendOTP(filledUsername, Typed(loginDeviceOTPText));
  OpenScreen(e_ScreenNames::loading);
}

void MainMenuManager::OnOTPRequestDone(const std::string&) {
  if (Platform* p = platform()) {
    p->OnOtpRequestFailed.Remove(this, &MainMenuManager::OnOTPRequestFailed);
    p->OnOtpRequestComplete.Remove(this, &MainMenuManager::OnOTPRequestDone);
  }
  OpenScreen(e_ScreenNames::applicationPIN);
}

void MainMenuManager::OnOTPRequestFailed(const std::string& message) {
  Platform* p = platform();
  if (p) {
    p->OnOtpRequestFailed.Remove(this, &MainMenuManager::OnOTPRequestFailed);
    p->OnOtpRequestComplete.Remove(this, &MainMenuManager::OnOTPRequestDone);
  }
  ShowError(Refusal(p, message));
  OpenScreen(e_ScreenNames::loading);
  OnLogoutSubmit();
}

void MainMenuManager::OnApplicationPINSubmitted() {
  Platform* p = platform();
  if (!p) return;
  p->OnPincodeRequestComplete.Add(this, &MainMenuManager::OnPincodeRequestComplete);
  p->RequestPincodeLogin(Typed(applicationPINText));
}

void MainMenuManager::OnPincodeRequestComplete(const std::string& token) {
  Platform* p = platform();
  if (p) p->OnPincodeRequestComplete.Remove(this, &MainMenuManager::OnPincodeRequestComplete);
  if (token.empty() || !p) {
    OpenScreen(e_ScreenNames::applicationPIN);
    ForgetRefusedPin();
    ShowError(Refusal(p, "Something went wrong"));
    return;
  }
  OpenScreen(e_ScreenNames::loading);
  p->OnTokenDataReceived.Add(this, &MainMenuManager::PlayerInformationReceived);
  p->OnTokenCheckFailed.Add(this, &MainMenuManager::OnTokenCheckFailed);
  p->GetPlayerInformationFromToken(token);
}

void MainMenuManager::OnTokenCheckFailed(const std::string& message) {
  // The platform did not confirm the new session: back to the PIN with what it said.
  Platform* p = platform();
  if (p) {
    p->OnTokenDataReceived.Remove(this, &MainMenuManager::PlayerInformationReceived);
    p->OnTokenCheckFailed.Remove(this, &MainMenuManager::OnTokenCheckFailed);
  }
  OpenScreen(e_ScreenNames::applicationPIN);
  ForgetRefusedPin();
  ShowError(Refusal(p, message));
}

// A refused PIN is not left in its field: what is typed next is the PIN tried next, not digits
// added to the refused ones.
void MainMenuManager::ForgetRefusedPin() {
  if (UiInputField* f = applicationPINText.tryGet()) f->SetText("");
}

void MainMenuManager::PlayerInformationReceived() {
  if (Platform* p = platform()) {
    p->OnTokenDataReceived.Remove(this, &MainMenuManager::PlayerInformationReceived);
    p->OnTokenCheckFailed.Remove(this, &MainMenuManager::OnTokenCheckFailed);
  }
  FinishLoginActivites();
}

Routine MainMenuManager::FinishLoginActivites() {
  Platform* p = platform();
  if (p) p->RefreshCms();
  ShowPlain(userNameText, p ? p->userName : std::string());
  ShowPlain(deviceIdText, p ? p->DeviceId() : std::string());
  if (PrologueVoiceOvers* vo = prologueVO.tryGet()) vo->PlayVoiceOverSet();
  if (bottomPanelEnabled) Show(bottomPanel, true);
  co_await Wait(100);
  if (Node* bar = bottomPanel.tryGet())
    if (auto* modes = bar->GetComponentInChildren<MainMenuModeButtonHandler>(true)) modes->OnUIButtonClicked(0);
}

void MainMenuManager::OnLogoutSubmit() {
  if (Platform* p = platform()) p->PerformLogout();  // LogoutComplete follows
}

void MainMenuManager::LogoutComplete() {
  // The next person starts from the login screen without the bar, the role or the session.
  Show(bottomPanel, false);
  currentMode = e_ModeNames::None;
  StartUpCheck();
}

// ---- sessions ----

namespace {
NetworkManager* Rooms() { return NetworkManager::Instance(); }
}  // namespace

void MainMenuManager::OnStartSessionPressed() {
  NetworkManager* rooms = Rooms();
  if (!rooms) return ShowError("Training with a trainer is not set up on this device.");
  rooms->LobbyJoined.Add(this, &MainMenuManager::OnLobbyJoined);
  OpenScreen(e_ScreenNames::loading);
  rooms->StartTheGame();
}

void MainMenuManager::OnJoinSessionPressed() {
  NetworkManager* rooms = Rooms();
  if (!rooms) return ShowError("Training with a trainer is not set up on this device.");
  rooms->LobbyJoined.Add(this, &MainMenuManager::OnLobbyJoined);
  rooms->StartTheGame();
  OpenScreen(e_ScreenNames::cancelJoin);
}

void MainMenuManager::OnLobbyJoined() {
  world().log().Info("OnLobby Joined");
  NetworkManager* rooms = Rooms();
  if (!rooms) return;
  rooms->LobbyJoined.Remove(this, &MainMenuManager::OnLobbyJoined);
  rooms->RoomJoined.Add(this, &MainMenuManager::OnRoomJoined);
  // A room that cannot be made fails as a join does: the message, and back to the menu.
  rooms->RoomJoinFailed.Add(this, &MainMenuManager::OnRoomJoinFailed);
  Platform* p = platform();
  if (p && p->userRole.Get() == e_UserRole::trainer) {
    rooms->Createroom(roomCode);
    return;
  }
  world().log().Info("Lobby joined");
  // The code of the room this device is in is the one it joined.
  roomCode = net::TypedSessionCode(Typed(joinSessionCodeText));
  rooms->Joinroom(roomCode);
}

void MainMenuManager::StopListeningToRooms() {
  if (NetworkManager* rooms = Rooms()) {
    rooms->LobbyJoined.Remove(this, &MainMenuManager::OnLobbyJoined);
    rooms->RoomJoined.Remove(this, &MainMenuManager::OnRoomJoined);
    rooms->RoomJoinFailed.Remove(this, &MainMenuManager::OnRoomJoinFailed);
    rooms->SceneLoaded.Remove(this, &MainMenuManager::OnRoomSceneLoaded);
  }
}

void MainMenuManager::OnRoomJoined() {
  world().log().Info("On Room Joined");
  world().log().Info(std::to_string(selectedSimIndex));
  NetworkManager* rooms = Rooms();
  StopListeningToRooms();
  JoinedEvent.Raise();
  Platform* p = platform();
  // A device that follows the room makes no sim of its own before the room names one: the
  // index of an earlier session could name a sim of the scene it is about to load.
  if (!(p && p->userRole.Get() == e_UserRole::trainer)) selectedSimIndex = -1;
  if (rooms && p && p->userRole.Get() == e_UserRole::trainer && IsSimAvailable(selectedSimIndex)) {
    rooms->SceneLoaded.Add(this, &MainMenuManager::OnRoomSceneLoaded);
    rooms->ChangeScene(sceneNames[static_cast<size_t>(selectedSimIndex)]);
    if (RoomCommonData* shared = RoomCommonData::Instance()) shared->ShareModuleIndex();
  }
  if (PrologueVoiceOvers* vo = prologueVO.tryGet()) vo->StopVoiceOverSet();
  OpenScreen(e_ScreenNames::none);
}

void MainMenuManager::OnRoomSceneLoaded() {
  if (NetworkManager* rooms = Rooms()) rooms->SceneLoaded.Remove(this, &MainMenuManager::OnRoomSceneLoaded);
  onSceneLoaded();
}

void MainMenuManager::OnRoomJoinFailed(const std::string& message) {
  StopListeningToRooms();
  ShowError(message);
  if (NetworkManager* rooms = Rooms()) rooms->StopTheGame();
  OnModeSelect(e_ModeNames::Multiplayer);
}

void MainMenuManager::CancelJoiningRoom() {
  StopListeningToRooms();
  if (NetworkManager* rooms = Rooms()) rooms->StopTheGame();
  OnModeSelect(e_ModeNames::Multiplayer);
}

void MainMenuManager::OnConnectionLost(const std::string& message) {
  // Whether in a sim or still at the menu: the message, and the screen of the mode.
  StopListeningToRooms();
  ShowError(message);
  if (currentScreen == e_ScreenNames::none)  // in a sim, or on the way into one
    BackToMainMenu();
  else
    OnModeSelect(e_ModeNames::Multiplayer);
}

// ---- the sim list, the start of a sim and the way back ----

bool MainMenuManager::IsSimAvailable(int32_t index) const {
  // A sim of this build has its scene and its template; the list names the others too.
  const size_t i = static_cast<size_t>(index);
  return index >= 0 && i < sceneNames.size() && !sceneNames[i].empty() && i < prefabs.size() && !prefabs[i].empty();
}

void MainMenuManager::PopulateSimListMenu() {
  if (hasSimListPopulated) return;
  Node* content = simContent.tryGet();
  if (!content || horizontalGroup.empty() || simEntryPrefab.empty()) return;
  const int32_t n = static_cast<int32_t>(prefabList.size());
  for (int32_t i = 0; i < n; i += 2) {
    Node* row = MakeCopy(world(), horizontalGroup, content);
    if (!row) return;
    AddEntry(*row, i);
    if (i + 1 < n) AddEntry(*row, i + 1);
  }
  hasSimListPopulated = true;
}

void MainMenuManager::AddEntry(Node& row, int32_t index) {
  Node* entry = MakeCopy(world(), simEntryPrefab, &row);
  if (!entry) return;
  const size_t i = static_cast<size_t>(index);
  if (Node* title = entry->Find("Title")) ShowPlain(Ref<UiText>(title->GetComponent<UiText>()), prefabList[i].simName);
  if (auto* redirect = entry->GetComponentInChildren<LevelLoaderRedirect>()) {
    redirect->index = index;
    redirect->OnClick.Add(this, &MainMenuManager::OnSceneSelected);
  }
  if (i < simImage.size() && simImage[i]) {
    std::vector<UiImage*> pictures = entry->GetComponentsInChildren<UiImage>(true);
    if (pictures.size() >= 2) {
      pictures[1]->SetTexture(simImage[i].tryGet());
      pictures[1]->SetColor({1, 1, 1, 1});
    }
  }
}

void MainMenuManager::OnSceneSelected(int32_t index) {
  // An entry outside the list or not built does nothing, and can be pressed again.
  if (!IsSimAvailable(index)) return;
  Platform* p = platform();
  switch (currentMode) {
    case e_ModeNames::None:
    case e_ModeNames::Solo:
      selectedModuleIndex = index;
      if (p) p->multiplayerEnabled = false;
      // The same calls run on this device alone.
      if (NetworkManager* rooms = NetworkManager::Instance()) rooms->GoOffline();
      OpenScreen(e_ScreenNames::none);
      selectedSimIndex = index;
      LoadAsyncScene(sceneNames[static_cast<size_t>(index)]);
      break;
    case e_ModeNames::Multiplayer: {
      world().log().Info("Multiplayer");
      if (NetworkManager* rooms = NetworkManager::Instance()) rooms->StopTheGame();  // offline mode off
      if (p) p->multiplayerEnabled = true;
      OpenScreen(e_ScreenNames::loading);
      roomCode = PlatformFunctions::GenerateRandomRoomName();
      const size_t i = static_cast<size_t>(index);
      ShowPlain(trainingNameText, i < simNames.size() ? simNames[i] : std::string());
      ShowPlain(inviteCodeText, roomCode);
      if (UiImage* picture = moduleImage.tryGet(); picture && i < simImage.size() && simImage[i])
        picture->SetTexture(simImage[i].tryGet());
      selectedSimIndex = selectedModuleIndex = index;
      if (p && p->userRole.Get() == e_UserRole::trainer) {
        ShowPlain(simListTitle, multiplayerTrainerText);
        OpenScreen(e_ScreenNames::startSession);
      }
      break;
    }
    case e_ModeNames::Profile:
      break;
  }
}

void MainMenuManager::ChangeScene(const std::string& sceneName) { LoadAsyncScene(sceneName); }

Routine MainMenuManager::LoadAsyncScene(std::string sceneName) {
  std::shared_ptr<LoadOperation> op = SceneLoader().LoadAsync(world(), sceneName);
  load_ = op;
  if (!justGotBack)
    if (PrologueVoiceOvers* vo = prologueVO.tryGet()) vo->StopVoiceOverSet();
  world().log().Info("start loading");
  while (!op->done()) {
    world().log().Info("progress: " + std::to_string(op->progress()));
    co_await NextFrame{};
  }
  if (load_ == op) load_.reset();
  if (!op->ok()) {
    // The scene could not be opened: say so on the menu rather than leave the trainee in a void.
    for (const std::string& e : op->errors()) world().log().Error(e);
    if (!op->cancelled()) {
      justGotBack = false;
      ShowError("The training could not be opened.");
      OpenScreen(e_ScreenNames::simList);
    }
    co_return;
  }
  world().log().Info("finish loading");
  SceneLoaded.Raise();
  if (!justGotBack) {
    onSceneLoaded();
    co_return;
  }
  justGotBack = false;
  // Back at the menu: its screens answer only now, where the trainee stands again before the
  // board; until then the sim's scene is still around them.
  if (bottomPanelEnabled) Show(bottomPanel, true);
  Platform* p = platform();
  OnModeSelect(p && p->multiplayerEnabled ? e_ModeNames::Multiplayer : e_ModeNames::Solo);
}

namespace {
std::string NetworkedName(const TemplateName& t) { return t.file + "#" + t.name; }
}  // namespace

void MainMenuManager::onSceneLoaded() {
  if (!IsSimAvailable(selectedSimIndex)) return;
  const TemplateName& t = prefabs[static_cast<size_t>(selectedSimIndex)];
  Platform* p = platform();
  if (RunsPerDevice(selectedSimIndex) && activeSim.valid()) return;  // made when the index came
  if (p && p->multiplayerEnabled && !RunsPerDevice(selectedSimIndex)) {
    world().log().Info(std::to_string(selectedSimIndex));
    // Only the room's master gets an object; the others receive its copy.
    NetworkManager* rooms = NetworkManager::Instance();
    activeSim = Ref<Node>(rooms ? rooms->InstantiatePrefab(NetworkedName(t)) : nullptr);
    return;
  }
  activeSim = Ref<Node>(MakeCopy(world(), t));
}

void MainMenuManager::onMainMenuLoaded() { SceneLoaded.RemoveAll(this); }

void MainMenuManager::BackToMainMenu() {
  // The session ends at once; the mode's screen opens once the menu's scene is in (see
  // LoadAsyncScene), so that nothing is offered while the sim's scene still stands.
  justGotBack = true;
  OpenScreen(e_ScreenNames::loading);
  Platform* p = platform();
  if (p && p->multiplayerEnabled)
    if (NetworkManager* rooms = NetworkManager::Instance()) rooms->StopTheGame();
  LoadAsyncScene(MainMenuSceneName);
}

void MainMenuManager::SetSelectedMouduleIndex(int32_t value) {
  selectedModuleIndex = value;
  selectedSimIndex = value;
  indexChanged.Raise(value);
  // The room names its sim anew (a restart, or another sim of this scene): on a device that
  // follows the room, its own copy of the old one gives way, as a networked sim's copy does.
  if (Node* old = activeSim.tryGet(); old && FollowsIntoOwnCopy(value)) {
    // What the hands hold of it is let go first, as the drop check would.
    if (RoomCommonData* shared = RoomCommonData::Instance()) shared->LetGo();
    world().Destroy(old);
    activeSim.reset();
  }
  MakeOwnSim();
}

// Whether this device follows the room into its own copy of sim `index`, here: the sim mirrors
// nothing, this device is not the room's master, and it stands in that sim's scene.
bool MainMenuManager::FollowsIntoOwnCopy(int32_t index) const {
  const Platform* p = platform();
  const NetworkManager* rooms = NetworkManager::Instance();
  return p && p->multiplayerEnabled && rooms && !rooms->isMaster() && IsSimAvailable(index) && RunsPerDevice(index) &&
         rooms->loadedScene() == sceneNames[static_cast<size_t>(index)];
}

// A sim that mirrors nothing, on a device that follows the room: its own copy once the room's
// index names it and this device is in its scene, whichever of the two comes last. A joining
// device hears the index after the scene (the room's calls wait for it); a switch to a sim of
// another scene sends the index first. The room's master makes its own where it starts or
// switches the sim.
void MainMenuManager::MakeOwnSim() {
  if (activeSim.valid() || !FollowsIntoOwnCopy(selectedSimIndex)) return;
  activeSim = Ref<Node>(MakeCopy(world(), prefabs[static_cast<size_t>(selectedSimIndex)]));
}

void MainMenuManager::ChangeSim(int32_t index) {
  if (!IsSimAvailable(index)) return;
  // On the way back to the menu no other sim is started: a button touched while the sim's
  // scene still stands would load it over the menu's.
  if (justGotBack) {
    world().log().Warning("a sim was asked for on the way back to the menu; ignored");
    return;
  }
  selectedSimIndex = index;
  RoomCommonData* shared = RoomCommonData::Instance();
  if (shared)
    shared->ShareModuleIndex();
  else
    SetSelectedMouduleIndex(index);
  Platform* p = platform();
  NetworkManager* rooms = NetworkManager::Instance();
  if (!(p && p->multiplayerEnabled) || !rooms || !shared) {
    LoadAsyncScene(sceneNames[static_cast<size_t>(index)]);
    return;
  }
  // In a session the sim is replaced in the room once this device's hands are free; a sim of
  // another scene takes the room to that scene first.
  static const char kOnce = 0;
  shared->GrabChecked.Add(
      this,
      [this, shared] {
        shared->GrabChecked.Remove(this, &kOnce);
        NetworkManager* r = NetworkManager::Instance();
        const std::string& scene = sceneNames[static_cast<size_t>(selectedSimIndex)];
        if (r && r->roomScene() != scene) {
          r->SceneLoaded.Add(this, &MainMenuManager::OnSwitchSceneLoaded);
          r->ChangeScene(scene);
          return;
        }
        InstantiateSimPrefab();
      },
      &kOnce);
  shared->CheckForGrabbedItems();
}

void MainMenuManager::OnSwitchSceneLoaded() {
  if (NetworkManager* r = NetworkManager::Instance())
    r->SceneLoaded.Remove(this, &MainMenuManager::OnSwitchSceneLoaded);
  InstantiateSimPrefab();
}

bool MainMenuManager::RunsPerDevice(int32_t index) const {
  return std::find(perDeviceSims.begin(), perDeviceSims.end(), index) != perDeviceSims.end();
}

void MainMenuManager::InstantiateSimPrefab() {
  NetworkManager* rooms = NetworkManager::Instance();
  if (!rooms || !IsSimAvailable(selectedSimIndex)) return;
  if (RunsPerDevice(selectedSimIndex)) {
    // Each device's own copy, made in the scene it has loaded; nothing to replace in the room.
    if (Node* old = activeSim.tryGet()) world().Destroy(old);
    activeSim = Ref<Node>(MakeCopy(world(), prefabs[static_cast<size_t>(selectedSimIndex)]));
    return;
  }
  if (Node* old = activeSim.tryGet()) rooms->DestroyNetworked(old);
  activeSim = Ref<Node>(rooms->InstantiatePrefab(NetworkedName(prefabs[static_cast<size_t>(selectedSimIndex)])));
}

}  // namespace mw

MW_REGISTER(mw::UIFunctions)
MW_REGISTER(mw::PrologueVoiceOvers)
MW_REGISTER(mw::MainMenuManager)
MW_REGISTER(mw::MainMenuModeButtonHandler)
MW_REGISTER(mw::LevelLoaderRedirect)
