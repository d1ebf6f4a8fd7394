// A trainee on the headset, from the sign-in board to the first panel of module 3, on the real
// OpenXR runtime beside the sources. The runtime draws, times and tracks the head; the hands come
// from a layer of our own (tests/xr_layer) that this test drives. Where to aim, the test reads
// from the content, as laid out by the engine in this process (the screens stand where the menu
// scene puts them, the parts where the module's template does), and from where the runtime puts
// the head; nothing of the player's state is asked for beyond what it prints.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>

#include "engine/content/scene_loader.h"
#include "engine/scene/node.h"
#include "engine/toolkit/teleporter.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/xr/frame_loop.h"
#include "engine/xr/input.h"
#include "engine/xr_display.h"
#include "session/main_menu_manager.h"
#include "xr_layer/hands.h"

namespace mw {
namespace {

namespace fs = std::filesystem;

const fs::path kRuntime = fs::path(MW_SOURCE_DIR) / "../shared/tools/monado/run";
const fs::path kContent = fs::path(MW_SOURCE_DIR) / "content";
constexpr const char* kLayerName = "XR_APILAYER_MILLWRIGHT_test_hands";

int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The shipped content, with the platform's address pointed at this test's platform.
fs::path ContentFor(const fs::path& dir, int port) {
  const fs::path out = dir / "content";
  fs::create_directories(out / "assets");
  for (const auto& e : fs::directory_iterator(kContent))
    if (e.path().filename() != "assets") fs::create_directory_symlink(e.path(), out / e.path().filename());
  for (const auto& e : fs::directory_iterator(kContent / "assets")) {
    if (e.path().filename() != "platform.yaml") {
      fs::create_symlink(e.path(), out / "assets" / e.path().filename());
      continue;
    }
    std::string text = ReadFile(e.path());
    text = std::regex_replace(text, std::regex("baseUrl: http://127\\.0\\.0\\.1:[0-9]+"),
                              "baseUrl: http://127.0.0.1:" + std::to_string(port));
    std::ofstream(out / "assets/platform.yaml") << text;
  }
  return out;
}

std::string Text(const Vec3& v) {
  char s[64];
  std::snprintf(s, sizeof s, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return s;
}

// Engine and OpenXR conventions: the engine looks along +Z, OpenXR along -Z.
testhands::Pose ToXr(const Vec3& p, const Quat& q) { return {p.x, p.y, -p.z, -q.x, -q.y, q.z, q.w}; }
Vec3 PositionOf(const testhands::Pose& p) { return {p.x, p.y, -p.z}; }
Quat RotationOf(const testhands::Pose& p) { return glm::normalize(Quat(p.qw, -p.qx, -p.qy, p.qz)); }

class HeadsetSignInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kRuntime)) GTEST_SKIP() << "no OpenXR runtime at " << kRuntime.string() << "; skipped";
    if (!test::Xvfb::Get().ok()) GTEST_SKIP() << test::Xvfb::Get().why();
    dir_ = fs::temp_directory_path() / ("mw-headset-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The hands' block, mapped here and by the layer in the player.
    const fs::path block = dir_ / "hands";
    const int fd = open(block.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, sizeof(testhands::Shared)), 0);
    void* p = mmap(nullptr, sizeof(testhands::Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    ASSERT_NE(p, MAP_FAILED);
    hands_ = new (p) testhands::Shared();
    Rest();
    std::ofstream(dir_ / "layer.json") << R"({"file_format_version": "1.0.0", "api_layer": {"name": ")" << kLayerName
                                       << R"(", "library_path": ")" << MW_TEST_LAYER_LIB
                                       << R"(", "api_version": "1.0", "implementation_version": "1",
                                          "description": "a test's hands"}})";
  }
  void TearDown() override {
    if (hands_) munmap(hands_, sizeof(testhands::Shared));
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Both hands low by the sides, pointing at the floor ahead.
  void Rest() {
    const Quat down = glm::quatLookAtLH(glm::normalize(Vec3(0, -1, 0.4f)), Vec3(0, 1, 0));
    for (int h = 0; h < 2; ++h) {
      hands_->aim[h] = hands_->grip[h] = ToXr(Vec3(h == 0 ? -0.25f : 0.25f, 0.9f, 0.1f), down);
      hands_->trigger[h] = hands_->squeeze[h] = 0;
    }
  }
  // Waits until the runtime has ended `n` more frames, for up to `seconds`.
  bool Frames(uint64_t n, double seconds = 20) {
    const uint64_t to = hands_->frames + n;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (hands_->frames < to)
      if (std::chrono::steady_clock::now() > end)
        return false;
      else
        usleep(5000);
    return true;
  }
  // Waits until the program has printed `text`, for up to `seconds`.
  bool WaitFor(const test::Process& p, const std::string& text, double seconds) {
    return WaitForFirst(p, {text}, seconds) == 0;
  }
  // Waits until the program has printed one of `texts`, for up to `seconds`: the index of the
  // first of them it holds, or -1 if none.
  int WaitForFirst(const test::Process& p, const std::vector<std::string>& texts, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      const std::string out = ReadFile(p.outputPath());
      for (size_t i = 0; i < texts.size(); ++i)
        if (out.find(texts[i]) != std::string::npos) return static_cast<int>(i);
      usleep(50000);
    }
    return -1;
  }
  // Waits until the program has printed `text`, for up to `seconds` of the player's own clock.
  // The player steps its world by the time between frames, but by no more than the frame loop's
  // longest step, so on a loaded machine drawing few frames its clock runs behind the wall's: it
  // is counted here from the frames the runtime ends, each worth the wall time it took up to
  // that step. Ten times the wall time at most, should the player stop drawing.
  bool WaitForPlayerTime(const test::Process& p, const std::string& text, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto giveUp = Clock::now() + std::chrono::duration<double>(10 * seconds);
    double played = 0;
    auto last = Clock::now();
    uint64_t frames = hands_->frames;
    while (played < seconds && Clock::now() < giveUp) {
      if (ReadFile(p.outputPath()).find(text) != std::string::npos) return true;
      usleep(50000);
      const auto now = Clock::now();
      const uint64_t ended = hands_->frames - frames;
      played += std::min(std::chrono::duration<double>(now - last).count(), ended * FrameLoop::kMaxStep);
      last = now;
      frames += ended;
    }
    return ReadFile(p.outputPath()).find(text) != std::string::npos;
  }
  // Whether the runtime's service is still there (a process that has ended and not yet been
  // reaped is not).
  bool ServiceRunning() const {
    pid_t pid = 0;
    std::ifstream(dir_ / "service.pid") >> pid;
    if (pid <= 0) return false;
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
  }
  // The last lines of the service's log.
  std::string ServiceLog() const {
    const std::string all = ReadFile(dir_ / "service.log");
    size_t at = all.size();
    for (int lines = 0; lines < 40 && at > 0 && at != std::string::npos; ++lines) at = all.rfind('\n', at - 1);
    return at == std::string::npos ? all : all.substr(at);
  }
  Vec3 Head() const { return PositionOf(hands_->head); }
  // The right hand a little below and before the head, its ray on `target` (tracking space).
  void Aim(const Vec3& target) {
    const Vec3 hand = Head() + Vec3(0.15f, -0.35f, 0.25f);
    const Quat q = glm::quatLookAtLH(glm::normalize(target - hand), Vec3(0, 1, 0));
    hands_->aim[1] = hands_->grip[1] = ToXr(hand, q);
  }
  // Points at `target` and pulls the trigger, as a hand that aims first and then presses. Each
  // state is held for two frames: one may have read the hands before it was set.
  void Press(const Vec3& target) {
    Aim(target);
    ASSERT_TRUE(Frames(2));
    hands_->trigger[1] = 1;
    ASSERT_TRUE(Frames(2));
    hands_->trigger[1] = 0;
    ASSERT_TRUE(Frames(2));
  }

  fs::path dir_;
  testhands::Shared* hands_ = nullptr;
};

