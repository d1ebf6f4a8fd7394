/*
 * Keeps who is signed in on this device and carries the sign-in steps to the platform and back. A
 * step sets up a fresh endpoint on QorvApi, Send hooks a handler to it, and the handler notes the
 * status, updates the session and raises the event that listeners wait for. A PIN sign-in takes
 * two requests: RequestPincodeLogin yields a token, and GetPlayerInformationFromToken turns it
 * into a name and a role. LocalStorage keeps the token between runs, and CheckAuthentication picks
 * it up again.
 */
#include "session/platform.h"

#include "engine/device/preferences.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "session/cms_store.h"

namespace mw {

// These numbers must match the enums in the header. New avatars go at the end, as male4 does with
// 6, because ChosenAvatar and ChooseAvatar pass the avatar as its plain number.
MW_ENUM_NAMES(e_UserRole, {"None", 0}, {"trainee", 1}, {"trainer", 2})
MW_ENUM_NAMES(e_LoginType, {"Username", 0}, {"Device", 1})
MW_ENUM_NAMES(e_Avatars, {"male1", 0}, {"male2", 1}, {"male3", 2}, {"female1", 3}, {"female2", 4}, {"female3", 5},
              {"male4", 6})

namespace {
const WorldLocal<Platform*> gInstance;
// The one key under which the token is written, read and removed; a change here makes tokens
// already on devices unfindable.
constexpr const char* kTokenKey = "token";
}  // namespace

// ---- LocalStorage ----

std::optional<std::string> LocalStorage::GetStoredData(const std::string& key) const {
  // Storage that was never bound to preferences reads as holding nothing. A key stored with an
  // empty text still returns that text, not nullopt, so callers have to test for both.
  if (!prefs_ || !prefs_->HasKey(key)) return std::nullopt;
  return prefs_->GetString(key);
}

void LocalStorage::SetStoredData(const std::string& key, const std::string& data) {
  if (!prefs_) return;
  // Logs the key alone; the data may be a session token.
  if (log_) log_->Info("Storing " + key);
  prefs_->SetString(key, data);
  Save();
}

void LocalStorage::RemoveStoredData(const std::string& key) {
  if (!prefs_) return;
  prefs_->DeleteKey(key);
  Save();
}

// Needs prefs_ to be set, which both callers check first. A failed save is logged but not reported
// to them.
void LocalStorage::Save() {
  if (!prefs_->Save() && log_) log_->Warning("the device's preferences could not be saved");
}

// ---- Platform ----

Platform* Platform::Instance() {
  World* w = World::CurrentOrNull();
  return w ? gInstance.In(*w) : nullptr;
}

void Platform::OnCreate() {
  Platform*& slot = gInstance.In(world());
  if (slot && slot != this) {
    // A second session object (a menu scene loaded again) gives way to the first.
    world().log().Warning("a session already exists; the new one is removed");
    // The newcomer leaves before it registers as local player or touches any settings, so the
    // first session stays as it was.
    world().Destroy(&node());
    return;
  }
  slot = this;
  LocalPlayer::Register(world(), this);
  world().KeepAcrossLoads(&node());
  localStorage_ = LocalStorage(&world().Get<DeviceData>().prefs(), &world().log());
  QorvApi* api = GetQorvApi();
  CmsStore* cms = GetCmsStore();
  // Endpoints copy the address and the plain-http flag when they are built, so these must be in
  // place before the first request is set up. Empty texts in the asset leave the components' own
  // values standing.
  if (auto* s = settings.tryGet()) {
    if (api && !s->baseUrl.empty()) api->baseUrl = s->baseUrl;
    if (cms && !s->clientName.empty()) cms->clientName = s->clientName;
    if (api) api->allowPlainHttp = s->allowPlainHttp;
  }
}

void Platform::OnDestroy() {
  Platform*& slot = gInstance.In(world());
  // A duplicate removed by OnCreate also ends up here; it must not clear the slot or the local
  // player of the session that stays.
  if (slot != this) return;
  slot = nullptr;
  LocalPlayer::Register(world(), nullptr);
}

QorvApi* Platform::GetQorvApi() {
  // Looked up on first use and then remembered; while nothing is found, the next call searches
  // again. Callers must handle null.
  if (!qorvApi) qorvApi = Ref<QorvApi>(GetComponent<QorvApi>());
  return qorvApi.tryGet();
}

CmsStore* Platform::GetCmsStore() {
  if (!cmsStore) cmsStore = Ref<CmsStore>(node().GetComponentInChildren<CmsStore>(true));
  return cmsStore.tryGet();
}

std::string Platform::DeviceId() const { return world().Get<DeviceData>().deviceId(); }

// The handler is attached before the request starts, so no answer can be missed. The endpoint
// should be newly set up: sending the same one twice would add the handler twice.
void Platform::Send(const std::shared_ptr<Endpoint>& ep, void (Platform::*handler)(const s_ResponseStructure&)) {
  ep->IsDone.Add(this, handler);
  Endpoint::Request(*this, ep);
}

// Handlers call this first, so that a listener to their events already reads the status of this
// very answer from lastStatus().
void Platform::Answered(const s_ResponseStructure& a) {
  lastStatus_ = a.code;
  lastRefusedPlainHttp_ = a.refusedPlainHttp;
}

void Platform::SetToken(const std::string& token) {
  apiToken = token;
  // The evaluation upload carries the session's token, whichever login made it.
  if (QorvApi* api = GetQorvApi()) api->ReportTokenChange(token);
}

void Platform::CheckAuthentication() {
  world().log().Info("Fetching secure data");
  auto token = localStorage_.GetStoredData(kTokenKey);
  const bool found = token && !token->empty();
  if (found) SetToken(*token);
  // A stored token lets the device go on at once (solo training works offline); the platform
  // is asked about it meanwhile, and a refusal ends the session.
  OnAuthenticationComplete.Raise(found);
  QorvApi* api = GetQorvApi();
  if (!found || !api) return;
  // Remembers which token is being asked about, so that OnStoredTokenChecked can tell whether the
  // answer still concerns the current session.
  storedTokenChecked_ = *token;
  api->SetupGetUserLogin(*token);
  Send(api->getUserLogin, &Platform::OnStoredTokenChecked);
}

void Platform::OnStoredTokenChecked(const s_ResponseStructure& a) {
  Answered(a);
  const std::string checked = std::exchange(storedTokenChecked_, {});
  // Example: the check of token A is under way when a PIN login sets token B. A late 401 for A
  // then differs from apiToken and must not log B out.
  if (checked != apiToken) return;  // the session changed meanwhile
  // Only a clear refusal ends the session. Code 0 (no answer) or 500 leaves it running, so a
  // device without a connection can go on.
  if (a.code == 401 || a.code == 403) {
    world().log().Warning("the stored session was refused by the platform");
    PerformLogout();
  }
}

void Platform::Login(const std::string& user, const std::string& password) {
  QorvApi* api = GetQorvApi();
  if (!api) return OnLoginComplete.Raise({});
  api->SetupLoginEndpoint(user, password);
  Send(api->loginUser, &Platform::OnLoginDone);
}

void Platform::OnLoginDone(const s_ResponseStructure& a) {
  Answered(a);
  // A 200 whose body cannot be read is treated like a refusal: listeners get the empty name.
  auto answer = a.code == 200 ? ReadLoginAnswer(a.data) : std::nullopt;
  if (!answer) return OnLoginComplete.Raise({});
  userName = answer->userName;
  SetToken(answer->token);
  OnLoginComplete.Raise(userName);
}

void Platform::ValidateDevice(const std::string& user) {
  QorvApi* api = GetQorvApi();
  if (!api) return OnDeviceValidateComplete.Raise({});
  api->SetupPostValidateDevice(user, DeviceId());
  Send(api->postValidateDevice, &Platform::OnValidateDone);
}

void Platform::OnValidateDone(const s_ResponseStructure& a) {
  Answered(a);
  // A registered device may answer with an empty body; it still counts as registered.
  OnDeviceValidateComplete.Raise(a.code == 200 ? (a.data.empty() ? std::string("{}") : a.data) : std::string());
}

void Platform::SendOTP(const std::string& user, const std::string& otp) {
  // Kept before the answer arrives, because OnRegisterDone takes only the role from it.
  userName = user;
  QorvApi* api = GetQorvApi();
  if (!api) return OnOtpRequestFailed.Raise({});
  api->SetupPostRegisterDevice(otp, DeviceId(), user);
  Send(api->postRegisterDevice, &Platform::OnRegisterDone);
}

void Platform::OnRegisterDone(const s_ResponseStructure& a) {
  Answered(a);
  if (a.code != 200) return OnOtpRequestFailed.Raise(ReadMessage(a.data));
  // An acceptance that cannot be read is no acceptance: the role would be a guess.
  const std::optional<std::string> roles = ReadRoles(a.data);
  if (!roles) {
    world().log().Warning("the platform's answer to the device registration cannot be read");
    return OnOtpRequestFailed.Raise({});
  }
  SetRoles(*roles);
  OnOtpRequestComplete.Raise(DeviceId());
}

void Platform::RequestPincodeLogin(const std::string& pin) {
  QorvApi* api = GetQorvApi();
  if (!api) return OnPincodeRequestComplete.Raise({});
  api->SetupPostPincodeLogin(pin, DeviceId());
  Send(api->postPincodeLogin, &Platform::OnPincodeDone);
}

// Passes the token on without making it the session's own; GetPlayerInformationFromToken does
// that. The stored copy is what CheckAuthentication finds at a later start.
void Platform::OnPincodeDone(const s_ResponseStructure& a) {
  Answered(a);
  auto token = a.code == 200 ? ReadPinAnswer(a.data) : std::nullopt;
  if (!token) return OnPincodeRequestComplete.Raise({});
  OnPincodeRequestComplete.Raise(*token);
  localStorage_.SetStoredData(kTokenKey, *token);
}

void Platform::GetPlayerInformationFromToken(const std::string& token) {
  SetToken(token);
  QorvApi* api = GetQorvApi();
  if (!api) return OnTokenCheckFailed.Raise({});
  api->SetupGetUserLogin(token);
  Send(api->getUserLogin, &Platform::TokenCheckComplete);
}

void Platform::TokenCheckComplete(const s_ResponseStructure& a) {
  Answered(a);
  auto user = a.code == 200 ? ReadTokenCheckAnswer(a.data) : std::nullopt;
  // Stricter than the check of a stored token: here a missing connection (code 0) fails as well,
  // since name and role are known only from this answer.
  if (!user) {
    // Only a readable acceptance completes the login; anything else takes the token back.
    world().log().Warning("the platform did not confirm the session");
    localStorage_.RemoveStoredData(kTokenKey);
    SetToken({});
    return OnTokenCheckFailed.Raise(ReadMessage(a.data));
  }
  userName = user->userName;
  SetRoles(user->roles);
  OnTokenDataReceived.Raise();
}

void Platform::SetRoles(const std::string& roles) {
  // Compares the whole text, so only exactly "trainer" gives that role; "Trainer" or an empty text
  // becomes trainee.
  const e_UserRole r = roles == "trainer" ? e_UserRole::trainer : e_UserRole::trainee;
  userRole.Set(r);
  OverrideUserRole = r;
}

void Platform::PerformLogout() {
  localStorage_.RemoveStoredData(kTokenKey);
  // Also tells QorvApi, so that evaluations set up from now on do not carry the old token.
  SetToken({});
  storedTokenChecked_.clear();
  userName.clear();
  // The next person starts without this one's role.
  userRole.Set(e_UserRole::None);
  OnLogoutComplete.Raise();
}

void Platform::RefreshCms() {
  if (CmsStore* cms = GetCmsStore()) cms->RefreshCmsData();
}

int32_t Platform::GetCurrentModuleIndex() const { return menuManager ? menuManager->ChosenModuleIndex() : -1; }

const CmsModuleData* Platform::GetCurrentModuleDataFromCms() {
  // Content keys start at 1 while the menu counts from 0: index 2 looks up key 3. Without a menu
  // the index is -1 and the key 0. The returned pointer leads into the store's own data, so do not
  // keep it across a refresh.
  const int32_t key = GetCurrentModuleIndex() + 1;
  world().log().Info(fmt::format("Content of module {}", key));
  CmsStore* cms = GetCmsStore();
  if (!cms) return nullptr;
  auto it = cms->cmsData.find(key);
  return it == cms->cmsData.end() ? nullptr : &it->second;
}

void Platform::BackToMainMenu() {
  // The menu is not owned here, so it has to clear itself through SetMenu before it is destroyed.
  if (menuManager) menuManager->BackToMainMenu();
}

std::string Platform::GetInviteCode() const { return menuManager ? menuManager->RoomCodeOfSession() : std::string(); }

}  // namespace mw

MW_REGISTER(mw::PlatformSettings)
MW_REGISTER(mw::AnalyticsManager)
MW_REGISTER(mw::dwsfrwrf)
MW_REGISTER(mw::Platform)
