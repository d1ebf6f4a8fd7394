// Both login chains at the shipped menu, worked by a scripted trainee's pointer and keyboard
// against a real local platform: what each answer opens, what it says, and what it leaves.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/content/asset_library.h"
#include "engine/device/preferences.h"
#include "menu_fixture.h"

namespace mw::test {
namespace {

std::string FileBytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A loopback port that was free a moment ago and is closed again: connections are refused.
int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0)
    ADD_FAILURE() << "no free loopback port";
  if (fd >= 0) ::close(fd);
  return ntohs(a.sin_port);
}

struct MenuLogin : ::testing::Test {
  LocalPlatformFixture lp{"menu"};

  void ExpectNoSecretIn(MenuDevice& d) {
    const std::string log = d.LogText();
    for (const char* secret :
         {Secrets::kTrainerPassword, Secrets::kTrainerPin, Secrets::kTraineePassword, Secrets::kTraineePin})
      EXPECT_EQ(SecretAt(log, secret), std::string::npos) << "the log shows " << secret;
  }
  // The device chain as a trainee does it the first time: user name, one-time code, PIN.
  void RegisterAndSignIn(MenuDevice& d, const std::string& user, const std::string& pin) {
    ASSERT_EQ(d.menu->screen(), e_ScreenNames::loginDevicePanel);
    d.Fill("MainMenu/DeviceLoginPanel/UserName", user);
    ASSERT_TRUE(d.Press("MainMenu/DeviceLoginPanel/Next"));
    ASSERT_TRUE(d.OnScreen(e_ScreenNames::otp)) << d.Error();
    d.Fill("MainMenu/OtpPanel/Code", local_platform::IssueOtp(lp.data, user));
    ASSERT_TRUE(d.Press("MainMenu/OtpPanel/Next"));
    ASSERT_TRUE(d.OnScreen(e_ScreenNames::applicationPIN)) << d.Error();
    d.Fill("MainMenu/PinPanel/Pin", pin);
    d.trainee->Tap(Key::Enter);  // the keyboard submits as the button does
    ASSERT_TRUE(d.OnScreen(e_ScreenNames::simList)) << d.Error();
  }
};

TEST_F(MenuLogin, ADeviceRegistersOnceAndThenSignsInWithItsPinOnEveryStart) {
  const auto folder = Scratch("menu-device");
  std::string token;
  {
    MenuDevice d(folder, lp.base(), e_LoginType::Device, true);
    RegisterAndSignIn(d, "ben", Secrets::kTraineePin);
    // Solo is chosen for the trainee, with the bar's Solo marker lit and the list's solo title.
    EXPECT_EQ(d.menu->mode(), e_ModeNames::Solo);
    EXPECT_TRUE(d.At("MainMenu/BottomBar").activeSelf());
    EXPECT_EQ(d.At("MainMenu/BottomBar/Solo/Marker").GetComponent<UiImage>()->texture.tryGet(),
              d.w.Get<AssetLibrary>().Find<Texture>("ModeActive"));
    EXPECT_EQ(d.At("MainMenu/SimListPanel/Heading").GetComponent<UiText>()->text, "Train on your own");
    EXPECT_EQ(d.platform->userRole.Get(), e_UserRole::trainee);
    EXPECT_EQ(d.At("MainMenu/UserInfo/UserName").GetComponent<UiText>()->text, "ben");
    // The module texts arrived with the login.
    EXPECT_TRUE(d.trainee->Until([&] { return d.platform->GetCmsStore()->cmsData.count(3) == 1; }));
    token = d.platform->GetAPIToken();
    ASSERT_FALSE(token.empty());
    ExpectNoSecretIn(d);
  }
  // The stored session is not readable in the device's files.
  for (const auto& f : std::filesystem::recursive_directory_iterator(folder))
    if (f.is_regular_file()) EXPECT_EQ(FileBytes(f.path()).find(token), std::string::npos) << f.path();

  // The next start asks for the PIN only; the back button signs out and removes the session.
  MenuDevice again(folder, lp.base(), e_LoginType::Device, true);
  ASSERT_TRUE(again.OnScreen(e_ScreenNames::applicationPIN));
  ASSERT_TRUE(again.Press("MainMenu/BackButton"));
  ASSERT_TRUE(again.OnScreen(e_ScreenNames::loginDevicePanel));
  EXPECT_FALSE(again.platform->localStorage().GetStoredData("token"));
  EXPECT_EQ(again.platform->userRole.Get(), e_UserRole::None);
}