// Where the menu scene puts its screens' elements, laid out here from the same content.
struct Board {
  World w{{.device = "board"}};
  World::Scope scope{w};
  MainMenuManager* menu = nullptr;
  Mat4 toTracking{1};

  explicit Board(const fs::path& content) {
    Log::SetDefaultEcho(false);
    w.log().SetEcho(false);
    auto load = SceneLoader(content).Load(w, "menu");
    for (auto& e : load->errors()) ADD_FAILURE() << e;
    menu = MainMenuManager::Instance();
    toTracking = glm::inverse(w.Get<XrInput>().trackingToWorld());
    // Laid out as it stands while a field is filled in.
    At("MainMenu/VRKeyboard").SetActive(true);
  }
  Node& At(std::string_view path) {
    const std::string_view first = path.substr(0, path.find('/'));
    for (Node* r : w.roots())
      if (r->name() == first)
        if (Node* n = r->Find(path.substr(first.size() + 1))) return *n;
    throw std::runtime_error("no " + std::string(path) + " in the menu");
  }
  // The middle of an element, in the player's tracking space.
  Vec3 Middle(Node& n) {
    auto* rect = n.GetComponent<UiRect>();
    Canvas* canvas = rect ? rect->canvas() : nullptr;
    if (!canvas) throw std::runtime_error(n.name() + " is not on a panel");
    canvas->Layout();
    return Vec3(toTracking * Vec4(canvas->CanvasToWorld(rect->box().center()), 1));
  }
  Vec3 Middle(std::string_view path) { return Middle(At(path)); }
  // A key of the keyboard's set shown (capitals or small letters), by its cap.
  Vec3 Key(const std::string& cap, bool capitals) {
    At("MainMenu/VRKeyboard").SetActive(true);
    At("MainMenu/VRKeyboard/CapitalKeys").SetActive(capitals);
    At("MainMenu/VRKeyboard/SmallKeys").SetActive(!capitals);
    for (Node* row : At(capitals ? "MainMenu/VRKeyboard/CapitalKeys" : "MainMenu/VRKeyboard/SmallKeys").children())
      for (Node* key : row->children())
        if (Node* label = key->Find("KeyCap"); label && label->GetComponent<UiText>()->text == cap) return Middle(*key);
    throw std::runtime_error("no key " + cap);
  }
};

