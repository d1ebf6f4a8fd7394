#pragma once
// The menu: the application's front end in the menu scene. It decides at start whether someone
// is logged in, runs the login chains, shows one screen at a time, switches the bottom bar's
// modes, lists the sims and starts the chosen one, and brings the trainee back afterwards. The
// sims read the chosen module from it. It lives on one object, kept across scene loads with its
// panels under it; a later copy of the menu scene's object removes itself.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/content/template_name.h"
#include "engine/content/types.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/routine.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/input_field.h"
#include "session/platform.h"

namespace mw {

class LoadOperation;
class MyVRButton;

enum class e_ScreenNames {
  loginPanel = 0,
  loginDevicePanel = 1,
  otp = 2,
  applicationPIN = 3,
  mainMenu = 4,
  simList = 5,
  joinSession = 6,
  startSession = 7,
  loading = 8,
  cancelJoin = 9,
  profile = 10,
  none = 11
};
enum class e_ModeNames { None = 0, Solo = 1, Multiplayer = 2, Profile = 3 };

struct s_PrefabList {
  std::string simName;
  std::string sceneName;
  TemplateName prefab;
};

// The menu's button hub: the panels' buttons call its actions, which raise its events.
class UIFunctions : public Component {
  MW_TYPE(UIFunctions, Component)
 public:
  Event<e_ModeNames> OnModeSelect;
  Event<> OnStartMultiplayerSessionPressed;
  Event<> OnJoinMultiplayerSessionPressed;
  Event<> OnLoginButtonPressed;
  Event<> OnLogoutButtonPressed;
  Event<> OnBackButtonPressed;
  Event<> OnOtpSubmitted;
  Event<> OnApplicationPINSubmit;
  Event<> OnProfileButtonPressed;  // never raised

  void SoloButtonClicked();
  MW_ACTION(SoloButtonClicked)
  void MultiplayerButtonClicked();
  MW_ACTION(MultiplayerButtonClicked)
  void ProfileButtonClicked();
  MW_ACTION(ProfileButtonClicked)
  void StartMultiplayerSessionClicked();
  MW_ACTION(StartMultiplayerSessionClicked)
  void JoinMultiplayerSessionClicked();
  MW_ACTION(JoinMultiplayerSessionClicked)
  void LoginButtonClicked();
  MW_ACTION(LoginButtonClicked)
  void LogoutButtonClicked();
  MW_ACTION(LogoutButtonClicked)
  void BackButtonClicked();
  MW_ACTION(BackButtonClicked)
  void OnApplicationPINSubmitClicked();
  MW_ACTION(OnApplicationPINSubmitClicked)
  void OnOtpNextClicked();
  MW_ACTION(OnOtpNextClicked)
};

// The welcome line, played once per run when login completes.
class PrologueVoiceOvers : public Component {
  MW_TYPE(PrologueVoiceOvers, Component)
 public:
  std::vector<Ref<AudioClip>> clips;
  MW_FIELD(clips)
  bool isEnabled = true;
  MW_FIELD(isEnabled)
  Ref<AudioSource> audioSource;
  bool cancellationRequest = false;
  bool hasPlayed = false;

  void PlayVoiceOverSet();
  void StopVoiceOverSet();

 protected:
  void OnCreate() override;

 private:
  Routine PlayLater();
};

class MainMenuManager : public Component, public MenuLink {
  MW_TYPE(MainMenuManager, Component)
 public:
  // The menu of the current world, or null outside the menu's lifetime.
  static MainMenuManager* Instance();

  std::string MainMenuSceneName;
  MW_FIELD(MainMenuSceneName)
  std::vector<std::string> simNames;
  MW_FIELD(simNames)
  std::vector<std::string> sceneNames;
  MW_FIELD(sceneNames)
  std::vector<TemplateName> prefabs;
  MW_FIELD(prefabs)
  std::vector<Ref<Texture>> simImage;
  MW_FIELD(simImage)
  // The entries whose sims mirror nothing: in a session every device makes its own copy.
  std::vector<int32_t> perDeviceSims;
  MW_FIELD(perDeviceSims)
  bool shouldSpawnRigInLevel = false;
  MW_FIELD(shouldSpawnRigInLevel)
  Ref<Node> playerRigPrefab;  // the local player's rig, set by the spawner
  bool bottomPanelEnabled = true;
  MW_FIELD(bottomPanelEnabled)
  Ref<Node> activeSim;