// A sign-in that has expired is refused at the next start, as by a platform that restarted: the
// device is back at the user name with nothing stored, and signs in again with its PIN alone.
TEST_F(MenuLogin, AnExpiredSignInStartsAgainAtTheUserNameAndThePinSuffices) {
  const auto folder = Scratch("menu-expired");
  {
    MenuDevice d(folder, lp.base(), e_LoginType::Device, true);
    RegisterAndSignIn(d, "ben", Secrets::kTraineePin);
  }
  lp.later += 9 * 3600;  // past the platform's shift-long sign-in
  MenuDevice again(folder, lp.base(), e_LoginType::Device, true);
  // The menu's own start-up check asked the shipped address, before the fixture pointed the
  // device here: once that is answered, this platform is asked about the stored sign-in as a
  // device at its start does.
  ASSERT_TRUE(again.trainee->Until([&] { return again.LogText().find("Response code") != std::string::npos; }));
  again.platform->CheckAuthentication();
  ASSERT_TRUE(again.OnScreen(e_ScreenNames::loginDevicePanel)) << again.Error();
  EXPECT_FALSE(again.platform->localStorage().GetStoredData("token"));
  EXPECT_TRUE(again.platform->GetAPIToken().empty());
  again.Fill("MainMenu/DeviceLoginPanel/UserName", "ben");
  ASSERT_TRUE(again.Press("MainMenu/DeviceLoginPanel/Next"));
  ASSERT_TRUE(again.OnScreen(e_ScreenNames::applicationPIN)) << again.Error();
  again.Fill("MainMenu/PinPanel/Pin", Secrets::kTraineePin);
  ASSERT_TRUE(again.Press("MainMenu/PinPanel/Submit"));
  ASSERT_TRUE(again.OnScreen(e_ScreenNames::simList)) << again.Error();
  EXPECT_EQ(again.platform->userRole.Get(), e_UserRole::trainee);
  ExpectNoSecretIn(again);
}

TEST_F(MenuLogin, RefusalsEndOnAUsableScreenWithWhatWentWrong) {
  MenuDevice d(Scratch("menu-refusals"), lp.base(), e_LoginType::Device, true);
  // A wrong one-time code: the platform's words, and back to the user name.
  d.Fill("MainMenu/DeviceLoginPanel/UserName", "ben");
  ASSERT_TRUE(d.Press("MainMenu/DeviceLoginPanel/Next"));
  ASSERT_TRUE(d.OnScreen(e_ScreenNames::otp));
  d.Fill("MainMenu/OtpPanel/Code", "000000");
  ASSERT_TRUE(d.Press("MainMenu/OtpPanel/Next"));
  ASSERT_TRUE(d.OnScreen(e_ScreenNames::loginDevicePanel));
  EXPECT_EQ(d.Error(), "The one-time password is not valid");
  ASSERT_TRUE(d.Press("MainMenu/ErrorPanel/Close"));
  EXPECT_EQ(d.Error(), "");

  // Registered, a wrong PIN keeps the PIN screen up with a message; the right one goes on.
  d.Fill("MainMenu/DeviceLoginPanel/UserName", "ben");
  ASSERT_TRUE(d.Press("MainMenu/DeviceLoginPanel/Next"));
  ASSERT_TRUE(d.OnScreen(e_ScreenNames::otp));
  d.Fill("MainMenu/OtpPanel/Code", local_platform::IssueOtp(lp.data, "ben"));
  ASSERT_TRUE(d.Press("MainMenu/OtpPanel/Next"));
  ASSERT_TRUE(d.OnScreen(e_ScreenNames::applicationPIN));
  d.Fill("MainMenu/PinPanel/Pin", "0000");
  ASSERT_TRUE(d.Press("MainMenu/PinPanel/Submit"));
  ASSERT_TRUE(d.trainee->Until([&] { return d.Error() == "Something went wrong"; }));
  EXPECT_EQ(d.menu->screen(), e_ScreenNames::applicationPIN);
  // The refused PIN is gone from its field: the right one typed after it, the message closed, is
  // the one sent.
  ASSERT_TRUE(d.Press("MainMenu/ErrorPanel/Close"));
  ASSERT_TRUE(d.Press("MainMenu/PinPanel/Pin"));
  d.trainee->Type(Secrets::kTraineePin);
  ASSERT_TRUE(d.Press("MainMenu/PinPanel/Submit"));
  EXPECT_TRUE(d.OnScreen(e_ScreenNames::simList)) << d.Error();
  ExpectNoSecretIn(d);
}

