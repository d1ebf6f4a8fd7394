#pragma once
// The session singleton of a device: who is logged in, in which role, whether the device takes
// part in a multiplayer room, the platform client and the content it supplied. One per world;
// it lives on the menu's session object and is kept across scene loads.
#include <memory>
#include <string>

#include "engine/content/asset.h"
#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "multiplayer/local_player.h"
#include "session/answers.h"
#include "session/qorv_api.h"

namespace mw {

class Preferences;
class Log;
class CmsStore;
class EvaluationWorkflow;

enum class e_UserRole { None = 0, trainee = 1, trainer = 2 };
enum class e_LoginType { Username = 0, Device = 1 };
enum class e_Avatars { male1 = 0, male2 = 1, male3 = 2, female1 = 3, female2 = 4, female3 = 5, male4 = 6 };

// The session role: None until a login sets it.
class UserRole {
 public:
  e_UserRole Get() const { return role; }
  void Set(e_UserRole r) { role = r; }

 private:
  e_UserRole role = e_UserRole::None;
};

// Texts kept in the device's encrypted preferences. Values are never logged.
class LocalStorage {
 public:
  LocalStorage() = default;
  LocalStorage(Preferences* prefs, Log* log) : prefs_(prefs), log_(log) {}
  std::optional<std::string> GetStoredData(const std::string& key) const;
  void SetStoredData(const std::string& key, const std::string& data);
  void RemoveStoredData(const std::string& key);

 private:
  void Save();
  Preferences* prefs_ = nullptr;
  Log* log_ = nullptr;
};

// Where the training platform is and which client's content to ask for; a content asset, so
// that pointing a device at another platform is a change of content.
class PlatformSettings : public Asset {
  MW_TYPE(PlatformSettings, Asset)
  std::string baseUrl;
  MW_FIELD(baseUrl)
  std::string clientName;
  MW_FIELD(clientName)
  // Off (as shipped), the device talks plain http only to a platform on this machine (loopback);
  // anywhere else it needs https, since sign-ins carry passwords, PINs and tokens.
  bool allowPlainHttp = false;
  MW_FIELD(allowPlainHttp)
};

// What the session needs of the menu. The menu sets itself with Platform::SetMenu and clears
// itself when it goes; without a menu the session answers as if nothing was chosen.
class MenuLink {
 public:
  virtual ~MenuLink() = default;
  virtual int32_t ChosenModuleIndex() const = 0;
  virtual std::string RoomCodeOfSession() const = 0;
  virtual void BackToMainMenu() = 0;
};

// Components that scenes carry without behaviour of their own.
class AnalyticsManager : public Component {
  MW_TYPE(AnalyticsManager, Component)
};
class dwsfrwrf : public Component {
  MW_TYPE(dwsfrwrf, Component)
};

// The session is also the room's local player: what avatars and the mirroring read of it.
class Platform : public Component, public LocalPlayer {
  MW_TYPE(Platform, Component)
  // The session of the current world, or null when there is none (solo play).
  static Platform* Instance();

  bool requiresPIN = false;
  MW_FIELD(requiresPIN)
  bool requiresLogin = false;  // a setting nothing reads
  MW_FIELD(requiresLogin)
  e_LoginType loginType = e_LoginType::Username;
  MW_FIELD(loginType)
  e_UserRole OverrideUserRole = e_UserRole::trainee;
  bool multiplayerEnabled = true;
  MW_FIELD(multiplayerEnabled)
  UserRole userRole;
  std::string userName;
  MW_FIELD(userName)
  e_Avatars myAvatar = e_Avatars::male1;
  MW_FIELD(myAvatar)
  Ref<PlatformSettings> settings;
  MW_FIELD(settings)

  Event<bool> OnAuthenticationComplete;                // whether a token was stored
  Event<const std::string&> OnLoginComplete;           // the user name; empty: refused
  Event<const std::string&> OnOtpRequestComplete;      // the device identifier
  Event<const std::string&> OnOtpRequestFailed;        // the platform's message (may be empty)
  Event<const std::string&> OnPincodeRequestComplete;  // the token; empty: refused
  Event<const std::string&> OnDeviceValidateComplete;  // the answer; empty: not registered
  Event<> OnTokenDataReceived;
  // The token check after a PIN login was refused or unreadable; the token is gone again.
  Event<const std::string&> OnTokenCheckFailed;  // the platform's message (may be empty)
  Event<> OnLogoutComplete;

  void OnCreate() override;
  void OnDestroy() override;

  void CheckAuthentication();
  void Login(const std::string& user, const std::string& password);
  void ValidateDevice(const std::string& user);
  void SendOTP(const std::string& user, const std::string& otp);
  void RequestPincodeLogin(const std::string& pin);
  void GetPlayerInformationFromToken(const std::string& token);
  void SetRoles(const std::string& roles);
  void PerformLogout();
  void RefreshCms();
  // The content of the current module (menu index + 1); null when none was supplied.
  const CmsModuleData* GetCurrentModuleDataFromCms();
  int32_t GetCurrentModuleIndex() const;
  void SelectAvatar(e_Avatars avatar) { myAvatar = avatar; }
  void BackToMainMenu();
  std::string GetInviteCode() const;
  const std::string& GetAPIToken() const { return apiToken; }
  void ReportAPIToken(const std::string& token) { SetToken(token); }
  QorvApi* GetQorvApi();
  CmsStore* GetCmsStore();
  LocalStorage& localStorage() { return localStorage_; }
  // The status of the platform's last answer: 0 when none came (no connection, a time-out).
  int64_t lastStatus() const { return lastStatus_; }
  // Whether the last request was not sent because it would have gone in the clear off this machine.
  bool lastRefusedPlainHttp() const { return lastRefusedPlainHttp_; }
  void SetMenu(MenuLink* menu) { menuManager = menu; }
  // This device's identifier as the platform knows it.
  std::string DeviceId() const;

  std::string PlayerName() const override { return userName; }
  bool PlayerIsTrainer() const override { return userRole.Get() == e_UserRole::trainer; }
  int32_t ChosenAvatar() const override { return static_cast<int32_t>(myAvatar); }
  void ChooseAvatar(int32_t option) override { SelectAvatar(static_cast<e_Avatars>(option)); }
  bool MultiplayerEnabled() const override { return multiplayerEnabled; }

 private:
  void OnLoginDone(const s_ResponseStructure& a);
  void OnValidateDone(const s_ResponseStructure& a);
  void OnRegisterDone(const s_ResponseStructure& a);
  void OnPincodeDone(const s_ResponseStructure& a);
  void TokenCheckComplete(const s_ResponseStructure& a);
  void OnStoredTokenChecked(const s_ResponseStructure& a);
  void Send(const std::shared_ptr<Endpoint>& ep, void (Platform::*handler)(const s_ResponseStructure&));
  void SetToken(const std::string& token);

  std::string apiToken;
  std::string storedTokenChecked_;  // the stored token whose check is in flight
  Ref<QorvApi> qorvApi;
  Ref<CmsStore> cmsStore;
  MenuLink* menuManager = nullptr;
  LocalStorage localStorage_;
  void Answered(const s_ResponseStructure& a);
  int64_t lastStatus_ = 0;
  bool lastRefusedPlainHttp_ = false;
};

}  // namespace mw