  // The panels.
  Ref<Node> loginPanel, loginDevicePanel, mainMenu, simListPanel, simContent, startSessionPanel, joinSessionPanel,
      loadingPanel, applicationPINPanel, otpPanel, categoryPanel, bottomPanel, profilePanel, cancelJoinPanel;
  MW_FIELD(loginPanel)
  MW_FIELD(loginDevicePanel)
  MW_FIELD(mainMenu)
  MW_FIELD(simListPanel)
  MW_FIELD(simContent)
  MW_FIELD(startSessionPanel)
  MW_FIELD(joinSessionPanel)
  MW_FIELD(loadingPanel)
  MW_FIELD(applicationPINPanel)
  MW_FIELD(otpPanel)
  MW_FIELD(categoryPanel)
  MW_FIELD(bottomPanel)
  MW_FIELD(profilePanel)
  MW_FIELD(cancelJoinPanel)
  TemplateName horizontalGroup, simEntryPrefab;
  MW_FIELD(horizontalGroup)
  MW_FIELD(simEntryPrefab)
  Ref<UiText> userNameText, inviteCodeText, trainingNameText, deviceIdText, simListTitle, errorText;
  MW_FIELD(userNameText)
  MW_FIELD(inviteCodeText)
  MW_FIELD(trainingNameText)
  MW_FIELD(deviceIdText)
  MW_FIELD(simListTitle)
  MW_FIELD(errorText)
  std::string soloText = "Train on your own";
  MW_FIELD(soloText)
  std::string multiplayerTraineeText = "Train with a Trainer";
  MW_FIELD(multiplayerTraineeText)
  std::string multiplayerTrainerText = "Create a session for Trainee";
  MW_FIELD(multiplayerTrainerText)
  Ref<UiInputField> loginUserNameText, loginDeviceUserNameText, loginPasswordText, joinSessionCodeText,
      loginDeviceOTPText, applicationPINText;
  MW_FIELD(loginUserNameText)
  MW_FIELD(loginDeviceUserNameText)
  MW_FIELD(loginPasswordText)
  MW_FIELD(joinSessionCodeText)
  MW_FIELD(loginDeviceOTPText)
  MW_FIELD(applicationPINText)
  Ref<Node> backButton, userInfoPanel, errorPanel, serverRegionHeader, serverRegionOptions;
  MW_FIELD(backButton)
  MW_FIELD(userInfoPanel)
  MW_FIELD(errorPanel)
  MW_FIELD(serverRegionHeader)
  MW_FIELD(serverRegionOptions)
  Ref<UiImage> moduleImage;
  MW_FIELD(moduleImage)

  std::string roomCode;
  int32_t selectedModuleIndex = -1;
  std::vector<s_PrefabList> prefabList;
  Event<> JoinedEvent;
  Event<int32_t> indexChanged;

  // Screens and modes.
  void OpenScreen(e_ScreenNames screen);
  void DelayedScreenOpen(e_ScreenNames screen, int delayMs);
  void OnModeSelect(e_ModeNames mode);
  void ShowError(const std::string& message);
  void OnBackPressed();
  void UpdateProfileSettingForTrainee();
  void ExitSim();
  MW_ACTION(ExitSim)
  void LoginComplete();

  // The login chains.
  void OnLoginSubmit();
  void OnOtpSubmitted();
  void OnApplicationPINSubmitted();
  void OnLogoutSubmit();