TEST_F(MenuLogin, AUserNameLoginIsRefusedThenAccepted) {
  MenuDevice d(Scratch("menu-user"), lp.base(), e_LoginType::Username, false);
  ASSERT_EQ(d.menu->screen(), e_ScreenNames::loginPanel);
  d.Fill("MainMenu/LoginPanel/UserName", "ana");
  d.Fill("MainMenu/LoginPanel/Password", "not-the-password");
  ASSERT_TRUE(d.Press("MainMenu/LoginPanel/SignIn"));
  ASSERT_TRUE(d.trainee->Until([&] { return d.Error() == "Login Failed"; }));
  EXPECT_EQ(d.menu->screen(), e_ScreenNames::loginPanel);
  ASSERT_TRUE(d.Press("MainMenu/ErrorPanel/Close"));
  // The password field shows its mask, never the password.
  d.Fill("MainMenu/LoginPanel/Password", Secrets::kTrainerPassword);
  EXPECT_EQ(d.At("MainMenu/LoginPanel/Password/Text").GetComponent<UiText>()->text.find("Secret"), std::string::npos);
  ASSERT_TRUE(d.Press("MainMenu/LoginPanel/SignIn"));
  ASSERT_TRUE(d.OnScreen(e_ScreenNames::simList)) << d.Error();
  EXPECT_TRUE(d.At("MainMenu/BottomBar").activeSelf());
  EXPECT_EQ(d.menu->mode(), e_ModeNames::None);
  ExpectNoSecretIn(d);
}

TEST_F(MenuLogin, ADeadPlatformOrAGarbledOneEndsOnAUsableScreenWithAClearMessage) {
  // Nobody listens: the user name screen says the platform cannot be reached.
  {
    const int port = ClosedPort();
    MenuDevice d(Scratch("menu-dead"), "http://127.0.0.1:" + std::to_string(port), e_LoginType::Device, true);
    d.Fill("MainMenu/DeviceLoginPanel/UserName", "ben");
    ASSERT_TRUE(d.Press("MainMenu/DeviceLoginPanel/Next"));
    ASSERT_TRUE(d.trainee->Until([&] { return d.Error().find("cannot be reached") != std::string::npos; }, 20))
        << d.Error() << "\n"
        << d.LogText();
    EXPECT_EQ(d.menu->screen(), e_ScreenNames::loginDevicePanel);
  }
  // Answers that are not what the platform says: the PIN screen, with a message.
  httplib::Server garbage;
  garbage.Post(".*", [](const httplib::Request&, httplib::Response& r) { r.set_content("<html>{{", "text/html"); });
  garbage.Get(".*",
              [](const httplib::Request&, httplib::Response& r) { r.set_content("\x01\x02 not json", "text/plain"); });
  const int port = garbage.bind_to_any_port("127.0.0.1");
  std::thread serve([&] { garbage.listen_after_bind(); });
  {
    MenuDevice d(Scratch("menu-garbage"), "http://127.0.0.1:" + std::to_string(port), e_LoginType::Device, true);
    d.Fill("MainMenu/DeviceLoginPanel/UserName", "ben");
    ASSERT_TRUE(d.Press("MainMenu/DeviceLoginPanel/Next"));
    ASSERT_TRUE(d.OnScreen(e_ScreenNames::applicationPIN));
    d.Fill("MainMenu/PinPanel/Pin", "1234");
    ASSERT_TRUE(d.Press("MainMenu/PinPanel/Submit"));
    ASSERT_TRUE(d.trainee->Until([&] { return d.Error() == "Something went wrong"; }));
    EXPECT_EQ(d.menu->screen(), e_ScreenNames::applicationPIN);
  }
  garbage.stop();
  serve.join();
}