TEST_F(HeadsetSignInTest, ATraineeSignsInWithTheKeyboardAndPlacesModuleThreesFirstPanel) {
  const int port = FreePort();
  const fs::path content = ContentFor(dir_, port);
  const fs::path platformData = dir_ / "platform";
  test::Process platform({MW_LOCAL_PLATFORM, "--port", std::to_string(port), "--content", kContent.string(), "--data",
                          platformData.string()},
                         {});
  ASSERT_TRUE(WaitFor(platform, "listening", 20)) << ReadFile(platform.outputPath());
  test::Run otp = test::Process({MW_LOCAL_PLATFORM, "--otp", "trainee1", "--data", platformData.string()}, {}).Wait(20);
  std::smatch code;
  ASSERT_TRUE(std::regex_search(otp.output, code, std::regex("[0-9]{6}"))) << otp.output;

  Board board(content);
  // The player's own process id goes to a file, for the test to end it as a person would, and so
  // does the runtime's service's, to tell a runtime that died under it from a player that failed.
  const std::string line = "echo $MONADO_SERVICE_PID > " + (dir_ / "service.pid").string() + "; echo $$ > " +
                           (dir_ / "player.pid").string() + "; exec " + MW_PLAYER + " --content " + content.string() +
                           " --data " + (dir_ / "device").string();
  std::optional<test::Process> player;
  auto log = [&] { return ReadFile(player->outputPath()) + "\nthe runtime's service:\n" + ServiceLog(); };
  // The runtime is not ours: should its service end before the headset is focused (seen once, on
  // a loaded machine, within 50 ms of the session's start), that is said and the run made once
  // more. A service that is still there, or a second loss, fails the test.
  for (int attempt = 0;; ++attempt) {
    fs::remove(dir_ / "service.pid");
    player.emplace(std::vector<std::string>{kRuntime.string(), "/bin/sh", "-c", line},
                   std::map<std::string, std::string>{{"XR_API_LAYER_PATH", dir_.string()},
                                                      {"XR_ENABLE_API_LAYERS", kLayerName},
                                                      {"MW_XR_HANDS", (dir_ / "hands").string()},
                                                      {"MONADO_LOG", (dir_ / "service.log").string()}});
    if (WaitForFirst(*player, {"headset: focused", "headset: the runtime was lost"}, 40) == 0) break;
    ASSERT_TRUE(attempt == 0 && !ServiceRunning()) << log();
    std::printf("the runtime's service ended before the headset was focused; the run is made once more\n%s\n",
                ServiceLog().c_str());
    player.reset();
    hands_ = new (hands_) testhands::Shared();
    Rest();
  }
  ASSERT_TRUE(WaitFor(*player, "Authentication Response Received False", 40)) << log();
  ASSERT_TRUE(Frames(10)) << log();
  ASSERT_TRUE(hands_->headLocated) << "the layer saw no head";
  const auto t0 = std::chrono::steady_clock::now();
  const uint64_t frames0 = hands_->frames;
  auto rate = [&] {
    return (hands_->frames - frames0) / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };

  // Each field: pointed at and selected, so that the keyboard comes up below the screens; then
  // its keys, and the screen's button.
  auto type = [&](const std::string& field, const std::string& text, bool capitals) {
    Press(board.Middle(field));
    for (char c : text) Press(board.Key(std::string(1, c), capitals));
  };
  board.menu->OpenScreen(e_ScreenNames::loginDevicePanel);
  type("MainMenu/DeviceLoginPanel/UserName", "trainee1", false);
  Press(board.Middle("MainMenu/DeviceLoginPanel/Next"));
  ASSERT_TRUE(WaitFor(*player, "Seems to be a fresh account", 20)) << log();
  std::printf("signed in at %.1f frames a second\n", rate());

  board.menu->OpenScreen(e_ScreenNames::otp);
  ASSERT_TRUE(Frames(10));
  type("MainMenu/OtpPanel/Code", code.str(), false);
  Press(board.Middle("MainMenu/OtpPanel/Next"));
  ASSERT_TRUE(WaitFor(*player, "/auth/user/device/register/trainee1", 20)) << log();

  board.menu->OpenScreen(e_ScreenNames::applicationPIN);
  ASSERT_TRUE(Frames(10));
  type("MainMenu/PinPanel/Pin", "1357", false);
  Press(board.Middle("MainMenu/PinPanel/Submit"));
  ASSERT_TRUE(WaitFor(*player, "Content answer received", 20)) << log();

  // The list of sims: module 3's entry, the third.
  board.menu->OpenScreen(e_ScreenNames::simList);
  board.menu->PopulateSimListMenu();
  Node& rows = board.At("MainMenu/SimListPanel/List/Rows");
  ASSERT_GE(rows.children().size(), 2u);
  ASSERT_TRUE(Frames(10));
  Press(board.Middle(*rows.children()[1]->children()[0]));
  ASSERT_TRUE(WaitFor(*player, "This is Module: 2", 40)) << log();

  // Module 3 moves the trainee onto the tray (its last jump of the view before the panels glow):
  // the head comes to stand on the spot, the play area turned so that it looks the spot's way.
  // Where the head was in the play area then, the layer saw as the picture jumped.
  World parts({.device = "parts"});
  World::Scope partsScope(parts);
  Ref<Node> sim = SceneLoader(content).MakeTemplate(parts, "templates/reactor_module03.yaml", "ReactorModule3");
  ASSERT_TRUE(sim.valid());
  auto find = [&](std::string_view path) -> Node& {
    if (Node* n = sim->Find(path)) return *n;
    throw std::runtime_error("no " + std::string(path) + " in module 3");
  };
  Node& spot = find("Spots/TrainerReactor");
  const Vec3 partAt = find("Tray/OuterRight/Part").position();
  const Vec3 zoneAt = find("Tray/OuterRight/Zone").position() + Vec3(0, 0.03f, 0);
  ASSERT_TRUE(WaitForPlayerTime(*player, "Play Reminder", 90)) << log();
  std::printf("the panel glows at %.1f frames a second\n", rate());
  std::printf("the view jumped %d times\n", static_cast<int>(hands_->jumps));
  ASSERT_GT(hands_->jumps, 0u) << "the view never jumped";
  const testhands::Pose then = hands_->headAtJump;
  const Vec3 headThen = PositionOf(then);
  const Quat rigTurn = AngleAxis(HeadingOf(spot.rotation()) - HeadingOf(RotationOf(then)), Vec3(0, 1, 0));
  auto toTracking = [&](const Vec3& world) {
    const Vec3 fromSpot = glm::inverse(rigTurn) * (world - spot.position());
    return Vec3(headThen.x, 0, headThen.z) + fromSpot;
  };
  const Vec3 part = toTracking(partAt), zone = toTracking(zoneAt);

  // When the panel glows, the hand goes to it, closes, carries it over its outline and opens.
  const Quat ahead = RotationOf(hands_->head);
  auto handAt = [&](const Vec3& p) { hands_->grip[1] = hands_->aim[1] = ToXr(p, ahead); };
  const Vec3 from = Head() + Vec3(0.2f, -0.4f, 0.2f);
  for (int i = 0; i <= 8; ++i) {
    handAt(glm::mix(from, part, i / 8.0f));
    ASSERT_TRUE(Frames(1));
  }
  // At the panel before the hand closes, as with a press: the frame that read the hands before
  // the last step would close it short of the panel, and a grip that closes on nothing takes
  // nothing when the hand then comes to it.
  ASSERT_TRUE(Frames(2));
  hands_->squeeze[1] = 1;
  ASSERT_TRUE(Frames(4));
  for (int i = 0; i <= 12; ++i) {
    handAt(glm::mix(part, zone, i / 12.0f));
    ASSERT_TRUE(Frames(1));
  }
  ASSERT_TRUE(Frames(2));  // over the outline before it opens
  hands_->squeeze[1] = 0;
  // The snap stops the reminder within a frame or two of the player's, however slow its frames.
  ASSERT_TRUE(WaitForPlayerTime(*player, "Stop Reminder", 10))
      << "the panel, taken at " << Text(part) << " and let go at " << Text(zone) << " in the play area, did not snap ("
      << hands_->jumps << " jumps of the view, the last with the head at " << Text(headThen) << ")\n"
      << log();
  pid_t pid = 0;
  std::ifstream(dir_ / "player.pid") >> pid;
  ASSERT_GT(pid, 0);
  kill(pid, SIGTERM);
  test::Run r = player->Wait(30);
  EXPECT_EQ(r.status, 0) << r.output;
}

}  // namespace
}  // namespace mw