  // The sim list, the start of a sim and the way back.
  void PopulateSimListMenu();
  void OnSceneSelected(int32_t index);
  void ChangeScene(const std::string& sceneName);
  MW_ACTION(ChangeScene)
  void BackToMainMenu() override;
  void SetSelectedMouduleIndex(int32_t value);
  // Replaces the running sim by the sim at `index` (callers set selectedModuleIndex first).
  void ChangeSim(int32_t index);
  // In a session: the networked sim replaced by the one of selectedSimIndex (the master only).
  void InstantiateSimPrefab();
  // The cancel button of the joining screen.
  void CancelJoiningRoom();
  MW_ACTION(CancelJoiningRoom)
  // Whether the list's entry `index` is a sim that can be started: inside the list and built.
  bool IsSimAvailable(int32_t index) const;
  bool RunsPerDevice(int32_t index) const;
  bool FollowsIntoOwnCopy(int32_t index) const;
  void MakeOwnSim();

  e_ModeNames mode() const { return currentMode; }
  e_ScreenNames screen() const { return currentScreen; }
  int32_t simIndex() const { return selectedSimIndex; }
  bool simListBuilt() const { return hasSimListPopulated; }

  // MenuLink
  int32_t ChosenModuleIndex() const override { return selectedModuleIndex; }
  std::string RoomCodeOfSession() const override { return roomCode; }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void OnAuthenticationResponseReceived(bool found);
  void OnLoggedIn(const std::string& user);
  void OnDeviceValidateComplete(const std::string& answer);
  void OnOTPRequestDone(const std::string& device);
  void OnOTPRequestFailed(const std::string& message);
  void OnPincodeRequestComplete(const std::string& token);
  void OnTokenCheckFailed(const std::string& message);
  void ForgetRefusedPin();
  void PlayerInformationReceived();
  Routine FinishLoginActivites();
  void LogoutComplete();
  void StartUpCheck();
  void OnStartSessionPressed();
  void OnJoinSessionPressed();
  void OnLobbyJoined();
  void OnRoomJoined();
  void OnRoomJoinFailed(const std::string& message);
  void OnConnectionLost(const std::string& message);
  void StopListeningToRooms();
  void OnRoomSceneLoaded();
  void OnSwitchSceneLoaded();
  void AddEntry(Node& row, int32_t index);
  Routine LoadAsyncScene(std::string sceneName);
  Routine OpenLater(e_ScreenNames screen, int delayMs);
  void onSceneLoaded();
  void onMainMenuLoaded();
  Platform* platform() const;
  std::string Typed(const Ref<UiInputField>& field) const;

  Event<> SceneLoaded;
  e_ModeNames currentMode = e_ModeNames::None;
  int32_t selectedSimIndex = -1;
  Ref<UIFunctions> uiFunctions;
  e_ScreenNames currentScreen = e_ScreenNames::loginPanel;
  std::string filledUsername;
  Ref<PrologueVoiceOvers> prologueVO;
  bool hasSimListPopulated = false;
  bool justGotBack = false;
  bool duplicate_ = false;  // a later copy that removes itself
  std::shared_ptr<LoadOperation> load_;
};

// The bottom bar's three mode buttons: the chosen one shows its selected picture.
class MainMenuModeButtonHandler : public Component {
  MW_TYPE(MainMenuModeButtonHandler, Component)
 public:
  Ref<UiImage> Solo, Multi, Profile;
  MW_FIELD(Solo)
  MW_FIELD(Multi)
  MW_FIELD(Profile)
  Ref<Texture> activeSolo, activeMulti, activeProfile;
  MW_FIELD(activeSolo)
  MW_FIELD(activeMulti)
  MW_FIELD(activeProfile)

  void OnUIButtonClicked(int index);
  MW_ACTION(OnUIButtonClicked)

 protected:
  void OnStart() override;

 private:
  Ref<Texture> passiveSolo, passiveMulti, passiveProfile;
  Ref<UIFunctions> uiFunctions;
};

// An entry of a sim list: its press raises OnClick with the sim's index.
class LevelLoaderRedirect : public Component {
  MW_TYPE(LevelLoaderRedirect, Component)
 public:
  bool isMyVrButton = false;
  MW_FIELD(isMyVrButton)
  int32_t index = -1;
  MW_FIELD(index)
  Event<int32_t> OnClick;

  void onButtonClicked();
  MW_ACTION(onButtonClicked)

 protected:
  void OnCreate() override;

 private:
  Ref<UiButton> thisButton;
  Ref<MyVRButton> thisVRButton;
};

}  // namespace mw
