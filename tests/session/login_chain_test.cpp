/*
 * Drives the client side of a session over real HTTP: user-name login, device registration, PIN
 * login, token check, content, logout and evaluation upload. A Device holds a client world with
 * its platform, API and content store, and talks to a local platform or to a stub with one fixed
 * answer. A Recorder hooked onto the platform's events turns outcomes into strings, so a test
 * calls a method and then waits for the next string. Events raised within the call itself are read
 * straight from the recorder's list. Device folders outlast their devices, so a test can start a
 * second device where the first left off.
 */
#include <httplib.h>

#include <fstream>
#include <sstream>

#include "engine/content/scene_loader.h"
#include "session/session_fixture.h"

namespace mw {
namespace {

using test::Device;
using test::LocalPlatformFixture;
using test::Scratch;
using test::Secrets;

// Everything a device raises, in order, as "Event:argument".
struct Recorder {
  std::vector<std::string> got;
  // The handlers keep this recorder's address, so it must not be copied or moved once built, and
  // the device must raise no event after it is gone. The tests declare it after its device and so
  // destroy it first.
  explicit Recorder(Platform& p) {
    // Makes a handler for an event that carries one string. Only the pointer to the name is kept,
    // which is enough because the callers pass string literals.
    auto text = [this](const char* name) {
      return [this, name](const std::string& s) { got.push_back(std::string(name) + ":" + s); };
    };
    p.OnAuthenticationComplete.Add(nullptr, [this](bool f) { got.push_back(f ? "Auth:found" : "Auth:none"); });
    p.OnLoginComplete.Add(nullptr, text("Login"));
    p.OnOtpRequestComplete.Add(nullptr, text("Otp"));
    p.OnOtpRequestFailed.Add(nullptr, text("OtpFailed"));
    p.OnPincodeRequestComplete.Add(nullptr, text("Pin"));
    // An empty string means that the device is not registered for the user. Any other text becomes
    // one fixed word, so the tests do not depend on what the platform sent.
    p.OnDeviceValidateComplete.Add(
        nullptr, [this](const std::string& s) { got.push_back(s.empty() ? "Validate:" : "Validate:registered"); });
    p.OnTokenDataReceived.Add(nullptr, [this] { got.push_back("TokenData"); });
    p.OnTokenCheckFailed.Add(nullptr, text("TokenFailed"));
    p.OnLogoutComplete.Add(nullptr, [this] { got.push_back("Logout"); });
  }
  // Waits for an event newer than this call: with two entries recorded it ticks until a third is
  // there and returns got[2], even if more arrived with it. An event raised before Next is entered
  // does not count. If none comes in time, the test is marked failed and a placeholder returned,
  // which avoids reading past the end.
  std::string Next(Device& d) {
    size_t before = got.size();
    EXPECT_TRUE(d.Until([&] { return got.size() > before; }));
    return got.size() > before ? got[before] : "(nothing)";
  }
};

// A file that cannot be opened reads as an empty string, so a search that must find nothing needs
// a check that there was something to search.
std::string Bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads the token the API would send: it builds an evaluation upload, which carries the API's own
// token, and looks at the header without ever sending the request.
std::string Bearer(QorvApi& api) {
  api.SetupPostEvaluation(1, 1, 0, {});
  return api.postEvaluation->headers().at("Authorization");
}

// Looks through one device's log only, so a test with two devices calls it for each.
void ExpectNoSecretLogged(Device& d, const std::vector<std::string>& secrets) {
  for (auto& line : d.w.log().lines())
    for (auto& s : secrets) EXPECT_EQ(test::SecretAt(line.text, s), std::string::npos) << "logged: " << line.text;
}

// A PIN shows in a log line as itself, however it is put, but not as part of a longer number (the
// platform's port, a time in milliseconds), which a log of every run may hold by chance.
TEST(LoginChain, ASecretIsFoundInALogLineOnlyAsItself) {
  const struct {
    const char* line;
    bool shows;
  } cases[] = {{"pin=4711", true},    {"PIN4711 accepted", true},        {"4711", true},
               {"[4711]", true},      {"http://127.0.0.1:47113", false}, {"took 147110 us", false},
               {"in 94711 ms", false}};
  for (const auto& c : cases) EXPECT_EQ(test::SecretAt(c.line, "4711") != std::string::npos, c.shows) << c.line;
  // What counts as a neighbour depends on the secret's own characters: a letter before the PIN
  // does not hide it ("PIN4711"), but a letter before a token that starts with a letter makes it
  // part of a longer word.
  EXPECT_NE(test::SecretAt("token abcXYZ", "abcXYZ"), std::string::npos);
  EXPECT_EQ(test::SecretAt("token xabcXYZ", "abcXYZ"), std::string::npos);
}

// A login by name and password gives a token and a user name, but the role stays None and nothing
// is stored on the device. Failures of every kind tried here end in the same event with an empty
// name.
TEST(LoginChain, UserNameLoginTakesTheTokenButNoRole) {
  LocalPlatformFixture lp("username");
  Device d(lp.root / "device", lp.base());
  Recorder r(*d.platform);
  struct Case {
    std::string user, password, want;
  };
  // All four run on one device, so the last also shows that refused logins do not stand in the way
  // of a right one. Ana fails once, below the five wrong tries in a row that lock a user.
  for (const Case& c : std::vector<Case>{{"ana", "wrong", "Login:"},
                                         {"nobody", Secrets::kTrainerPassword, "Login:"},
                                         {"", "", "Login:"},
                                         {"ana", Secrets::kTrainerPassword, "Login:ana"}}) {
    d.platform->Login(c.user, c.password);
    EXPECT_EQ(r.Next(d), c.want) << c.user << "/" << c.password;
  }
  EXPECT_EQ(d.platform->userName, "ana");
  const std::string token = d.platform->GetAPIToken();
  EXPECT_EQ(token.size(), 64u);
  EXPECT_EQ(Bearer(*d.api), "Bearer " + token);
  EXPECT_EQ(d.platform->userRole.Get(), e_UserRole::None);
  // The token lives in memory only; it is the PIN login in the next test that stores one.
  EXPECT_FALSE(d.platform->localStorage().GetStoredData("token"));
  ExpectNoSecretLogged(d, {Secrets::kTrainerPassword, token});
}

// One long chain, because each step needs the one before: the one-time password registers the
// device, the PIN is taken only on a registered device, and its token opens the token check and
// the content.
TEST(LoginChain, DeviceRegistrationPinLoginTokenCheckAndContent) {
  LocalPlatformFixture lp("device");
  Device d(lp.root / "device", lp.base());
  Recorder r(*d.platform);

  d.platform->ValidateDevice("ana");
  EXPECT_EQ(r.Next(d), "Validate:");
  d.platform->SendOTP("ana", "000000");
  EXPECT_EQ(r.Next(d), "OtpFailed:The one-time password is not valid");
  const std::string otp = local_platform::IssueOtp(lp.data, "ana");
  // The refused try must not use up the password either, since ana registers with the same one
  // next.
  d.platform->SendOTP("ben", otp);  // another user's password does not register
  EXPECT_EQ(r.Next(d), "OtpFailed:The one-time password is not valid");
  d.platform->SendOTP("ana", otp);
  EXPECT_EQ(r.Next(d), "Otp:" + d.id());
  EXPECT_EQ(d.platform->userRole.Get(), e_UserRole::trainer);
  d.platform->SendOTP("ana", otp);  // used up
  EXPECT_EQ(r.Next(d), "OtpFailed:The one-time password is not valid");
  d.platform->ValidateDevice("ana");
  EXPECT_EQ(r.Next(d), "Validate:registered");
  d.platform->ValidateDevice("ben");
  EXPECT_EQ(r.Next(d), "Validate:");

  d.platform->RequestPincodeLogin(Secrets::kTraineePin);  // ben's PIN on ana's device
  EXPECT_EQ(r.Next(d), "Pin:");
  // A refused PIN must leave no token behind for the next start to pick up.
  EXPECT_FALSE(d.platform->localStorage().GetStoredData("token"));
  d.platform->RequestPincodeLogin(Secrets::kTrainerPin);
  const std::string pin = r.Next(d);
  // "Pin:" is four characters long, so substr(4) below is the bare token. The test stops here on a
  // failure because everything after it needs that token.
  ASSERT_EQ(pin.rfind("Pin:", 0), 0u);
  const std::string token = pin.substr(4);
  ASSERT_EQ(token.size(), 64u);
  EXPECT_EQ(d.platform->localStorage().GetStoredData("token"), token);

  // Registration has already made the role trainer. Clearing it first means the trainer found
  // below can only come from the answer to the token check.
  d.platform->userRole.Set(e_UserRole::None);
  d.platform->GetPlayerInformationFromToken(token);
  EXPECT_EQ(r.Next(d), "TokenData");
  EXPECT_EQ(d.platform->userName, "ana");
  EXPECT_EQ(d.platform->userRole.Get(), e_UserRole::trainer);

  d.platform->RefreshCms();
  // The recorder has no event for content, so the wait is for module 3 to turn up in the store.
  ASSERT_TRUE(d.Until([&] { return d.cms->cmsData.count(3) > 0; }));
  const VandryStepCmsData& s0 = d.cms->cmsData[3][0];
  EXPECT_EQ(s0.content0, "Intro zero");
  EXPECT_EQ(s0.content2, "Note zero");
  EXPECT_EQ(d.cms->cmsData[3][1].content1, "Do one");
  EXPECT_FALSE(d.cms->cmsData[3][1].content2);
  // Before any choice the menu index is -1, so module 0 is asked for: none.
  EXPECT_EQ(d.platform->GetCurrentModuleIndex(), -1);
  EXPECT_EQ(d.platform->GetCurrentModuleDataFromCms(), nullptr);

  // Stands in for the main menu with a fixed choice. The chosen index counts from 0 and the
  // modules from 1, so 2 selects module 3.
  struct Menu : MenuLink {
    int32_t ChosenModuleIndex() const override { return 2; }
    std::string RoomCodeOfSession() const override { return "ABC123"; }
    void BackToMainMenu() override {}
  } menu;
  d.platform->SetMenu(&menu);
  const CmsModuleData* current = d.platform->GetCurrentModuleDataFromCms();  // index 2: module 3
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->at(0).content1, "Do zero");
  EXPECT_EQ(d.platform->GetInviteCode(), "ABC123");
  // The menu is a local declared after the device and is destroyed before it, so the platform must
  // let go of the pointer first.
  d.platform->SetMenu(nullptr);