// Signing in with no user name is not sent: the user is told to enter one and stays where they
// type it, on either screen.
TEST_F(MenuLogin, AnEmptyUserNameAsksForOneAndAsksNothingOfThePlatform) {
  struct Case {
    e_LoginType type;
    const char* panel;
    const char* button;
    e_ScreenNames screen;
  };
  for (const Case& c : {Case{e_LoginType::Device, "MainMenu/DeviceLoginPanel", "Next", e_ScreenNames::loginDevicePanel},
                        Case{e_LoginType::Username, "MainMenu/LoginPanel", "SignIn", e_ScreenNames::loginPanel}}) {
    SCOPED_TRACE(c.panel);
    MenuDevice d(Scratch(std::string("menu-nameless-") + c.button), lp.base(), c.type, false);
    const size_t asked = lp.server->requestLog().size();
    for (const char* name : {"", "   "}) {
      d.Fill(std::string(c.panel) + "/UserName", name);
      ASSERT_TRUE(d.Press(std::string(c.panel) + "/" + c.button));
      ASSERT_TRUE(d.trainee->Until([&] { return !d.Error().empty(); }))
          << "nothing is said for \"" << name << "\"; the screen is " << static_cast<int>(d.menu->screen());
      EXPECT_EQ(d.Error(), "Enter your user name to sign in.") << "for \"" << name << "\"";
      EXPECT_EQ(d.menu->screen(), c.screen);
      ASSERT_TRUE(d.Press("MainMenu/ErrorPanel/Close"));
    }
    EXPECT_EQ(lp.server->requestLog().size(), asked) << "the platform was asked";
    // With a name, the same button goes on.
    d.Fill(std::string(c.panel) + "/UserName", c.type == e_LoginType::Device ? "ben" : "ana");
    if (c.type == e_LoginType::Username) d.Fill("MainMenu/LoginPanel/Password", Secrets::kTrainerPassword);
    ASSERT_TRUE(d.Press(std::string(c.panel) + "/" + c.button));
    ASSERT_TRUE(d.OnScreen(c.type == e_LoginType::Device ? e_ScreenNames::otp : e_ScreenNames::simList)) << d.Error();
  }
}

// A platform off this machine over plain http is not asked: the user name would go in the clear,
// and the PIN after it. The settings may allow it; 0.0.0.0 stands for such a host here.
TEST_F(MenuLogin, APlatformOffThisMachineOverPlainHttpIsNotAskedUnlessTheSettingsAllowIt) {
  MenuDevice d(Scratch("menu-plain"), "http://0.0.0.0:" + std::to_string(lp.server->port()), e_LoginType::Device, true);
  d.Fill("MainMenu/DeviceLoginPanel/UserName", "ben");
  ASSERT_TRUE(d.Press("MainMenu/DeviceLoginPanel/Next"));
  ASSERT_TRUE(d.trainee->Until([&] { return d.Error().find("encrypted") != std::string::npos; }, 20)) << d.Error();
  EXPECT_EQ(d.Error(),
            "This device signs in only over an encrypted connection. The training platform's address in the platform "
            "settings must begin with https.");
  EXPECT_EQ(d.menu->screen(), e_ScreenNames::loginDevicePanel);
  EXPECT_TRUE(lp.server->requestLog().empty());
  int said = 0;
  for (const auto& l : d.w.log().lines()) said += l.text.find("in the clear") != std::string::npos;
  EXPECT_EQ(said, 1);

  d.platform->GetQorvApi()->allowPlainHttp = true;  // as the settings' allowPlainHttp sets it
  ASSERT_TRUE(d.Press("MainMenu/ErrorPanel/Close"));
  ASSERT_TRUE(d.Press("MainMenu/DeviceLoginPanel/Next"));
  ASSERT_TRUE(d.OnScreen(e_ScreenNames::otp)) << d.Error();
  EXPECT_EQ(lp.server->requestLog().size(), 1u);
}

TEST_F(MenuLogin, SigningOutHidesTheBarAndForgetsTheRole) {
  MenuDevice d(Scratch("menu-out"), lp.base(), e_LoginType::Device, true);
  RegisterAndSignIn(d, "ana", Secrets::kTrainerPin);
  EXPECT_EQ(d.platform->userRole.Get(), e_UserRole::trainer);
  // The list is filled once the content list has arrived, which a busy machine delays.
  Node* rows = &d.At("MainMenu/SimListPanel/List/Rows");
  ASSERT_TRUE(d.trainee->Until([&] { return rows->children().size() >= 10u; }, 60));

  ASSERT_TRUE(d.Press("MainMenu/BottomBar/Profile"));
  ASSERT_TRUE(d.OnScreen(e_ScreenNames::profile));
  ASSERT_TRUE(d.Press("MainMenu/ProfilePanel/SignOut"));
  ASSERT_TRUE(d.OnScreen(e_ScreenNames::loginDevicePanel));
  EXPECT_FALSE(d.At("MainMenu/BottomBar").activeSelf());
  EXPECT_EQ(d.platform->userRole.Get(), e_UserRole::None);
  EXPECT_TRUE(d.platform->GetAPIToken().empty());
}

}  // namespace
}  // namespace mw::test