  // A device that was never registered cannot log in with a PIN.
  Device other(lp.root / "other", lp.base());
  Recorder r2(*other.platform);
  other.platform->RequestPincodeLogin(Secrets::kTrainerPin);
  EXPECT_EQ(r2.Next(other), "Pin:");

  // Lets outstanding work finish, so that late log lines are searched too.
  d.Settle();
  ExpectNoSecretLogged(d, {Secrets::kTrainerPin, Secrets::kTraineePin, otp, token});
  ExpectNoSecretLogged(other, {Secrets::kTrainerPin});
  for (auto& line : lp.server->requestLog())
    for (auto& s : {std::string(Secrets::kTrainerPin), otp, token}) EXPECT_EQ(line.find(s), std::string::npos);
  // GetStoredData gave the token back in plain, but the file behind it must not show it. The check
  // for a non-empty file comes first, because a missing one would pass the search unnoticed.
  const std::string prefs = Bytes(d.folder / "preferences");
  EXPECT_FALSE(prefs.empty());
  EXPECT_EQ(prefs.find(token), std::string::npos);
  EXPECT_EQ(Bytes(lp.data / "otps.json").find(otp), std::string::npos);
}

// Logs ana in by device and PIN; returns the session token.
std::string DeviceLogin(LocalPlatformFixture& lp, Device& d, Recorder& r) {
  // The order matters: the one-time password registers the device, without which the PIN is
  // refused, and the token check then reads the user's name and role back. Three events are left
  // in the recorder.
  d.platform->SendOTP("ana", local_platform::IssueOtp(lp.data, "ana"));
  EXPECT_EQ(r.Next(d), "Otp:" + d.id());
  d.platform->RequestPincodeLogin(Secrets::kTrainerPin);
  std::string pin = r.Next(d);
  d.platform->GetPlayerInformationFromToken(pin.substr(4));
  EXPECT_EQ(r.Next(d), "TokenData");
  return pin.substr(4);
}

// Logout raises its event within the call, so no waiting is needed. The checks cover each place
// the session shows: token, name, role, request header and stored token. The authentication check
// at the end then finds nothing to go on.
TEST(LoginChain, LogoutLeavesNothingOfTheSession) {
  LocalPlatformFixture lp("logout");
  Device d(lp.root / "device", lp.base());
  Recorder r(*d.platform);
  DeviceLogin(lp, d, r);
  d.platform->PerformLogout();
  EXPECT_EQ(r.got.back(), "Logout");
  EXPECT_EQ(d.platform->GetAPIToken(), "");
  EXPECT_EQ(d.platform->userName, "");
  EXPECT_EQ(d.platform->userRole.Get(), e_UserRole::None);
  EXPECT_EQ(Bearer(*d.api), "Bearer ");
  EXPECT_FALSE(d.platform->localStorage().GetStoredData("token"));
  d.platform->CheckAuthentication();
  EXPECT_EQ(r.got.back(), "Auth:none");
}

TEST(StoredToken, CountsAtOnceAndIsCheckedInTheBackground) {
  LocalPlatformFixture lp("stored");
  // The blocks below share this folder, and each closes its device before the next opens. That
  // plays a restart of the same device: the stored token is what carries over.
  const auto folder = lp.root / "device";
  std::string token;
  {
    Device d(folder, lp.base());
    Recorder r(*d.platform);
    token = DeviceLogin(lp, d, r);
    d.Settle();
  }
  {  // accepted: stays logged in
    Device d(folder, lp.base());
    Recorder r(*d.platform);
    d.platform->CheckAuthentication();
    EXPECT_EQ(r.got, std::vector<std::string>{"Auth:found"});  // at once, before any answer
    EXPECT_EQ(d.platform->GetAPIToken(), token);
    d.Settle();
    EXPECT_EQ(r.got, std::vector<std::string>{"Auth:found"});
    EXPECT_EQ(d.platform->localStorage().GetStoredData("token"), token);
  }
  {  // no platform: nothing changes, solo training goes on
    // Nothing is expected to listen on port 1, so the check gets no answer at all. That is not a
    // refusal, and the token is kept.
    Device d(folder, "http://127.0.0.1:1");
    Recorder r(*d.platform);
    d.platform->CheckAuthentication();
    d.Settle();
    EXPECT_EQ(r.got, std::vector<std::string>{"Auth:found"});
    EXPECT_EQ(d.platform->GetAPIToken(), token);
  }
  // A platform that no longer knows the token refuses it: the device logs out.
  LocalPlatformFixture fresh("stored-fresh");
  {
    Device d(folder, fresh.base());
    Recorder r(*d.platform);
    // Set by hand, so that None below shows that the logout cleared it.
    d.platform->userRole.Set(e_UserRole::trainer);
    d.platform->CheckAuthentication();
    // "Auth:found" was recorded inside the call above, before Next began to count, so the next
    // event is the logout.
    EXPECT_EQ(r.Next(d), "Logout");
    EXPECT_EQ(r.got, (std::vector<std::string>{"Auth:found", "Logout"}));
    EXPECT_EQ(d.platform->GetAPIToken(), "");
    EXPECT_EQ(d.platform->userRole.Get(), e_UserRole::None);
    EXPECT_FALSE(d.platform->localStorage().GetStoredData("token"));
  }
}

// Asking about a token directly reports a refusal as TokenFailed with the platform's message,
// where the background check of a stored token ends in Logout. Both drop the token; it is put into
// storage first so that its removal can be seen.
TEST(TokenCheck, ARefusedTokenIsAFailedLogin) {
  LocalPlatformFixture lp("refused");
  Device d(lp.root / "device", lp.base());
  Recorder r(*d.platform);
  d.platform->localStorage().SetStoredData("token", "not-a-session");
  d.platform->GetPlayerInformationFromToken("not-a-session");
  EXPECT_EQ(r.Next(d), "TokenFailed:The session is not valid");
  EXPECT_EQ(d.platform->GetAPIToken(), "");
  EXPECT_FALSE(d.platform->localStorage().GetStoredData("token"));
}

// A platform that answers every request with the same status and body.
struct OddPlatform {
  httplib::Server http;
  std::thread thread;
  int port = 0;
  OddPlatform(int status, std::string body) {
    // Status and body are captured by value, because the constructor's parameters are gone by the
    // time requests arrive.
    auto answer = [status, body](const httplib::Request&, httplib::Response& a) {
      a.status = status;
      a.set_content(body, "application/json");
    };
    http.Get(".*", answer);
    http.Post(".*", answer);
    // Binding comes before the thread starts, so the port is known when the constructor returns.
    // The wait that follows makes sure the server is running before a test sends to it or the
    // destructor stops it.
    port = http.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~OddPlatform() {
    // Stopping makes the listening call return; only then can the join finish. A thread still
    // joinable when destroyed would end the program.
    http.stop();
    thread.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }
};

// The refusal belongs to "stale", but by the time it is handled the session is "newer". The 401
// may log out only the token it was asked about, so no Logout follows and the newer token stays.
TEST(StoredToken, ALaterSessionIsNotUndoneByAnOldRefusal) {
  OddPlatform refusing(401, R"({"message":"no"})");
  Device d(Scratch("late"), refusing.base());
  Recorder r(*d.platform);
  d.platform->localStorage().SetStoredData("token", "stale");
  d.platform->CheckAuthentication();
  d.platform->ReportAPIToken("newer");  // another login finished before the check's answer
  d.Settle();
  EXPECT_EQ(d.platform->GetAPIToken(), "newer");
  EXPECT_EQ(r.got, std::vector<std::string>{"Auth:found"});
}

TEST(LoginChain, GarbageAndSilenceEndInTheFailureEvents) {
  OddPlatform notJson(200, "<html>oops</html>");
  // Valid JSON that is of no use: "tokens" instead of "token", a number for the roles and a user
  // without a userName.
  OddPlatform missingKeys(200, R"({"user":{"name":"x"},"roles":7,"tokens":"t"})");
  OddPlatform emptyToken(200, R"({"token":"","user":{"userName":7}})");
  const std::vector<std::string> bases = {notJson.base(), missingKeys.base(), emptyToken.base(), "http://127.0.0.1:1"};
  // A folder for each base keeps one round's stored data out of the next.
  for (size_t i = 0; i < bases.size(); ++i) {
    Device d(Scratch("garbage-" + std::to_string(i)), bases[i]);
    Recorder r(*d.platform);
    d.platform->Login("ana", "pw");
    EXPECT_EQ(r.Next(d), "Login:") << bases[i];
    d.platform->RequestPincodeLogin("1");
    EXPECT_EQ(r.Next(d), "Pin:") << bases[i];
    d.platform->GetPlayerInformationFromToken("t");
    EXPECT_EQ(r.Next(d), "TokenFailed:") << bases[i];
    // Failed content raises no event the recorder knows, so the test settles and then looks for
    // the log line and an empty store.
    d.platform->RefreshCms();
    d.Settle();
    EXPECT_TRUE(d.w.log().Contains("Failed to parse Cms Data")) << bases[i];
    EXPECT_TRUE(d.cms->cmsData.empty());
  }
  // Registration: a 200 in JSON without roles still registers (as a trainee); a 200 that cannot
  // be read fails as a refusal does, with no message and no role.
  for (const auto& [base, want] :
       std::vector<std::pair<std::string, std::string>>{{emptyToken.base(), "Otp:"},
                                                        {notJson.base(), "OtpFailed:"},
                                                        {missingKeys.base(), "OtpFailed:"},
                                                        {"http://127.0.0.1:1", "OtpFailed:"}}) {
    Device d(Scratch("garbage-otp"), base);
    Recorder r(*d.platform);
    d.platform->SendOTP("ana", "1");
    std::string got = r.Next(d);
    // Only the start is compared, because a success goes on with the device's id. The colon keeps
    // the two apart: the first four characters of "OtpFailed:" are "OtpF", not "Otp:".
    EXPECT_EQ(got.substr(0, want.size()), want) << base;
    EXPECT_EQ(d.platform->userRole.Get(), want == "Otp:" ? e_UserRole::trainee : e_UserRole::None) << base;
  }
}

// Only the exact text "trainer" gives that role; another case, a trailing space or no text at all
// falls back to trainee, the role with less standing on a doubtful answer. A second Platform in
// the same world gives way to the first.
TEST(Platform, RolesSecondInstanceAndSettings) {
  for (const auto& [text, want] : std::vector<std::pair<std::string, e_UserRole>>{{"trainer", e_UserRole::trainer},
                                                                                  {"Trainer", e_UserRole::trainee},
                                                                                  {"", e_UserRole::trainee},
                                                                                  {"trainer ", e_UserRole::trainee}}) {
    Device d(Scratch("roles"), "");
    d.platform->SetRoles(text);
    EXPECT_EQ(d.platform->userRole.Get(), want) << text;
    EXPECT_EQ(d.platform->OverrideUserRole, want);
  }
  Device d(Scratch("second"), "");
  Node* again = d.w.CreateNode("Session (menu loaded again)");
  again->AddComponent<Platform>();
  // After a tick the newcomer's whole node is gone and the first platform is still the instance,
  // so loading the menu again does not replace the running session.
  d.w.Tick(0.01);
  EXPECT_EQ(Platform::Instance(), d.platform);
  EXPECT_EQ(d.w.Find("Session (menu loaded again)"), nullptr);
}

// The platform's address and client come from the content's settings asset; so does leave to
// talk plain http to a host off this machine, off unless named.
TEST(Platform, TakesItsAddressFromTheContentSettings) {
  // Each text is put at the end of the asset's entry: setting absent, false and true. The first
  // must behave like the second.
  for (const char* plain : {"", ", allowPlainHttp: false", ", allowPlainHttp: true"}) {
    SCOPED_TRACE(plain);
    auto root = Scratch("settings");
    test::WriteText(root / "assets/platform.yaml",
                    std::string("assets:\n  - {type: PlatformSettings, name: Where, baseUrl: \"http://127.0.0.1:9\", "
                                "clientName: Plant") +
                        plain + "}\n");
    // The Platform component names the asset through its settings field, while requiresPIN and
    // loginType stand in the scene itself. The content store sits on a child node, so it has to be
    // found below the session node.
    test::WriteText(root / "scenes/menu.yaml",
                    "roots:\n  - name: Session\n    components:\n      - {type: QorvApi}\n"
                    "      - {type: Platform, settings: Where, requiresPIN: true, loginType: Device}\n"
                    "    children:\n      - {name: Content, components: [{type: CmsStore}]}\n");
    World w;
    World::Scope scope(w);
    w.log().SetEcho(false);
    auto op = SceneLoader(root).Load(w, "scenes/menu.yaml");
    ASSERT_TRUE(op->ok()) << (op->errors().empty() ? "" : op->errors()[0]);
    Platform* p = Platform::Instance();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetQorvApi()->baseUrl, "http://127.0.0.1:9");
    EXPECT_EQ(p->GetCmsStore()->clientName, "Plant");
    EXPECT_TRUE(p->requiresPIN);
    EXPECT_EQ(p->loginType, e_LoginType::Device);
    // The expected value is read off the case's own text: only the third one ends in "true".
    EXPECT_EQ(p->GetQorvApi()->allowPlainHttp, std::string(plain).ends_with("true"));
  }
}

// A response submitted before Initialize is logged and dropped: it raises no event and is not sent
// later, so the counts below start with the first upload after it.
TEST(Evaluation, UploadsOnlyOnceInitialised) {
  LocalPlatformFixture lp("evaluation");
  Device d(lp.root / "device", lp.base());
  auto* eval = d.w.CreateNode("Evaluation")->AddComponent<EvaluationWorkflow>();
  std::vector<bool> got;
  eval->onEvaluationSubmitted.Add(nullptr, [&](bool ok) { got.push_back(ok); });
  eval->SubmitResponse(1, "Which lock?", {"red", "blue"}, 1, 10);
  EXPECT_TRUE(
      d.w.log().Contains("Evaluation workflow has not been initialized yet, please initialize it using Initialize()"));
  eval->Initialize(4);
  // An invalid id is logged and leaves the earlier one, 4, in place.
  eval->Initialize(-1);
  EXPECT_TRUE(d.w.log().Contains("Invalid moduleId specified"));
  EXPECT_EQ(eval->moduleId(), 4);
  // Settling first gives a wrongly sent request time to reach the platform; without it the empty
  // request log would prove little.
  d.Settle();
  EXPECT_TRUE(lp.server->requestLog().empty());

  // This one does go out, and the platform's refusal comes back as false. The same call after the
  // login gives true.
  eval->SubmitResponse(1, "Which lock?", {"red", "blue"}, 1, 10);  // no session: refused
  ASSERT_TRUE(d.Until([&] { return got.size() == 1; }));
  EXPECT_FALSE(got[0]);
  Recorder r(*d.platform);
  d.platform->Login("ana", Secrets::kTrainerPassword);
  EXPECT_EQ(r.Next(d), "Login:ana");
  eval->SubmitResponse(1, "Which lock?", {"red", "blue"}, 1, 10);
  ASSERT_TRUE(d.Until([&] { return got.size() == 2; }));
  EXPECT_TRUE(got[1]);
  EXPECT_TRUE(d.w.log().Contains("Submitted evaluation response to platform successfully"));
}

}  // namespace
}  // namespace mw
