// walkthrough: proves that a person can get through a sim. It starts a device at the menu
// against a local platform of its own, signs in as a person does (user name, one-time code, PIN),
// picks the sim from the list and starts it on its own.
//
//   walkthrough --list
//   walkthrough SIM [--style careful|hasty|clumsy] [--seed N] [--trace FILE] [--shots DIR [--panel-shots]] [--stats]
//                   [--fps] [--surfaces] [--board]
//
// The trainee's walking stops at what a body bumps into (a bench, a railing, a fence), as the
// desktop body does, and goes round it by what it sees, or works from where it stands.
// With --surfaces, the run (its first device, in a session) also looks for opaque faces of
// different paint on one plane a second after each step's start and each of its actions, and at
// the sim's end, and fails on any it finds. With --board it looks, at the same times, for what is
// drawn through the in-sim menu's boards where they stand then, and fails on any it finds. With --shots and --devices
// N, the first device's stills go to DIR and each other's, from its own eyes, to DIR/1 ... DIR/N-1.
#include <fmt/format.h>
#include <malloc.h>
#include <unistd.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/audio_manager.h"
#include "core/in_sim_menu.h"
#include "core/module_panel.h"
#include "core/step_manager.h"
#include "engine/audio/audio.h"
#include "engine/content/scene_loader.h"
#include "engine/device/http.h"
#include "engine/device/preferences.h"
#include "engine/net/link.h"
#include "engine/net/session_code.h"
#include "engine/render/camera.h"
#include "engine/render/gpu/gpu.h"
#include "engine/scene/node.h"
#include "engine/toolkit/hand_pointers.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/toolkit/snap_zone.h"
#include "engine/ui/canvas.h"
#include "engine/ui/fonts.h"
#include "engine/ui/gpu/ui_drawer.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_view.h"
#include "interaction/player_rig.h"
#include "programs/local_platform/local_platform.h"
#include "session/main_menu_manager.h"
#include "session/network_manager.h"
#include "session/widgets/in_game_sim_list.h"
#include "surfaces/coincident_faces.h"
#include "surfaces/panel_overlaps.h"
#include "walkthrough/hand_watch.h"
#include "walkthrough/recorder.h"
#include "walkthrough/seen.h"
#include "walkthrough/sight.h"
#include "walkthrough/skills.h"
#include "walkthrough/trainee.h"

// Clang says so through __has_feature, GCC through __SANITIZE_ADDRESS__.
#if defined(__SANITIZE_ADDRESS__)
#define MW_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MW_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(MW_ADDRESS_SANITIZER)
#include <sanitizer/allocator_interface.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace mw;
using Clock = std::chrono::steady_clock;

constexpr const char* kUsage =
    "usage: walkthrough --list\n"
    "       walkthrough SIM [--style careful|hasty|clumsy] [--seed N] [--trace FILE] [--shots DIR [--panel-shots]]\n"
    "                       [--stats] [--fps] [--surfaces] [--board]\n"
    "                       [--devices N] [--latency MS] [--loss PERCENT] [--lag MS] [--reach STEP]\n"
    "       walkthrough --soak SECONDS [--seed N] [--tail LINES] [--mostly-restarts]";

// The sims by their command-line names, in the menu's order.
const std::vector<std::string> kSims = {"legacy-bottom-basket",
                                        "legacy-vesk-tray",
                                        "module03",
                                        "module04",
                                        "module05",
                                        "module06",
                                        "module07",
                                        "module08",
                                        "module09",
                                        "module10",
                                        "module11",
                                        "module12",
                                        "module13",
                                        "module14",
                                        "packing-plant",
                                        "conveyor-maintenance",
                                        "conveyor-walkway",
                                        "energy-isolation",
                                        "truck-loading",
                                        "legacy-bottom-basket-tour",
                                        "legacy-vesk-tray-tour",
                                        "legacy-manway-tour"};

// The example sim is not in the shipped menu: its run gives the menu a list of its own.
constexpr const char* kExample = "example";

using walkthrough::Style;

struct Options {
  std::string sim;
  bool list = false;
  Style style = Style::Careful;
  uint64_t seed = 1;
  fs::path trace, shots;
  bool panelShots = false;  // with each picture of the sim, one of the module panel from the same eyes
  bool stats = false;
  bool fps = false;       // and the frame time of the busiest view
  bool surfaces = false;  // look for faces on one plane as the steps go on
  bool board = false;     // and for what passes through the in-sim menu's boards
  int devices = 1;
  double latencyMs = 0, lossPercent = 0, lagMs = 0;
  int device = 0;  // which of the session's devices this run is
  double soakSeconds = 0;
  bool mostlyRestarts = false;  // the soak's events nearly all restarts, and closer together
  size_t tail = 25;             // the log lines of each device a failed soak prints
  // A sim the trainee cannot finish yet passes once every device has begun this step, unhurt and
  // without a script failure: it keeps what the trainee gets through from slipping back.
  int reach = -1;
};

int Fail(const std::string& line, int code = 1) {
  std::fprintf(stderr, "walkthrough: %s\n", line.c_str());
  return code;
}

fs::path ContentRoot() { return SceneLoader::DefaultContentRoot(); }

// One device at the menu with the trainee in front of it.
class Run : public walkthrough::Body {
 public:
  Run(const Options& o, const std::string& platformBase, fs::path otpFolder, std::string user, std::string pin)
      : o_(o), otpFolder_(std::move(otpFolder)), user_(std::move(user)), pin_(std::move(pin)) {
    Log::SetDefaultEcho(false);
    w_.log().SetEcho(false);
    data_ = fs::temp_directory_path() / ("walkthrough-" + std::to_string(::getpid()) + "-" + user_);
    fs::remove_all(data_);
    w_.Get<DeviceData>().Open(data_);
    script_ = w_.Get<XrInput>().SetSource(std::make_unique<ScriptedInput>());
    script_->limits = BodyLimits{};  // a person's body, checked in every frame
    w_.Get<HandPointers>();
    trainee_ = std::make_unique<walkthrough::Trainee>(w_, *script_);
    trainee_->beforeFrame = [this] { AwaitPlatform(); };
    trainee_->arrived = [this] { recorder_->Note("look ahead"); };
    SetStyle(o.style);
    // The sim is looked at in the trainee's own frames too: a step that begins and ends while a
    // hand moves (a start taken by the press that loads the sim) is seen all the same.
    trainee_->alongside = [this] {
      Observe();
      if (alongside) alongside();
    };
    trainee_->floorAt = [this](const Vec3& feet) { return walkthrough::FloorSeenAt(sight_, feet); };
    trainee_->openedHand = [this](Hand h) {
      Interactor* hand = h == Hand::Right ? RightHand() : nullptr;
      Interactable* held = hand ? hand->grabbedObject() : nullptr;
      recorder_->Note(std::string(h == Hand::Right ? "release" : "release left") +
                      (held ? " " + held->node().name() : std::string()));
    };
    // What it walks into stops it (a table, a railing, a fence); it goes round by what it sees.
    trainee_->wayClear = [this](const Vec3& from, const Vec3& to, float eyes) {
      return walkthrough::WaySeenClear(sight_, from, to, eyes);
    };
    trainee_->roomAt = [this](const Vec3& feet, float eyes) { return walkthrough::RoomSeenAt(sight_, feet, eyes); };
    recorder_ = std::make_unique<walkthrough::Recorder>(
        w_, walkthrough::RecordWhat{o_.trace, o_.shots, o_.stats, o_.device, o_.fps});
    const auto t0 = Clock::now();
    auto load = SceneLoader(ContentRoot()).Load(w_, "menu");
    loadMs_ = std::max(loadMs_, Ms(Clock::now() - t0));
    for (const std::string& e : load->errors()) std::fprintf(stderr, "%s\n", e.c_str());
    ok_ = load->ok() && (menu_ = MainMenuManager::Instance()) && (platform_ = Platform::Instance());
    if (ok_) platform_->GetQorvApi()->baseUrl = platformBase;
    if (ok_)
      if (NetworkManager* rooms = NetworkManager::Instance())
        rooms->linkFactory = [this]() -> std::unique_ptr<net::Link> { return linkFactory ? linkFactory() : nullptr; };
    if (ok_ && o_.soakSeconds > 0) {
      // The soak's list: the shipped one with the example at its end.
      menu_->simNames.push_back("Example assembly");
      menu_->sceneNames.push_back("example");
      menu_->prefabs.push_back({"templates/example_sim.yaml", "ExampleAssembly"});
      // The list is built from what the menu read at its start: the entry is added there too.
      menu_->prefabList.push_back({"Example assembly", "example", menu_->prefabs.back()});
    } else if (ok_ && o_.sim == kExample) {
      menu_->simNames = {"Example assembly"};
      menu_->sceneNames = {"example"};
      menu_->prefabs = {{"templates/example_sim.yaml", "ExampleAssembly"}};
      menu_->simImage.clear();
      // And the list, built from what the menu read at its start, shows it by its name.
      menu_->prefabList = {{"Example assembly", "example", menu_->prefabs.back()}};
    }
  }
  ~Run() override { fs::remove_all(data_); }

  bool ok() const { return ok_; }
  MainMenuManager& menu() { return *menu_; }

  // Signs in on the shipped device login; false with the reason when it does not get through.
  bool SignIn(std::string& why) {
    if (!Screen(e_ScreenNames::loginDevicePanel, why)) return false;
    Fill("User name", user_);
    Press("Next");
    if (!Screen(e_ScreenNames::otp, why)) return false;
    Fill("One-time code", local_platform::IssueOtp(otpFolder_, user_));
    Press("Register");
    if (!Screen(e_ScreenNames::applicationPIN, why)) return false;
    if (o_.style == Style::Clumsy) {
      // A slip of the finger first; the message is read and closed, and the PIN entered again.
      Fill("PIN", pin_ == "0000" ? "1111" : "0000");
      Press("Continue");
      bool told = false;
      for (int i = 0; i < 60 * 20 && !(told = ShownError().has_value()); ++i) Step(1);
      if (!told) {
        why = "a wrong PIN brought no message";
        return false;
      }
      recorder_->Shot("wrong-pin");
      Press("Close");
    }
    Fill("PIN", pin_);
    if (o_.style == Style::Hasty)
      trainee_->Tap(Key::Enter);
    else
      Press("Continue");
    return Screen(e_ScreenNames::simList, why);
  }

  // The sim's entry in the list, scrolled into view; null with the reason.
  Node* ScrollToEntry(int index, std::string& why) {
    // By its title, as the list shows it: the entry that reads the training's name, in the list it
    // scrolls in.
    const std::string name =
        static_cast<size_t>(index) < menu_->simNames.size() ? menu_->simNames[static_cast<size_t>(index)] : "";
    Node* found = nullptr;
    for (const walkthrough::ShownPanel& p : walkthrough::ShownPanels(*this))
      for (const walkthrough::ShownButton& b : p.buttons)
        if (!found && !name.empty() && b.caption.find(name) != std::string::npos) found = b.node;
    Node* list = found ? found->parent() : nullptr;
    while (list && !list->GetComponent<UiScrollView>()) list = list->parent();
    if (!found || !list) {
      why = "the sim list shows no entry \"" + name + "\"";
      return nullptr;
    }
    Node& entry = *found;
    ScrollIntoView(entry, *list);
    recorder_->Shot("sim-list");
    return &entry;
  }
  // Scrolls with the thumb-stick, pointing at the list, until the entry is in view: one way, and
  // the other way when the list's end comes first (a list keeps where it was left).
  void ScrollIntoView(Node& entry, Node& list) {
    trainee_->PointAt(list);
    for (float way : {-1.0f, 1.0f})
      for (int i = 0; i < 600 && !InView(entry, list); ++i) {
        script_->state.hand(Hand::Right).stick = {0, way};
        Step(1);
      }
    script_->state.hand(Hand::Right).stick = {0, 0};
    Step(10);
  }
  // Finds the sim's entry in the list, scrolling to it, and presses it. False with the reason.
  bool Choose(int index, std::string& why) {
    Node* found = ScrollToEntry(index, why);
    if (!found) return false;
    Node& entry = *found;
    if (!menu_->IsSimAvailable(index)) {
      why = o_.sim + " has no sim in this version";
      return false;
    }
    const auto t0 = Clock::now();
    Press(entry);
    if (!WaitForLoad([&] { return menu_->activeSim.valid(); }, 30000)) {
      why = "the sim did not start after its entry was pressed";
      return false;
    }
    loadMs_ = std::max(loadMs_, Ms(Clock::now() - t0));
    recorder_->Shot("sim-started");
    return true;
  }

  // What this device has seen of the sim: the steps entered, in order, and whether it is done.
  struct Progress {
    StepManager* steps = nullptr;
    Token alive;  // the steps' own: a sim that goes (a restart, the way back) is forgotten
    int count = 0;
    std::vector<int> entered;
    int action = 0;            // the internal step of the last step entered, as last seen
    double lookAt = -1;        // when to look for faces on one plane next, once what moved has settled
    double boardAt = 0;        // and through the in-sim menu's boards
    double lastActionAt = -1;  // when the last step's last internal step began
    int shotStep = -1;         // the step last pictured
    std::string shotDue;       // the picture of a step or action begun, until the trainee has looked
    double shotSince = 0;      // when that step or action began
    // The last such picture taken: its file, when its step or action began and which step it
    // was of; and that file again while it waits to be taken where the trainee was put.
    std::string taken, retake;
    // Pictures whose step or action ended while the trainee looked round for what to do, taken
    // then on the way round: taken again as the look round ends, the eyes back where they were.
    std::vector<std::string> afterLook;
    // The picture taken as the trainee turned to look round, with how large everything drawn
    // then was.
    struct Before {
      std::string file;
      std::map<const Node*, float> sizes;
      int step = -1, action = 0;
    } beforeLook;
    // That picture again when nothing came up in view by the look round's end: what it turns to
    // next in the same step or action may be what came up elsewhere meanwhile (the gauge the
    // step's line names, laid on the table behind).
    Before beforeDeed;
    double takenSince = 0;
    int takenStep = -1;
    bool completed = false;  // the last step completed
    bool done = false;
    bool endShotDue = false;  // the end's picture, once the walk is judged
  };
  // A step begun: its row in the trace, at once.
  void Entered(int index) {
    Progress& p = progress_;
    if (index >= p.count) return;
    p.entered.push_back(index);
    const StepScriptBase* s = p.steps ? p.steps->step(index) : nullptr;
    recorder_->Step(s && s->typeInfo() ? s->typeInfo()->name : std::string("step"));
  }
  // The cement plant's sims end with their last step ("All Steps Completed"), after their
  // evaluation or questionnaire; the others on their completion screen.
  bool EndsWithoutScreen() const {
    // The first Vesk tray walkthrough completes its last action and, with it, the sim; nothing
    // opens a completion screen after it.
    for (const char* sim : {"packing-plant", "conveyor-maintenance", "conveyor-walkway", "energy-isolation",
                            "truck-loading", "legacy-vesk-tray-tour"})
      if (o_.sim == sim) return true;
    return false;
  }
  // The single-step walkthroughs of the bottom basket and of the manway insert rest in their
  // last action, which nothing completes and after which no screen opens: they end once it is
  // entered (the action before it done) and its prompt is heard out.
  bool RestsInLastAction() const { return o_.sim == "legacy-bottom-basket-tour" || o_.sim == "legacy-manway-tour"; }
  // With --panel-shots: the module panel from the same eyes, turned towards it.
  void PanelShots(const std::string& what) {
    if (o_.panelShots)
      for (ModulePanelHandler* panel : AllOf<ModulePanelHandler>())
        recorder_->ShotToward(what + "-panel", panel->node().position());
  }
  // Looks at the sim once a frame; at the last step's last internal step, once nothing more is
  // said, held or done for five seconds, the sim is done.
  void Observe() {
    recorder_->Mark();
    WatchFooting();
    std::vector<Interactor*> own;
    for (Interactor* i : AllOf<Interactor>())
      if (i->isActiveAndEnabled()) own.push_back(i);
    hands_.Look(w_.time(), own, w_.Get<XrInput>(), AllOf<SnapZone>(true));
    Progress& p = progress_;
    if (p.steps && !p.alive->alive) {
      progress_ = {};
      watch_ = std::make_unique<Lifetime>();
    }
    if (p.done) return;
    if (!p.steps) {
      std::vector<StepManager*> all = AllOf<StepManager>();
      if (all.empty()) return;
      p.steps = all.front();
      p.alive = p.steps->token();
      ++simsMet_;
      p.count = static_cast<int>(p.steps->_steps.size());
      // The next step begins as one ends, within the frame: its row is written then, before what
      // it does. A step may end in the frame it begins (a solo start): it is seen all the same.
      if (SimScript* sim = p.steps->_sim.tryGet()) {
        sim->OnSimStepComplete.Add(watch_.get(), [this](int index) {
          Progress& q = progress_;
          if (q.entered.empty() || q.entered.back() != index) Entered(index);
          Entered(index + 1);
        });
        sim->SimCompleted.Add(watch_.get(), [this] { progress_.completed = true; });
      }
    }
    StepScriptBase* now = p.steps->current();
    const int index = now ? now->stepindex : -1;
    const InternalStepsHandler* h = now ? now->internalStepHandler() : nullptr;
    if (index >= 0 && (p.entered.empty() || p.entered.back() != index)) Entered(index);
    if (index >= 0 && p.shotStep != index) {
      p.shotStep = index;
      PictureDue("step-" + std::to_string(index));
      p.action = h ? h->currentStep() : 0;
      p.lookAt = w_.time() + kSettle;
    } else if (index >= 0 && h && h->currentStep() != p.action) {
      p.action = h->currentStep();
      p.lookAt = w_.time() + kSettle;
      PictureDue("step-" + std::to_string(index) + "-" + std::to_string(p.action));
    }
    RetakeAfterArrival();
    if (!p.shotDue.empty() && Looked(p.shotSince)) TakeDuePicture();
    if (p.lookAt >= 0 && w_.time() >= p.lookAt) {
      p.lookAt = -1;
      LookAtSurfaces("step " + std::to_string(index));
      LookThroughBoards("step " + std::to_string(index));
    } else if (index >= 0 && w_.time() >= p.boardAt) {
      // Through the boards between those times too: a part a step shows waits where it is shown
      // until the trainee takes it, and a careful trainee hears the prompt out first.
      LookThroughBoards("step " + std::to_string(index));
    }
    // The sim's end: its completion screen shown; a sim without one, its last step completed
    // ("All Steps Completed").
    const bool lastBegun = !p.entered.empty() && p.entered.back() == p.count - 1;
    // The example's last step never completes its closing internal step: the sim ends there, once
    // its closing line has been heard out and the board is handed back.
    const bool inLastAction = lastBegun && now && h && h->currentStep() == LastInternalStep(*now);
    if (!inLastAction)
      p.lastActionAt = -1;
    else if (p.lastActionAt < 0)
      p.lastActionAt = w_.time();
    const bool closed = o_.sim == kExample && inLastAction && w_.time() - p.lastActionAt >= kExampleClose;
    const bool resting = RestsInLastAction() && h && !h->values().empty() &&
                         h->currentStep() == *std::max_element(h->values().begin(), h->values().end()) && !Speaking();
    if (lastBegun && (completionShown() || (p.completed && EndsWithoutScreen()) || closed || resting)) {
      p.done = true;
      // The last action's picture, when it began on the way round, is taken again as the look
      // round ends, the eyes back on the work.
      const bool due = !p.shotDue.empty();
      TakeDuePicture();
      if (due && lookingRound_) p.afterLook.push_back(p.taken);
      if (alone_)
        p.endShotDue = true;
      else
        recorder_->Shot("sim-end");
      LookAtSurfaces("end");
      LookThroughBoards("end");
    }
  }
  // A step's or an action's picture is what the trainee sees once it has arrived and looked, the
  // view no longer covered for a teleport: a step that puts the trainee down as it begins, a
  // second after it was put down; another as the trainee sets about its first deed in it, turned
  // to what it is about to do, or as it looks half a minute on when it does nothing. A picture
  // still due when the next is is taken then; one whose step puts the trainee elsewhere a few
  // seconds in is taken again there. Pictures change nothing the trainee does.
  void PictureDue(const std::string& what) {
    Progress& p = progress_;
    const bool due = !p.shotDue.empty();
    TakeDuePicture();
    if (due && lookingRound_) p.afterLook.push_back(p.taken);
    p.shotDue = what;
    p.shotSince = w_.time();
  }
  // The trainee about to do something (not a look round, at its hand or along it, nor standing
  // up or stepping back): a picture still due of a step it was not put down in is what it turned to.
  // About to look round, having found nothing to do where it looks, what it has been looking at
  // is the picture: a step or action in which it does nothing shows what it saw while it waited,
  // not where its eyes were on the way round when the next began.
  void AboutToAct(const std::string& act) {
    Progress& p = progress_;
    // The picture already taken of this step or action, as the trainee arrived: taken again as
    // a look round ends if something came up in view meanwhile (the board the step sets up).
    if (act == "look round" && p.shotDue.empty() && !p.taken.empty() && p.takenSince == p.shotSince &&
        p.takenStep == p.shotStep && p.beforeLook.file.empty())
      p.beforeLook = {p.taken, SizesDrawn(), p.shotStep, p.action};
    if (!p.beforeDeed.file.empty() && !Looking(act)) {
      if (p.beforeDeed.step == p.shotStep && p.beforeDeed.action == p.action && CameUpInView(p.beforeDeed.sizes))
        recorder_->Retake(p.beforeDeed.file);
      p.beforeDeed = {};
    }
    if (p.shotDue.empty()) return;
    // Taken again as the look round ends, the eyes back on it, if something has come up there
    // meanwhile (the beams of the step, growing in on their stands): that is what the trainee
    // waited before, not the empty stands it turned away from.
    // Not from where a look along the hand for its pointer left the eyes, which is no view of
    // the work: the picture waits for what the trainee turns to next.
    if (act == "look round" && (lastAct_ == "look at the hand" || lastAct_ == "look for the ray")) return;
    if (act == "look round" && Settled(p.shotSince)) {
      TakeDuePicture();
      if (!p.taken.empty()) p.beforeLook = {p.taken, SizesDrawn(), p.shotStep, p.action};
      return;
    }
    if (arrivedAt_ > p.shotSince - kLookedAfter || Looking(act)) return;
    TakeDuePicture();
  }
  // Acts that look, not do: a look round, at the hand or along it, standing up, stepping back.
  static bool Looking(const std::string& act) {
    for (const char* looking : {"look", "stand", "step"})
      if (act.rfind(looking, 0) == 0) return true;
    return false;
  }
  void TakeDuePicture() {
    Progress& p = progress_;
    if (p.shotDue.empty()) return;
    p.taken = recorder_->Shot(p.shotDue);
    p.takenSince = p.shotSince;
    p.takenStep = p.shotStep;
    // Taken as the trainee is put down, before it has looked (the next action begun with the
    // teleport): taken again once it has.
    if (arrivedAt_ >= p.shotSince && w_.time() - arrivedAt_ < kLookedAfter) ArrivedForPicture();
    if (p.shotDue.find('-', 5) == std::string::npos) PanelShots(p.shotDue);
    p.shotDue.clear();
  }
  // Put down elsewhere within a few seconds of a step's or an action's beginning (after its
  // first line, a teleport), the trainee's picture of it is taken again where it was put, a
  // second after: what it saw and did in the moment before shows where the step is about to take
  // it away from, not the step's work. A picture of the step before is left as it was.
  void ArrivedForPicture() {
    Progress& p = progress_;
    if (!p.taken.empty() && p.takenStep == p.shotStep && w_.time() - p.takenSince <= kOpening) p.retake = p.taken;
    p.taken.clear();
  }
  // The look round over: what it looked at before it turned away, and turned back to, is the
  // picture of what ended on the way round, unless the trainee was put elsewhere meanwhile.
  void LookedRound() {
    Progress& p = progress_;
    lookingRound_ = false;
    p.beforeDeed = {};
    if (arrivedAt_ < lookRoundFrom_) {
      if (!p.beforeLook.file.empty() && CameUpInView(p.beforeLook.sizes))
        recorder_->Retake(p.beforeLook.file);
      else if (p.afterLook.empty())
        p.beforeDeed = p.beforeLook;
      for (const std::string& file : p.afterLook)
        if (!file.empty()) recorder_->Retake(file);
    }
    p.beforeLook = {};
    p.afterLook.clear();
  }
  // How large each thing drawn is (its longest side).
  std::map<const Node*, float> SizesDrawn() {
    std::map<const Node*, float> out;
    for (const walkthrough::Drawn& d : sight_.drawn()) {
      const Vec3 size = d.bounds().size();
      out[d.node] = std::max({out[d.node], size.x, size.y, size.z});
    }
    return out;
  }
  // Whether something in view now, not the trainee's own, was not drawn at `before`'s time or
  // has grown to twice its size since.
  bool CameUpInView(const std::map<const Node*, float>& before) {
    for (const auto& [node, size] : SizesDrawn()) {
      const auto was = before.find(node);
      if ((was == before.end() || size > 2 * was->second) && size > 0.05f && !walkthrough::OwnBody(*this, *node) &&
          sight_.InView(*node))
        return true;
    }
    return false;
  }
  bool lookingRound_ = false;
  double lookRoundFrom_ = 0;
  std::string lastAct_;  // the last act noted
  void RetakeAfterArrival() {
    Progress& p = progress_;
    if (p.retake.empty() || !Settled(arrivedAt_)) return;
    recorder_->Retake(p.retake);
    p.retake.clear();
  }
  bool Looked(double since) {
    if (w_.time() - since > kIdlePicture) return true;
    return arrivedAt_ > since - kLookedAfter && Settled(since);
  }
  // The view uncovered and still for a while since `since` and since the last teleport.
  bool Settled(double since) {
    for (FadeController* f : AllOf<FadeController>())
      if (f->hasFaded) return false;
    for (PlayerRig* r : AllOf<PlayerRig>())
      if (r->isTeleporting) return false;
    return w_.time() - std::max(since, arrivedAt_) >= kLookedAfter;
  }
  static constexpr double kLookedAfter = 1;   // seconds from a teleport to its picture
  static constexpr double kIdlePicture = 30;  // seconds after which a trainee that did nothing is pictured
  static constexpr double kOpening = 10;      // seconds of a step or action in which a teleport re-takes its picture
  double arrivedAt_ = -1e9;                   // when the rig was last put down
  int teleportsSeen_ = 0;
  void Arrived() {
    if (arrivedAt_ == w_.time()) return;
    arrivedAt_ = w_.time();
    ArrivedForPicture();
  }
  // The rig's footing, each frame: a teleport puts it down elsewhere within a frame, a step down
  // (a stair, a kerb) lands within a few; a rig that keeps going down further than that has
  // fallen (through a floor, off a platform), and a person who fell would not go on.
  void WatchFooting() {
    // Turned where it stands by the sim (a spot near the last, with a heading) counts as put down.
    const int teleports = w_.Get<XrInput>().teleports();
    if (teleports != teleportsSeen_) {
      teleportsSeen_ = teleports;
      Arrived();
    }
    const Vec3 at = Vec3(w_.Get<XrInput>().trackingToWorld()[3]);
    Footing& f = footing_;
    if (!f.seen || glm::length(at - f.last) > kTeleportJump) {
      // Put down across the floor, not stepped up onto something.
      if (f.seen && glm::length(Vec2(at.x - f.last.x, at.z - f.last.z)) > kTeleportJump) Arrived();
      f = {true, at, at, 0};
    } else if (at.y < f.last.y - 1e-4f) {
      f.still = 0;
      if (fell_.empty() && f.landed.y - at.y > kFall)
        fell_ = fmt::format(
            "at {:.2f} s: the trainee fell {:.2f} m, from ({:.2f}, {:.2f}, {:.2f}) to ({:.2f}, {:.2f}, {:.2f})",
            w_.time(), f.landed.y - at.y, f.landed.x, f.landed.y, f.landed.z, at.x, at.y, at.z);
    } else if (++f.still >= 2) {
      f.landed = at;
    }
    f.last = at;
    // After a teleport, there is floor where the feet are: a rig put down in the air (a spot
    // above the floor, a platform that is not drawn) has nothing under it. Looked at twice, once
    // the rig has come to rest in a sim.
    if (!fell_.empty() || !progress_.steps || f.floorLooks >= 2 || f.still < kFloorAfter ||
        ++f.floorLook % kFloorEvery != 0)
      return;
    ++f.floorLooks;
    const Vec3 head = script_->state.head.position;
    const Vec3 feet = trainee_->ToWorld(Vec3(head.x, 0, head.z));
    if (walkthrough::FloorSeenAt(sight_, feet) || FloorUnder(feet)) {
      f.noFloor = 0;
    } else if (++f.noFloor >= 2) {
      fell_ = fmt::format("at {:.2f} s: the trainee stands on no floor, its feet at ({:.2f}, {:.2f}, {:.2f})",
                          w_.time(), feet.x, feet.y, feet.z);
    }
  }
  // Whether something drawn, solid, faces up under the feet (a step's height above them to a
  // little below): under them, or a foot's length to a side (a grating's holes, a gap between
  // two boards). Another person standing there is no floor.
  bool FloorUnder(const Vec3& feet) {
    Node* rig = w_.Get<XrInput>().origin();
    if (!rig) return true;
    const Node& own = *rig->root();
    for (const Vec3& side : {Vec3(0), Vec3(0.15f, 0, 0), Vec3(-0.15f, 0, 0), Vec3(0, 0, 0.15f), Vec3(0, 0, -0.15f)})
      if (!sight_.WayClear(feet + side + Vec3(0, 0.4f, 0), feet + side - Vec3(0, 0.3f, 0), own, true)) return true;
    return false;
  }
  struct Footing {
    bool seen = false;
    Vec3 last{0}, landed{0};  // where the rig was a frame ago, and where it last stood still
    int still = 0;            // frames it has not gone down
    int floorLook = 0, floorLooks = 0,
        noFloor = 0;  // frames since the floor was looked for; looks; looks that found none
  };
  Footing footing_;
  std::string fell_;                            // the fall, with when and where; empty while none
  static constexpr float kTeleportJump = 0.3f;  // metres in one frame: put elsewhere, not walked or fallen
  static constexpr float kFall = 1.0f;          // metres down without landing: more than a step down off a platform
  static constexpr int kFloorAfter = 30;        // frames at rest before the floor is looked for
  static constexpr int kFloorEvery = 15;        // frames between looks
  // A step's start or a new action sets parts moving (a part drawn into its zone, a panel let
  // down): faces are looked at this long after, once they rest.
  static constexpr double kSettle = 1;
  // The example's closing internal step: its line, then 3.5 s before the board is handed back.
  static constexpr double kExampleClose = 5;
  static constexpr int kLookEvery = 12;  // frames between looks round, while nothing is to be done
  // With --surfaces: the pairs of faces on one plane the world shows now that it has not shown
  // before in this run, each as "SIM WHEN: A and B: area".
  void LookAtSurfaces(const std::string& when) {
    if (!o_.surfaces) return;
    // The trainee's own hands come to rest anywhere; what they lie on is no fault of the sim's.
    // Nor is what waits beyond the eyes' far plane, out of sight.
    float far = 400;
    for (Node* r : w_.roots())
      for (Camera* c : r->GetComponentsInChildren<Camera>())
        if (c->enabled() && !c->target.valid()) far = c->farClip;
    const Vec3 eye = w_.Get<XrInput>().headWorld().position;
    const auto leaveOut = [&](const Node& n) {
      if (glm::length(n.position() - eye) > far) return true;
      for (const Node* at = &n; at; at = at->parent())
        if (at->GetComponent<Interactor>()) return true;
      return false;
    };
    for (const surfaces::CoincidentPair& pair : surfaces::FindCoincident(w_, nullptr, leaveOut))
      if (surfacesSeen_.insert(pair.a + "\n" + pair.b).second) {
        surfacePairs_.push_back(o_.sim + " " + when + ": " + pair.ToString() +
                                fmt::format(" at ({:.3f}, {:.3f}, {:.3f}) facing ({:.2f}, {:.2f}, {:.2f})", pair.at.x,
                                            pair.at.y, pair.at.z, pair.normal.x, pair.normal.y, pair.normal.z));
        recorder_->ShotToward("surfaces-" + std::to_string(surfacePairs_.size()), pair.at);
      }
  }
  const std::vector<std::string>& surfacePairs() const { return surfacePairs_; }
  // With --board: what the eye draws through the in-sim menu's boards (the module panel, the side
  // icons, and the checklist beside them, shown or not: a trainee may open it at any step) and
  // through the sim's own panels shown now, that it has not drawn through them before in this run,
  // each as "SIM WHEN: OBJECT through BOARD: extent".
  // The menu itself, the rig with its hands and what they hold go where the trainee takes them.
  void LookThroughBoards(const std::string& when) {
    if (!o_.board) return;
    progress_.boardAt = w_.time() + kBoardEvery;
    std::vector<surfaces::Panel> boards;
    for (PersistentMenuHandler* m : AllOf<PersistentMenuHandler>()) {
      const Node* side = m->node().FindDeep("SideIcons");
      const Node* module = m->modulePanel.tryGet();
      for (const Node* board : {module, side, static_cast<const Node*>(m->safetyChecklistPanel.tryGet())})
        if (const Canvas* c = board ? board->GetComponent<Canvas>() : nullptr) {
          boards.push_back({board->name(), board->localToWorld(), c->size});
          // The module panel's screens (the waiting, the list, the end) stand a little before it.
          if (board == module) boards.back().nearZ = -0.02f;
        }
    }
    // And the sim's own panels as they are shown: a question put before the eyes, a board on a
    // stand, a sign's legend. Those of the menu are above; those of the rig go with the trainee.
    // Such a panel is often laid on a board or a button, which it is drawn over: only what stands
    // before its face hides it.
    const auto inMenuOrRig = [](const Node& n) {
      return n.GetComponentInParent<PersistentMenuHandler>() || n.GetComponentInParent<PlayerRig>() ||
             n.GetComponentInParent<XR_Rig>() || n.GetComponentInParent<Interactor>();
    };
    for (Canvas* c : AllOf<Canvas>())
      if (c->enabled() && !inMenuOrRig(c->node()))
        boards.push_back({c->node().path(), c->node().localToWorld(), c->size, -0.005f, -0.0005f});
    const int layers = surfaces::ScreenLayers(w_);
    std::set<const Node*> held;
    for (Interactor* i : AllOf<Interactor>())
      if (Interactable* grabbed = i->grabbedObject()) held.insert(&grabbed->node());
    const auto leaveOut = [&](const Node& n) {
      return held.count(&n) || n.GetComponent<PersistentMenuHandler>() || n.GetComponent<PlayerRig>() ||
             n.GetComponent<XR_Rig>() || n.GetComponent<Interactor>();
    };
    for (const surfaces::PanelOverlap& o : surfaces::FindThroughPanels(w_, boards, layers, leaveOut))
      if (boardSeen_.insert(o.object + "\n" + o.panel).second) {
        boardFindings_.push_back(o_.sim + " " + when + ": " + o.ToString() +
                                 fmt::format(" at ({:.3f}, {:.3f}, {:.3f})", o.at.x, o.at.y, o.at.z));
        recorder_->ShotToward("board-" + std::to_string(boardFindings_.size()), o.at);
      }
  }
  const std::vector<std::string>& boardFindings() const { return boardFindings_; }
  static constexpr double kBoardEvery = 1;
  bool done() const { return progress_.done; }
  // The furthest step begun, -1 before the first; and whether the body went past a person's.
  int furthest() const {
    const auto& e = progress_.entered;
    return e.empty() ? -1 : *std::max_element(e.begin(), e.end());
  }
  bool breached() const { return !script_->breach.empty() || !hands_.lost().empty() || !fell_.empty(); }
  // The step and internal step this device is in now.
  std::pair<int, int> where() const { return {currentStep(), progress_.action}; }
  // The step number the module panel shows ("Step 3"), read as the crew reads it; -1 while no
  // panel shows one.
  int PanelStep() {
    for (const walkthrough::ShownPanel& p : walkthrough::ShownPanels(*this))
      for (const std::string& line : p.lines) {
        int n = -1;
        char more = 0;
        if (std::sscanf(line.c_str(), "Step %d%c", &n, &more) == 1 && n >= 0) return n;
      }
    return -1;
  }
  int currentStep() const {
    const bool live = progress_.steps && progress_.alive->alive;
    StepScriptBase* now = live ? progress_.steps->current() : nullptr;
    return now ? now->stepindex : -1;
  }
  // Every step once, in order, to the end; else where it waits.
  bool Finished(std::string& why) {
    const Progress& p = progress_;
    if (!gaveUp_.empty()) {
      why = "the trainee gave up: it " + gaveUp_ + HeldNote();
      return false;
    }
    if (!script_->breach.empty()) {
      why = "the trainee's body went past a person's " + script_->breach + HeldNote();
      return false;
    }
    if (!hands_.lost().empty()) {
      why = "a part vanished from a hand: " + hands_.lost();
      return false;
    }
    if (!fell_.empty()) {
      why = fell_ + HeldNote();
      return false;
    }
    std::vector<int> want(static_cast<size_t>(p.count));
    for (int i = 0; i < p.count; ++i) want[static_cast<size_t>(i)] = i;
    if (p.steps && p.done && p.entered == want) {
      // The window shows one eye: the rig's that the device moves, not another participant's.
      int screens = 0;
      for (Node* r : w_.roots())
        for (Camera* c : r->GetComponentsInChildren<Camera>()) screens += c->enabled() && !c->target.valid();
      if (screens == 1) return true;
      why = std::to_string(screens) + " cameras draw to the screen at the sim's end";
      return false;
    }
    StepScriptBase* now = p.steps ? p.steps->current() : nullptr;
    if (!p.steps) {
      why = "no sim arrived";
      return false;
    }
    why = "the sim waits in step " + std::to_string(now ? now->stepindex : -1) + " (" +
          (now && now->typeInfo() ? now->typeInfo()->name : std::string("none")) + ")";
    if (now && now->internalStepHandler())
      why += ", internal step " + std::to_string(now->internalStepHandler()->currentStep());
    if (p.done) {
      why += ", having run the steps";
      for (int i : p.entered) why += " " + std::to_string(i);
      why += " instead of each once in order";
    } else if (p.completed || (!now && !p.entered.empty())) {
      why += ": the last step completed, but no completion screen showed";
    } else {
      why += "; the trainee looked for " + lookedFor_ + " and saw none" + HeldNote() + GlowNote();
    }
    return false;
  }
  // Works the sim alone as a person does until its last step has run its last action.
  bool WalkSim(std::string& why) {
    alone_ = true;
    // A person who gets nowhere for five minutes has stopped.
    std::pair<int, int> at{-2, -2};
    double since = w_.time();
    for (int frame = 0; !done() && !breached() && gaveUp_.empty(); ++frame) {
      Observe();
      if (std::pair<int, int> now{currentStep(), progress_.action}; now != at) at = now, since = w_.time();
      if (w_.time() - since > 300) {
        recorder_->Shot("stuck");
        break;
      }
      // A person looks round for what to do a few times a second; a hasty one every frame.
      if ((o_.style != Style::Hasty && frame % kLookEvery != 0) || !Act()) Step(1);
    }
    const bool finished = Finished(why);
    // The sim's end, once judged: told it is done, a careful trainee turns to the panel that says
    // so (opened behind it, say, as it looked round during the last line) and reads it; the
    // picture of the end is what it then sees, straightened up from the last deed and its empty
    // hands let down. Where it sees the panel only edge-on or from behind (its last work took it
    // round the far side of the board), it goes back to where it was put, as it does to press the
    // panel, and reads it from there; seen from there at a slant, it turns to it all the same. A
    // walkthrough that rests in its last action has no panel to read: the eyes stay on the work.
    if (progress_.endShotDue && !o_.shots.empty()) {
      trainee_->Straighten();
      if (!walkthrough::ReadChangedPanel(*this) && !RestsInLastAction()) {
        trainee_->StandBack();
        if (!walkthrough::ReadChangedPanel(*this))
          for (const walkthrough::ShownPanel& p : walkthrough::ShownPanels(*this))
            if (SaysComplete(p)) {
              LookAt(p.canvas->node().position());
              break;
            }
      }
      recorder_->Shot("sim-end");
    }
    return finished;
  }
  bool alone_ = false;  // walked alone: nobody waits on this device once its sim is done

  // In a session: the trainer makes it for the sim and starts it.
  bool StartSession(int index, std::string& why) {
    trainee_->StandUp();
    Press("With a trainer");
    if (!Screen(e_ScreenNames::simList, why)) return false;
    Node* entry = ScrollToEntry(index, why);
    if (!entry) return false;
    Press(*entry);
    if (!Screen(e_ScreenNames::startSession, why)) return false;
    if (!ReadShownCode(why)) return false;
    Press("Start the session");
    if (!WaitForLoad([&] { return menu_->activeSim.valid(); }, 20000))
      return why = "the session's sim was not made", false;
    return true;
  }
  // A trainee joins with the code the trainer shows.
  bool JoinSession(const std::string& code, std::string& why) {
    trainee_->StandUp();
    Press("With a trainer");
    if (!Screen(e_ScreenNames::joinSession, why)) return false;
    Fill("Session code", code);
    Press("Join");
    if (!WaitForLoad([&] { return !AllOf<StepManager>().empty(); }, 20000))
      return why = "the trainer's sim did not arrive", false;
    return true;
  }
  // The code as the trainer reads it off the start panel, to tell the others.
  bool ReadShownCode(std::string& why) {
    const std::string_view alphabet = net::kCodeAlphabet;
    for (const walkthrough::ShownPanel& p : walkthrough::ShownPanels(*this))
      for (const std::string& line : p.lines)
        if (line.size() == static_cast<size_t>(net::kCodeLength) &&
            line.find_first_not_of(alphabet) == std::string::npos)
          return shownCode_ = line, true;
    return why = "the start panel shows no session code" + MenuNote(), false;
  }
  const std::string& roomCode() const { return shownCode_; }
  std::string shownCode_;
  // The sim this device's menu has chosen, by its walkthrough name; empty when none.
  std::string chosenSim() const {
    const size_t i = static_cast<size_t>(menu_->simIndex());
    if (menu_->simIndex() < 0 || i > kSims.size()) return {};
    return i < kSims.size() ? kSims[i] : kExample;  // the soak's list has the example at its end
  }

  // For the soak: how this device is worked from now on, and what a person can do outside a sim.
  // A careful trainee stands a moment taking in where it was put down; the others go straight on.
  void SetStyle(Style s) {
    o_.style = s;
    trainee_->takeIn = s == Style::Careful ? 1.5 : 0;
  }
  bool inSim() const { return progress_.steps != nullptr; }
  // A restart can replace the sim within one frame: the count tells the new one from the old.
  int simsMet() const { return simsMet_; }
  // What the right hand's ray rests on, for a failure's message.
  std::string PointedAt() {
    const auto& hit = w_.Get<HandPointers>().pointer(Hand::Right).hit();
    if (!hit || !hit->element) {
      const Mat4 toWorld = w_.Get<XrInput>().trackingToWorld();
      const Vec3 eye = Vec3(toWorld * Vec4(script_->state.head.position, 1));
      std::string out =
          "nothing; the eyes at " + fmt::format("({:.2f}, {:.2f}, {:.2f})", eye.x, eye.y, eye.z) + HeldNote();
      for (CompletionPanelHandler* h : AllOf<CompletionPanelHandler>()) {
        const Vec3 at = h->node().position();
        const Vec3 back = Vec3(h->node().localToWorld() * Vec4(0, 0, 1, 0));
        out += fmt::format(
            ", the end panel at ({:.2f}, {:.2f}, {:.2f}) facing ({:.2f}, {:.2f}, {:.2f}), {:.1f} m away, seen from {}",
            at.x, at.y, at.z, -back.x, -back.y, -back.z, glm::length(at - eye),
            glm::dot(eye - at, back) > 0 ? "behind" : "the front");
      }
      return out;
    }
    return hit->element->node().path() + " at " + std::to_string(hit->distance) + " m" + HeldNote();
  }
  // What the right hand holds, for a failure's message; empty when nothing.
  std::string HeldNote() {
    Interactor* hand = RightHand();
    Interactable* held = hand ? hand->grabbedObject() : nullptr;
    if (!held) return {};
    return "; the hand holds " + held->node().path() + (held->node().activeInHierarchy() ? "" : " (hidden)");
  }
  // What glows anywhere, for a failure's message: what the trainee may have failed to make out.
  std::string GlowNote() {
    std::string out;
    std::set<std::string> names;
    for (const walkthrough::Drawn& d : sight_.Glowing())
      if (names.insert(d.node->path()).second && names.size() <= 6) out += (out.empty() ? "" : ", ") + d.node->path();
    return out.empty() ? "; nothing glows" : "; glowing: " + out;
  }
  // The step managers this device holds, for a failure's message.
  std::string Sims() {
    std::string out;
    for (StepManager* m : AllOf<StepManager>(true))
      out += " [" + m->node().name() + (m->node().activeInHierarchy() ? "" : ", inactive") +
             (m == progress_.steps ? ", watched" : "") + "]";
    return out;
  }
  bool atMenu() const { return menu_->screen() != e_ScreenNames::none && menu_->screen() != e_ScreenNames::loading; }
  // Reads and closes the error panel when it is up; what it said, else empty.
  std::string CloseError() {
    if (!ShownError()) return {};
    trainee_->StandUp();
    std::string said = ShownError()->said;
    Press("Close");
    if (ShownError())
      throw std::runtime_error("device " + std::to_string(o_.device) + ": the error panel (\"" + said +
                               "\") stayed up after Close; the ray rests on " + PointedAt());
    return said.empty() ? "(no message)" : said;
  }
  // A button of the completion panel, when the panel shows it; else null.
  // By what is drawn: a panel that says "Module complete", and on it the button captioned as
  // the person reads it ("Restart module" for RestartButton).
  Node* CompletionButton(const std::string& button) {
    const std::string caption = button == "RestartButton"      ? "Restart module"
                                : button == "NextModuleButton" ? "Next module"
                                : button == "MainMenuButton"   ? "Main menu"
                                                               : button;
    for (const walkthrough::ShownPanel& p : walkthrough::ShownPanels(*this))
      if (SaysComplete(p))
        for (const walkthrough::ShownButton& b : p.buttons)
          if (walkthrough::English(b.caption) == caption) return b.node;
    return nullptr;
  }
  static bool SaysComplete(const walkthrough::ShownPanel& p) {
    return std::any_of(p.lines.begin(), p.lines.end(),
                       [](const std::string& line) { return walkthrough::English(line) == "Module complete"; });
  }
  // Presses a button of the completion panel; false when the panel does not show it. The
  // trainee stands up and steps back to the middle of its play area first, as at the menu, so
  // that its hand is not through the panel or behind it.
  bool PressCompletion(const std::string& button) {
    return StandBackAndPress([&] { return CompletionButton(button); });
  }
  // Stands back and presses what `find` gives, found again once stood back; false when it gives
  // nothing.
  bool StandBackAndPress(const std::function<Node*()>& find) {
    if (!find()) return false;
    trainee_->StandBack();
    Node* n = find();
    if (n) Press(*n);
    return n != nullptr;
  }
  // The in-sim menu's element `name` (a side icon, an entry "SimN" of the other-sims list), when
  // shown; else null.
  Node* InSimMenu(const std::string& name) {
    for (PersistentMenuHandler* m : AllOf<PersistentMenuHandler>())
      if (Node* n = m->node().FindDeep(name); n && n->activeInHierarchy()) return n;
    return nullptr;
  }
  // Whether this device, stood back, sees the front of its in-sim menu within a few steps: a
  // person behind a panel or across a room walks round to it first, which the scripted trainee
  // does not.
  bool BeforeInSimMenu() {
    Node* icons = InSimMenu("SideIcons");
    if (!icons) return false;
    const Mat4 toWorld = w_.Get<XrInput>().trackingToWorld();
    const Vec3 eye = Vec3(toWorld * Vec4(walkthrough::kStand, 1));
    const Vec3 to = eye - icons->position();
    return glm::dot(to, icons->rotation() * Vec3(0, 0, -1)) > 0 && glm::length(to) < 4.0f;
  }
  // Stands back and presses a side icon of the in-sim menu; false when it is not shown.
  bool PressInSimIcon(const std::string& icon) {
    return StandBackAndPress([&] { return InSimMenu(icon); });
  }
  // Presses on the in-sim menu up to three times, while it shows `icon`, until the list behind the
  // menu has taken the press (a step may change the screen between aiming and pressing). `press`
  // makes one try and gives the list it pressed, or nothing when it found nothing to press.
  bool PressUntilTaken(const std::string& icon, const std::function<std::optional<Ref<InGameSimList>>()>& press) {
    menuMovedAway_ = false;
    for (int attempt = 0; attempt < 3 && InSimMenu(icon); ++attempt) {
      // A step may take the menu elsewhere meanwhile (a teleport): a person walks to it, later.
      if (!BeforeInSimMenu()) return menuMovedAway_ = true, false;
      const std::optional<Ref<InGameSimList>> list = press();
      if (list && (!list->tryGet() || (*list)->requested() || atMenu())) return true;
    }
    // The last try may have been cut short the same way.
    if (InSimMenu(icon) && !BeforeInSimMenu()) menuMovedAway_ = true;
    return false;
  }
  // Whether the last press on the in-sim menu stopped because the menu had gone from before this
  // device: not a failure, the press waits until the device stands before it again.
  bool menuMovedAway() const { return menuMovedAway_; }
  // Where the in-sim menu's `icon` is from the hand, for a failure's message.
  std::string IconNote(const std::string& icon) {
    Node* n = InSimMenu(icon);
    if (!n) return {};
    const Pose aim = w_.Get<XrInput>().aimWorld(Hand::Right);
    const Vec3 to = aim.position - n->position();
    return fmt::format("; the {} {:.1f} m from the hand, seen from {}", icon, glm::length(to),
                       glm::dot(to, n->rotation() * Vec3(0, 0, -1)) > 0 ? "the front" : "behind");
  }
  // Opens the in-sim list of sims and presses the entry of the list's sim `index`, scrolled into
  // view. A step may bring the module's screen back meanwhile: then the list is opened again, as
  // a person would. False with the reason.
  bool ChooseInSim(int index, std::string& why) {
    const bool taken = PressUntilTaken("ModulesIcon", [&]() -> std::optional<Ref<InGameSimList>> {
      if (!PressInSimIcon("ModulesIcon")) return std::nullopt;
      Node* entry = InSimMenu("Sim" + std::to_string(index));
      Node* view = InSimMenu("SimListView");
      if (!entry || !view) return std::nullopt;
      ScrollIntoView(*entry, *view);
      if (!InView(*entry, *view)) return std::nullopt;
      // The list takes one switch in its life; the switch may take it away at once.
      Ref<InGameSimList> list(entry->GetComponentInParent<InGameSimList>());
      Press(*entry);
      return list;
    });
    if (taken) return true;
    if (menuMovedAway_) return why = "the in-sim menu went from before the device", false;
    if (!InSimMenu("ModulesIcon")) return why = "the in-sim menu shows no Modules icon", false;
    why = "the in-sim list's entry " + std::to_string(index) + " was not pressed in three tries; the ray rests on " +
          PointedAt() + IconNote("ModulesIcon");
    return false;
  }
  // Presses the in-sim menu's Exit until the list behind it has taken it (a step may change the
  // screen meanwhile); false with the reason.
  bool PressExit(std::string& why) {
    const bool taken = PressUntilTaken("ExitIcon", [&]() -> std::optional<Ref<InGameSimList>> {
      Ref<InGameSimList> list;
      for (PersistentMenuHandler* m : AllOf<PersistentMenuHandler>())
        if (m->simListPanel) list = Ref<InGameSimList>(m->simListPanel->GetComponent<InGameSimList>());
      PressInSimIcon("ExitIcon");
      return list;
    });
    if (taken) return true;
    if (menuMovedAway_) return why = "the in-sim menu went from before the device", false;
    if (!InSimMenu("ExitIcon")) return why = "no Exit icon shown", false;
    return why = "the Exit icon was not pressed in three tries; the ray rests on " + PointedAt() + IconNote("ExitIcon"),
           false;
  }
  // The sim's end as the trainee sees it: a panel drawn that says "Module complete".
  bool completionShown() {
    const std::vector<walkthrough::ShownPanel> panels = walkthrough::ShownPanels(*this);
    return std::any_of(panels.begin(), panels.end(), SaysComplete);
  }
  // One frame of this device while another acts.
  void TickOnce() {
    AwaitPlatform();
    w_.Tick(trainee_->dt);
    Observe();
  }
  // Stands still for a while; the others go on.
  void Idle(double seconds) { Step(std::max(1, static_cast<int>(seconds / trainee_->dt))); }
  // Runs after each of this device's frames: the other devices and the network go on meanwhile.
  std::function<void()> alongside;
  std::function<std::unique_ptr<net::Link>()> linkFactory;

  // The index of a step's last internal step (0 for a step without any).
  static int LastInternalStep(const StepScriptBase& s) {
    const InternalStepsHandler* h = s.internalStepHandler();
    return h ? std::max(0, static_cast<int>(h->values().size()) - 2) : 0;  // the values end with None
  }
  bool Speaking() override {
    for (AudioManager* a : AllOf<AudioManager>())
      if (a->audioSource && a->audioSource->isPlaying()) return true;
    return false;
  }
  bool Holding() { return w_.Get<XrInput>().held(Hand::Right) != nullptr; }

  // One thing a person would do now, if there is one. A careful trainee first hears the
  // prompt out.
  bool Act() {
    lookedFor_ = "a glow, a ghost, a panel it can answer or a button it knows";
    if (walkthrough::LookAheadOnArrival(*this)) return true;
    if (o_.style == Style::Careful && Speaking()) {
      sight_.Glowing();                     // the eyes go on seeing what glows and what stops glowing meanwhile
      walkthrough::NoteWhatIsShown(*this);  // and what comes up
      return false;
    }
    for (const walkthrough::NamedSkill& skill : walkthrough::Skills()) {
      const bool did = skill.run(*this);
      if (lookingRound_) LookedRound();
      if (did) {
        lastSkill_ = skill.run;
        Interactor* hand = RightHand();
        Interactable* held = hand ? hand->grabbedObject() : nullptr;
        recorder_->Note(std::string(skill.name) + (held ? " holding " + held->node().name() : ""));
        return true;
      }
    }
    return false;
  }
  walkthrough::Skill lastSkill_ = nullptr;
  std::string lookedFor_ = "the sim";
  bool menuMovedAway_ = false;
  World& world() override { return w_; }
  walkthrough::Trainee& trainee() override { return *trainee_; }
  Style style() const override { return o_.style; }
  void Grip(float amount) override {
    float& grip = script_->state.hand(Hand::Right).grip;
    if ((amount > 0.5f) != (grip > 0.5f)) {
      AboutToAct("grip");
      Interactor* hand = RightHand();
      Interactable* held = hand ? hand->grabbedObject() : nullptr;
      recorder_->Note(amount > 0.5f ? "grab" : "release" + (held ? " " + held->node().name() : std::string()));
    }
    grip = amount;
  }
  walkthrough::Sight& sight() override { return sight_; }
  void LookAt(const Vec3& world) override { trainee_->LookAt(world); }
  void Note(const std::string& act) override {
    AboutToAct(act);
    recorder_->Note(act);
    lastAct_ = act;
    if (act == "look round") lookingRound_ = true, lookRoundFrom_ = w_.time();
  }
  uint64_t Chance(uint64_t n) override { return n > 1 ? chance_() % n : 0; }
  // What the trainee could not get past; nothing after the sim's end counts.
  void GiveUp(const std::string& why) override {
    if (gaveUp_.empty() && !done()) gaveUp_ = why;
  }
  std::string gaveUp_;
  // A skill pictures what it has turned to and is about to reach for, from where it stands: a step's
  // picture still due is that view, not the one as the hand closes, bent over the part.
  void Shot(const std::string& what) override {
    AboutToAct(what);
    recorder_->Shot(what);
    PanelShots(what);
  }
  Interactor* RightHand() override {
    // This device's own right hand: the others' rigs here take no input.
    for (Interactor* i : AllOf<Interactor>())
      if (i->hand == Hand::Right && i->isActiveAndEnabled()) return i;
    return nullptr;
  }
  // Walks so that the point is within a comfortable reach, then moves the hand there at a
  // person's pace (walkthrough/motion.cpp).
  void MoveHandTo(const Vec3& world) override { trainee_->ReachWith(world); }

  // Lets the right hand down to the side, out of the way of the work (a participant whose turn is
  // over; a hand resting in a part would keep it from the others). What it holds it lets go of
  // first, for the one whose turn it is: taken up as the turn went over, it would be kept from
  // them for good.
  void LowerHand() {
    if (Interactor* hand = RightHand(); hand && hand->grabbedObject()) {
      Note("let go of " + hand->grabbedObject()->node().name() + ", the turn over");
      script_->state.hand(Hand::Right).grip = 0;
      Step(10);
    }
    const Pose& head = script_->state.head;
    HandSample& h = script_->state.hand(Hand::Right);
    h.grip = 0;
    const Vec3 from = h.pose.position, to = head.position + Vec3(0.2f, -0.75f, 0);
    const int steps = std::max(1, static_cast<int>(glm::length(to - from) / 0.8f / trainee_->dt));
    for (int i = 1; i <= steps; ++i) {
      h.pose.position = glm::mix(from, to, static_cast<float>(i) / static_cast<float>(steps));
      h.aim = h.pose;
      Step(1);
    }
  }

  void PrintStats(double realSeconds) {
    std::vector<double> t = tickMs_;
    std::sort(t.begin(), t.end());
    auto at = [&](double q) { return t.empty() ? 0.0 : t[std::min(t.size() - 1, static_cast<size_t>(q * t.size()))]; };
    // The whole run, trainee and all, without the frames drawn to count their cost.
    const double walking = realSeconds - recorder_->drawingSeconds();
    double ticking = 0;
    for (double x : tickMs_) ticking += x;
    std::printf("speedup %.1f\n", walking > 0 ? w_.time() / walking : 0.0);
    std::printf("tick_speedup %.1f\n", ticking > 0 ? w_.time() * 1000 / ticking : 0.0);
    std::printf("tick_ms_median %.3f\n", at(0.5));
    std::printf("tick_ms_p99 %.3f\n", at(0.99));
    std::printf("load_ms %.0f\n", loadMs_);
    if (const FrameStats* p = recorder_->peak()) {
      std::printf("draw_calls_max %d\n", p->drawCalls);
      std::printf("triangles_max %lld\n", static_cast<long long>(p->triangles));
    }
    if (const walkthrough::BusiestView& b = recorder_->busiest(); b.at >= 0)
      std::printf(
          "busiest_view at %.1f s: %d draw calls, %lld triangles, %.1f ms a frame (%.1f a second), %.0f ms of "
          "processor time\n",
          b.at, b.stats.drawCalls, static_cast<long long>(b.stats.triangles), b.frameMs,
          b.frameMs > 0 ? 1000 / b.frameMs : 0.0, b.cpuMs);
    std::printf("simulated_s %.1f\nreal_s %.1f\ndrawing_s %.1f\n", w_.time(), realSeconds, recorder_->drawingSeconds());
  }
  void Flush() { recorder_->Flush(); }
  // The last lines of the device's log, for a failure's report, after the screen it shows.
  void PrintTail(size_t n) {
    std::fprintf(stderr, "device %d at %.2f s: screen %s%s\n", o_.device, w_.time(), ScreenName(menu_->screen()),
                 ShownError() ? ", the error panel up" : "");
    const auto& lines = w_.log().lines();
    for (size_t i = lines.size() > n ? lines.size() - n : 0; i < lines.size(); ++i)
      std::fprintf(stderr, "  %d %.2f %s\n", o_.device, lines[i].time, lines[i].text.c_str());
  }
  int scriptFailures() { return static_cast<int>(w_.log().scriptFailures()); }

 private:
  static double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

  // The menu as it is drawn: a button on a panel shown, by its caption; null when none shows.
  Node* MenuButton(const std::string& caption) {
    for (const walkthrough::ShownPanel& p : walkthrough::ShownPanels(*this))
      for (const walkthrough::ShownButton& b : p.buttons)
        if (b.caption == caption) return b.node;
    return nullptr;
  }
  // The field laid out under a caption shown on a panel; null when none shows.
  Node* MenuField(const std::string& caption) {
    for (const walkthrough::ShownPanel& p : walkthrough::ShownPanels(*this))
      for (UiText* t : p.canvas->node().GetComponentsInChildren<UiText>()) {
        Node* parent = t->node().parent();
        if (t->text != caption || !t->isActiveAndEnabled() || !parent) continue;
        const auto& row = parent->children();
        for (auto it = std::find(row.begin(), row.end(), &t->node()); it != row.end(); ++it)
          if ((*it)->activeInHierarchy() && (*it)->GetComponent<UiInputField>()) return *it;
      }
    return nullptr;
  }
  // The error panel, when one is shown: a panel headed "That did not work", what it says under
  // that, and its Close.
  struct ErrorShown {
    Node* close = nullptr;
    std::string said;
  };
  std::optional<ErrorShown> ShownError() {
    for (const walkthrough::ShownPanel& p : walkthrough::ShownPanels(*this)) {
      if (p.lines.empty() || p.lines.front() != "That did not work") continue;
      ErrorShown e;
      for (size_t i = 1; i < p.lines.size(); ++i) e.said += (e.said.empty() ? "" : " ") + p.lines[i];
      for (const walkthrough::ShownButton& b : p.buttons)
        if (b.caption == "Close") e.close = b.node;
      return e;
    }
    return std::nullopt;
  }
  // What was sent to the platform is answered, in real time, before the simulated clock moves
  // on: each answer is handed over in the frame after its request, however busy the machine.
  void AwaitPlatform() {
    if (w_.Get<HttpClient>().inFlight() > 0 && !w_.Get<HttpClient>().AwaitAnswers(kPlatformWaitMs))
      throw std::runtime_error(
          fmt::format("device {}: the platform did not answer within {} s", o_.device, kPlatformWaitMs / 1000));
  }
  static constexpr int kPlatformWaitMs = 60000;  // longer than any request's own time-out
  // A frame, timed.
  void Step(int frames) override {
    for (int i = 0; i < frames; ++i) {
      AwaitPlatform();
      const auto t0 = Clock::now();
      w_.Tick(trainee_->dt);
      if (o_.stats) tickMs_.push_back(Ms(Clock::now() - t0));  // a soak's hours of frames are not kept
      Observe();
      if (alongside) alongside();
      recorder_->Sample();
    }
  }
  bool Screen(e_ScreenNames s, std::string& why) {
    for (int i = 0; i < 60 * 30; ++i) {
      if (menu_->screen() == s) {
        Step(o_.style == Style::Hasty ? 1 : 30);  // a careful trainee reads the screen first
        recorder_->Shot(ScreenName(s));
        return true;
      }
      Step(1);
    }
    why = "the menu stayed on screen " + std::string(ScreenName(menu_->screen())) + " instead of " + ScreenName(s);
    if (const std::optional<ErrorShown> e = ShownError()) why += ", showing \"" + e->said + "\"";
    return false;
  }
  static const char* ScreenName(e_ScreenNames s) {
    static const char* names[] = {"login", "device-login",  "otp",     "pin",         "main-menu", "sim-list",
                                  "join",  "start-session", "loading", "cancel-join", "profile",   "none"};
    return names[static_cast<int>(s)];
  }
  void Press(const std::string& caption) {
    Node* n = MenuButton(caption);
    if (!n) throw std::runtime_error("the menu shows no button \"" + caption + "\"" + MenuNote());
    Press(*n);
  }
  // What the menu shows, for a failure's message: its panels' first lines and buttons.
  std::string MenuNote() {
    std::string out;
    for (const walkthrough::ShownPanel& p : walkthrough::ShownPanels(*this)) {
      out += out.empty() ? "; it shows " : ", ";
      out += "[" + (p.lines.empty() ? std::string() : "\"" + p.lines.front() + "\"");
      for (const walkthrough::ShownButton& b : p.buttons) out += " (" + b.caption + ")";
      out += "]";
    }
    return out;
  }
  void Press(Node& n) {
    recorder_->Shot("press-" + n.name());
    recorder_->Note("press " + n.name());
    trainee_->Press(n);
  }
  void Fill(const std::string& caption, const std::string& text) {
    Node* shown = MenuField(caption);
    if (!shown) throw std::runtime_error("the menu shows no field under \"" + caption + "\"" + MenuNote());
    Node& field = *shown;
    recorder_->Shot("press-" + field.name());
    trainee_->Fill(field, text);
  }
  // Scenes are read on a worker thread and built a fixed number of steps a frame (kLoadSteps):
  // the frames wait for one, at most `frames` of them, as a person waits for a load.
  bool WaitForLoad(const std::function<bool()>& ready, int frames) {
    for (int i = 0; i < frames && !ready(); ++i) Step(1);
    return ready();
  }
  // Whether the entry lies inside the list's visible rect.
  static bool InView(Node& entry, Node& list) {
    auto* e = entry.GetComponent<UiRect>();
    auto* l = list.GetComponent<UiRect>();
    if (!e || !l || !l->canvas()) return false;
    l->canvas()->Layout();
    return l->box().Covers(e->box(), 1);
  }

  Options o_;
  fs::path otpFolder_;
  std::string user_, pin_;
  fs::path data_;
  // A load builds as many steps a frame on every machine, so that it ends in the same frame.
  static constexpr int kLoadSteps = 2000;
  // The run's seed draws what the sim and the trainee leave to chance (a clumsy slip), each
  // device of a session its own.
  World w_{WorldOptions{.seed = o_.seed + 7919 * static_cast<uint64_t>(o_.device), .loadStepsPerFrame = kLoadSteps}};
  World::Scope scope_{w_};
  // The trainee's own chance, apart from the world's: a slip drawn does not change what the sim
  // draws after it.
  std::mt19937_64 chance_{o_.seed * 0x9e3779b97f4a7c15ull + static_cast<uint64_t>(o_.device)};
  ScriptedInput* script_ = nullptr;
  std::unique_ptr<walkthrough::Trainee> trainee_;
  std::unique_ptr<walkthrough::Recorder> recorder_;
  walkthrough::Sight sight_{w_};
  MainMenuManager* menu_ = nullptr;
  Platform* platform_ = nullptr;
  bool ok_ = false;
  double loadMs_ = 0;
  std::vector<double> tickMs_;
  Progress progress_;
  int simsMet_ = 0;  // the sims this device has been in, one after another
  std::set<std::string> surfacesSeen_;
  std::vector<std::string> surfacePairs_;
  std::set<std::string> boardSeen_;
  std::vector<std::string> boardFindings_;
  std::unique_ptr<Lifetime> watch_ = std::make_unique<Lifetime>();
  walkthrough::HandWatch hands_;
};

bool Parse(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--list") {
      o.list = true;
    } else if (a == "--soak") {
      const char* v = value();
      char* end = nullptr;
      o.soakSeconds = v ? std::strtod(v, &end) : 0;
      if (!v || !end || *end || o.soakSeconds <= 0) return error = "--soak needs a number of seconds", false;
      o.sim = kExample, o.devices = 4;
    } else if (a == "--mostly-restarts") {
      o.mostlyRestarts = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--fps") {
      o.stats = o.fps = true;
    } else if (a == "--surfaces") {
      o.surfaces = true;
    } else if (a == "--board") {
      o.board = true;
    } else if (a == "--panel-shots") {
      o.panelShots = true;
    } else if (a == "--devices" || a == "--latency" || a == "--loss" || a == "--lag" || a == "--tail" ||
               a == "--reach") {
      const char* v = value();
      char* end = nullptr;
      const double x = v ? std::strtod(v, &end) : 0;
      if (!v || !end || *end || x < 0) return error = a + " needs a number, 0 or more", false;
      if (a == "--devices") o.devices = std::max(1, static_cast<int>(x));
      if (a == "--latency") o.latencyMs = x;
      if (a == "--loss") o.lossPercent = std::min(x, 100.0);
      if (a == "--lag") o.lagMs = x;
      if (a == "--tail") o.tail = static_cast<size_t>(x);
      if (a == "--reach") o.reach = static_cast<int>(x);
    } else if (a == "--style" || a == "--seed" || a == "--trace" || a == "--shots") {
      const char* v = value();
      if (!v) return error = a + " needs a value", false;
      if (a == "--style") {
        const std::string s = v;
        if (s == "careful")
          o.style = Style::Careful;
        else if (s == "hasty")
          o.style = Style::Hasty;
        else if (s == "clumsy")
          o.style = Style::Clumsy;
        else
          return error = "--style is careful, hasty or clumsy", false;
      } else if (a == "--seed") {
        char* end = nullptr;
        o.seed = std::strtoull(v, &end, 10);
        if (!end || *end) return error = "--seed needs a number", false;
      } else if (a == "--trace") {
        o.trace = v;
      } else {
        o.shots = v;
      }
    } else if (!a.empty() && a[0] != '-' && o.sim.empty()) {
      o.sim = a;
    } else {
      return error = "unknown option '" + a + "'", false;
    }
  }
  if (!o.list && o.sim.empty()) return error = "name a sim, or --list", false;
  return true;
}

// ---- the soak: four devices in session after session, disturbed at random moments ----

// The sims a soak draws from: those a crew of four works over the simulated network.
const std::vector<std::string> kSoakSims = {kExample,   "module03", "module06", "module07", "module08", "module09",
                                            "module10", "module11", "module12", "module13", "module14"};
// And those each device of a session works alone in its own copy: every device works its own.
const std::vector<std::string> kOwnSims = {"packing-plant", "conveyor-maintenance", "conveyor-walkway",
                                           "energy-isolation", "truck-loading"};

// And the shared sims whose participants each confirm alone: every device acts each frame, paging
// its own board and selecting what glows on it (the first selection of a part ends its stage on all).
const std::vector<std::string> kConfirmAloneSims = {"legacy-bottom-basket-tour", "legacy-vesk-tray-tour",
                                                    "legacy-manway-tour"};

bool Listed(const std::vector<std::string>& sims, const std::string& sim) {
  return std::find(sims.begin(), sims.end(), sim) != sims.end();
}
bool IsOwn(const std::string& sim) { return Listed(kOwnSims, sim); }
bool ConfirmsAlone(const std::string& sim) { return Listed(kConfirmAloneSims, sim); }

// One frame of a session's crew at work. In a sim each device works alone (`own`), everyone works
// its own copy, the trainer pressing the start its copy waits for as in a shared one; in a shared
// sim the trainees take turns, each step the module panel shows (`turn`, the last number it
// showed) handled by the next trainee, the one before letting its hand down. `previous` is who
// acted last.
void CrewActs(std::vector<std::unique_ptr<Run>>& runs, bool own, Run*& previous, int& turn) {
  if (own) {
    bool acted = walkthrough::PressShownStartButton(*runs[0]);
    for (auto& r : runs)
      if (!r->done()) acted = r->Act() || acted;
    if (!acted) runs[0]->Idle(1.0 / 60);
    return;
  }
  if (const int shown = runs[0]->PanelStep(); shown >= 0) turn = shown;
  Run& actor = *runs[1 + static_cast<size_t>(turn) % (runs.size() - 1)];
  if (previous && previous != &actor) previous->LowerHand();
  previous = &actor;
  if (!walkthrough::PressShownStartButton(*runs[0]) && !actor.Act()) runs[0]->Idle(1.0 / 60);
}

// What the heap holds now: the allocator's own figure, so that a sanitizer's quarantine and the
// pages malloc keeps for reuse do not count. Malloc's counts both the chunks in its arenas and
// those it maps on their own: which of the two a large block goes to changes as the process
// frees such blocks (the threshold rises to the largest freed), and the arenas' figure alone
// would grow by a block's size the first time one is freed.
size_t HeapInUse() {
#if defined(MW_ADDRESS_SANITIZER)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

class Soak {
 public:
  Soak(const Options& o, std::string base, fs::path otpFolder, std::vector<std::pair<std::string, std::string>> people)
      : o_(o), base_(std::move(base)), otp_(std::move(otpFolder)), people_(std::move(people)), rng_(o.seed) {}

  int Go() {
    started_ = Clock::now();
    nets_.push_back(std::make_unique<net::SimNetwork>(net::RoomLimits{}, o_.seed));
    net_ = nets_.back().get();
    runs_.resize(people_.size());
    std::string why;
    for (size_t d = 0; d < runs_.size(); ++d)
      if (!Bring(d, why)) return Fail("device " + std::to_string(d) + ": " + why);
    try {
      while (Seconds() < o_.soakSeconds)
        if (!Round(why)) return Fail(why);
    } catch (const std::exception& e) {
      return Fail(e.what());
    }
    for (auto& r : runs_) failures_ += r->scriptFailures();
    if (failures_ > 0) return Fail(std::to_string(failures_) + " script failures");
    if (!MemoryFlat(why)) return Fail(why);
    std::printf("soak seed %llu: %d rounds, %d sims started, %d events in %.0f s; %d restarts, %d switches, %d exits\n",
                static_cast<unsigned long long>(o_.seed), rounds_, starts_, events_, Seconds(), restarts_, switches_,
                exits_);
    if (heap_.empty())
      std::printf("heap: too few rounds to measure\n");
    else
      std::printf("heap at the menu: %.1f MB after the first rounds, %.1f MB at the last, over %zu rounds\n",
                  heap_.front() / 1e6, heap_.back() / 1e6, heap_.size());
    return 0;
  }

 private:
  static constexpr int kWarmUp = 3;             // rounds before the heap is measured
  static constexpr double kStuckSeconds = 240;  // simulated seconds without a step's change

  double Seconds() const { return std::chrono::duration<double>(Clock::now() - started_).count(); }
  double Now() { return runs_[0]->world().time(); }
  int Fail(const std::string& why) {
    std::fprintf(stderr, "soak seed %llu, round %d, at %.0f s: %s\n", static_cast<unsigned long long>(o_.seed), rounds_,
                 Seconds(), why.c_str());
    for (auto& r : runs_)
      if (r) r->PrintTail(o_.tail);
    return 1;
  }
  void Event(const std::string& what) {
    ++events_;
    std::printf("soak seed %llu round %d t=%.0fs sim-t=%.0fs: %s\n", static_cast<unsigned long long>(o_.seed), rounds_,
                Seconds(), Now(), what.c_str());
    std::fflush(stdout);
  }
  double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

  // Device d, switched on at the menu and signed in.
  bool Bring(size_t d, std::string& why) {
    Options own = o_;
    own.device = static_cast<int>(d);
    own.trace.clear(), own.shots.clear(), own.stats = own.fps = false;
    runs_[d] = std::make_unique<Run>(own, base_, otp_, people_[d].first, people_[d].second);
    if (!runs_[d]->ok()) return why = "the menu cannot be opened", false;
    runs_[d]->linkFactory = [this, d] { return net_->Connect(shape_, d + 1); };
    runs_[d]->alongside = [this, d] {
      for (size_t k = 0; k < runs_.size(); ++k)
        if (k != d && runs_[k]) runs_[k]->TickOnce();
      net_->Run(runs_[0]->world().timeUs());
    };
    return runs_[d]->SignIn(why);
  }
  // Frames of the whole crew until `done` holds; false once `seconds` have passed both in the
  // worlds and on the clock: a scene loads on a worker thread in real time, which a busy machine
  // stretches while the worlds tick on.
  bool Wait(const std::function<bool()>& done, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    for (int i = 0; (i < static_cast<int>(seconds * 60) || Clock::now() < until) && !done(); ++i)
      runs_[0]->Idle(1.0 / 60);
    return done();
  }
  void Started() { ++starts_; }

  bool Round(std::string& why) {
    ++rounds_;
    for (size_t d = 0; d < runs_.size(); ++d)
      if (std::string said = runs_[d]->CloseError(); !said.empty())
        Event("device " + std::to_string(d) + " reads \"" + said + "\" and closes it");
    // The heap with every device at the menu, once the first rounds have filled what is kept. The
    // logs' lines are left out: each world keeps its recent Log::kMaxLines, which a long soak's
    // four worlds fill only after many rounds.
    if (rounds_ > warmAfter_) {
      size_t lines = 0, bytes = 0;
      for (auto& r : runs_) {
        const std::vector<LogLine>& kept = r->world().log().lines();
        lines += kept.size(), bytes += kept.capacity() * sizeof(LogLine);
        for (const LogLine& l : kept) {
          const auto* self = reinterpret_cast<const char*>(&l.text);
          if (l.text.data() < self || l.text.data() >= self + sizeof(std::string))  // a short text is held in place
            bytes += l.text.capacity() + 1;
        }
      }
      const size_t heap = HeapInUse();
      heap_.push_back(heap - std::min(heap, bytes));
      Event(fmt::format("heap {} kB at the menu besides the logs, which hold {} lines ({} kB)", heap_.back() / 1000,
                        lines, bytes / 1000));
    }
    const std::string& sim = AnySim();
    const Style style = static_cast<Style>(Pick(3));
    static const char* styles[] = {"careful", "hasty", "clumsy"};
    for (auto& r : runs_) r->SetStyle(style);
    const int index = IndexOf(sim);
    Event("the trainer starts a session of " + sim + ", the crew " + styles[static_cast<int>(style)]);
    if (!runs_[0]->StartSession(index, why)) return why = "device 0: " + why, false;
    for (size_t d = 1; d < runs_.size(); ++d)
      if (!runs_[d]->JoinSession(runs_[0]->roomCode(), why)) return why = fmt::format("device {}: {}", d, why), false;
    Started();
    return Play(why);
  }

  // What happens next to a sim under way, and how long before it does. Restarts from the in-sim
  // list come most often, the memory being watched over many of them; `--mostly-restarts` makes
  // nearly every event one and brings them closer together. The events are dealt from a shuffled
  // deck of seven (twelve), each kind as often as it should come: every kind comes within the
  // first deck, so that a short soak meets each of them.
  enum class Disturbance { KillServer, Drop, FromTheList, Exit };
  Disturbance Draw() {
    if (deck_.empty()) {
      deck_ = {Disturbance::KillServer, Disturbance::Drop, Disturbance::Exit};
      deck_.insert(deck_.end(), o_.mostlyRestarts ? 9 : 4, Disturbance::FromTheList);
      std::shuffle(deck_.begin(), deck_.end(), rng_);
    }
    const Disturbance d = deck_.back();
    deck_.pop_back();
    return d;
  }
  std::vector<Disturbance> deck_;
  // A soak of less than ten minutes brings its events closer together (every 5 to 20 simulated
  // seconds): a crew of four goes at a few times real time, and a short soak still meets a deck.
  double Pause() {
    if (o_.mostlyRestarts) return Uniform(5, 30);
    return o_.soakSeconds < 600 ? Uniform(5, 20) : Uniform(10, 60);
  }

  // The crew takes turns at the parts until the sim ends or something happens to it.
  bool Play(std::string& why) {
    // Every third round runs undisturbed, so that the sims' ends (restart, next module, back to
    // the menu) are soaked too; none when the soak is of restarts. The first two are disturbed:
    // a short soak meets the events before a sim of many minutes takes the rest of its time.
    double eventAt = rounds_ % 3 == 0 && !o_.mostlyRestarts ? std::numeric_limits<double>::infinity() : Now() + Pause();
    std::vector<int> last(runs_.size(), -2);
    std::vector<double> since(runs_.size(), Now());
    Run* previous = nullptr;
    int turn = 0;
    while (Seconds() < o_.soakSeconds) {
      bool all = true;
      for (size_t d = 0; d < runs_.size(); ++d) {
        Run& r = *runs_[d];
        r.Observe();
        all = all && r.done();
        if (r.currentStep() != last[d] || r.done()) last[d] = r.currentStep(), since[d] = Now();
        if (Now() - since[d] > kStuckSeconds) {
          std::string waits;
          r.Finished(waits);
          std::string all;
          for (size_t k = 0; k < runs_.size(); ++k) {
            std::string w;
            runs_[k]->Finished(w);
            all += fmt::format("\n  device {}: step {}, {}; ray on {}; sims{}", k, runs_[k]->currentStep(), w,
                               runs_[k]->PointedAt(), runs_[k]->Sims());
          }
          return why = fmt::format(
                     "device {} made no progress for {} s, in step {}: {}; its ray rests on {}; the crew:{}", d,
                     int(kStuckSeconds), last[d], waits, r.PointedAt(), all),
                 false;
        }
      }
      if (all) return Completed(why);
      if (Now() >= eventAt && runs_[0]->currentStep() < 0) eventAt = Now() + 1;  // the sim has not begun
      if (Now() >= eventAt) {
        switch (Draw()) {
          case Disturbance::KillServer:
            return KillServer(why);
          case Disturbance::Drop:
            if (!Drop(1 + Pick(runs_.size() - 1), why)) return false;
            break;
          case Disturbance::FromTheList: {
            if (!runs_[0]->BeforeInSimMenu()) {  // the trainer goes to the menu first
              eventAt = Now() + 1;
              continue;
            }
            const std::string& other = AnySim();
            const int at = runs_[0]->menu().simIndex();
            const int index = (o_.mostlyRestarts ? Pick(10) < 9 : Pick(4) < 3) ? at : IndexOf(other);
            if (!SwitchInSim(index, why)) {
              if (!Postponed(0, why)) return false;
              eventAt = Now() + 1;
              continue;
            }
            if (!InSoak(runs_[0]->chosenSim())) return SwitchedOutOfTheSoak(why);
            Started();
            break;
          }
          case Disturbance::Exit: {
            const size_t d = Pick(runs_.size());
            if (!runs_[d]->BeforeInSimMenu()) {
              eventAt = Now() + 1;
              continue;
            }
            // In a sim each device works alone too: whoever leaves takes the crew back with it.
            if (!ExitInSim(d, why)) {
              if (!Postponed(d, why)) return false;
              eventAt = Now() + 1;
              continue;
            }
            return true;
          }
        }
        previous = nullptr;
        std::fill(last.begin(), last.end(), -2);
        std::fill(since.begin(), since.end(), Now());
        eventAt = Now() + Pause();
        continue;
      }
      CrewActs(runs_, IsOwn(runs_[0]->chosenSim()), previous, turn);
    }
    return true;
  }

  // A trainee's device goes off (its world with it) and comes back: it signs in again and joins
  // with the code the trainer shows.
  bool Drop(size_t d, std::string& why) {
    Event("device " + std::to_string(d) + " is switched off");
    failures_ += runs_[d]->scriptFailures();
    runs_[d].reset();
    runs_[0]->Idle(Uniform(1, 15));
    Event("device " + std::to_string(d) + " is switched on again and rejoins");
    if (!Bring(d, why) || !runs_[d]->JoinSession(runs_[0]->roomCode(), why))
      return why = "device " + std::to_string(d) + " rejoining: " + why, false;
    return true;
  }

  // The room server dies; every device goes back to the menu with the reason, and a new server
  // takes the next session.
  bool KillServer(std::string& why) {
    Event("the room server dies");
    net_->Kill();
    nets_.push_back(std::make_unique<net::SimNetwork>(net::RoomLimits{}, o_.seed + servers_++));
    net_ = nets_.back().get();
    if (!Wait([&] { return std::all_of(runs_.begin(), runs_.end(), [](auto& r) { return r->atMenu(); }); }, 60)) {
      for (size_t d = 0; d < runs_.size(); ++d)
        if (!runs_[d]->atMenu())
          return why = "device " + std::to_string(d) + " stayed in the sim after the server died", false;
    }
    runs_[0]->Idle(3);  // the message is read before anyone acts
    return true;
  }

  // At the sim's end the trainer restarts it or goes on to the next; or everyone goes back to the
  // menu.
  bool Completed(std::string& why) {
    if (!Wait([&] { return runs_[0]->completionShown(); }, 15)) {
      // A sim without a way out of its own (the example): the crew takes the headsets off.
      Event("the sim ends without a completion panel: every device is switched off and on again");
      return Restart(why);
    }
    const size_t what = Pick(3);
    if (what < 2) {
      const char* button = what == 0 ? "RestartButton" : "NextModuleButton";
      Event(std::string("the trainer presses ") + (what == 0 ? "Restart module" : "Next module"));
      const std::vector<int> before = SimsMet();
      if (!runs_[0]->PressCompletion(button)) return why = std::string("no ") + button + " shown", false;
      if (what == 0) ++restarts_;
      if (MovedOn(button, before, why)) {
        if (!InSoak(runs_[0]->chosenSim())) return SwitchedOutOfTheSoak(why);
        Started();
        return Play(why);
      }
      if (!why.empty()) return false;
      if (what == 0) return why = "Restart module changed nothing:" + where_, false;
      if (runs_[0]->menu().IsSimAvailable(runs_[0]->menu().simIndex() + 1))
        return why = "Next module changed nothing though the list has a sim after this one:" + where_ +
                     " the trainer's ray rests on " + runs_[0]->PointedAt(),
               false;
      Event("there is no next module: everyone goes back to the menu");
    }
    std::vector<size_t> order(runs_.size());
    for (size_t d = 0; d < order.size(); ++d) order[d] = d;
    std::shuffle(order.begin(), order.end(), rng_);
    for (size_t d : order) {
      // A device the trainer's leaving takes back is on its way to the menu for a while.
      Run& r = *runs_[d];
      Wait([&] { return r.atMenu() || r.CompletionButton("MainMenuButton"); }, 30);
      if (r.atMenu()) continue;  // taken back, the trainer having left
      Event("device " + std::to_string(d) + " presses Main menu");
      if (!r.PressCompletion("MainMenuButton")) {
        // Taken back while it stood up to press, the trainer having left.
        if (Wait([&] { return r.atMenu(); }, 30)) continue;
        return why = "device " + std::to_string(d) + " shows no Main menu button", false;
      }
      if (!Wait([&] { return runs_[d]->atMenu(); }, 30))
        return why = "device " + std::to_string(d) + " did not get back to the menu; its ray rests on " + r.PointedAt(),
               false;
    }
    return Wait([&] { return std::all_of(runs_.begin(), runs_.end(), [](auto& r) { return r->atMenu(); }); }, 30) ||
           (why = "a device stayed in the sim after everyone left", false);
  }

  static int IndexOf(const std::string& sim) {
    const auto it = std::find(kSims.begin(), kSims.end(), sim);
    return static_cast<int>(it - kSims.begin());  // the example is at the list's end
  }
  static bool InSoak(const std::string& sim) { return IsOwn(sim) || Listed(kSoakSims, sim); }
  const std::string& AnySim() {
    const size_t i = Pick(kSoakSims.size() + kOwnSims.size());
    return i < kSoakSims.size() ? kSoakSims[i] : kOwnSims[i - kSoakSims.size()];
  }

  // How many sims each device has been in.
  std::vector<int> SimsMet() const {
    std::vector<int> met(runs_.size());
    for (size_t d = 0; d < runs_.size(); ++d) met[d] = runs_[d]->simsMet();
    return met;
  }
  // After `what` (a button that replaces the sim), pressed when each device had been in `before`
  // sims: the sim goes from every device and the new one arrives on each. The trainer's own device
  // may replace it within the press itself. False when nothing moved within 30 s (`why` empty),
  // or with the reason when the devices were left apart.
  bool MovedOn(const std::string& what, const std::vector<int>& before, std::string& why) {
    why.clear();
    auto anew = [&](size_t d) { return runs_[d]->inSim() && runs_[d]->simsMet() > before[d]; };
    auto moved = [&] {
      for (size_t d = 0; d < runs_.size(); ++d)
        if (!runs_[d]->inSim() || anew(d)) return true;
      return false;
    };
    if (!Wait(moved, 30)) {
      // Nothing moved: the reason is the caller's, with where each device stands.
      for (size_t d = 0; d < runs_.size(); ++d)
        where_ += fmt::format(" device {} {} after {} sims{};", d, runs_[d]->inSim() ? "in a sim" : "in none",
                              runs_[d]->simsMet(), runs_[d]->Sims());
      return false;
    }
    auto allAnew = [&] {
      for (size_t d = 0; d < runs_.size(); ++d)
        if (!anew(d)) return false;
      return true;
    };
    if (Wait(allAnew, 90)) return true;
    std::string where;
    for (size_t d = 0; d < runs_.size(); ++d)
      if (!anew(d))
        where += " " + std::to_string(d) + (runs_[d]->inSim() ? " (in the old sim)" : " (in none)") + runs_[d]->Sims();
    return why = what + " left the devices apart: not switched on device" + where, false;
  }

  // The next entry of the list is a sim outside the soak's lists: the crew takes the headsets
  // off.
  bool SwitchedOutOfTheSoak(std::string& why) {
    Event("the sim now, " + runs_[0]->chosenSim() + ", is not soaked: every device is switched off and on again");
    return Restart(why);
  }

  // In the middle of the sim the trainer picks a sim from the in-sim list: the same one restarts it.
  bool SwitchInSim(int index, std::string& why) {
    const bool same = index == runs_[0]->menu().simIndex();
    const std::string name = static_cast<size_t>(index) < kSims.size() ? kSims[static_cast<size_t>(index)] : kExample;
    Event(same ? "the trainer restarts the sim from the in-sim list"
               : "the trainer switches to " + name + " from the in-sim list");
    const std::vector<int> before = SimsMet();
    if (!runs_[0]->ChooseInSim(index, why)) return why = "device 0: " + why, false;
    same ? ++restarts_ : ++switches_;
    if (MovedOn(same ? "restarting from the in-sim list" : "switching from the in-sim list", before, why)) return true;
    if (why.empty()) why = "the in-sim list's entry " + std::to_string(index) + " changed nothing:" + where_;
    return false;
  }

  // Whether a press on the in-sim menu that did not take only waits: the menu went from before
  // device d meanwhile (a step moved it). Then the event is tried again later.
  bool Postponed(size_t d, std::string& why) {
    if (!runs_[d] || !runs_[d]->menuMovedAway()) return false;
    Event("the in-sim menu went from before device " + std::to_string(d) + " as it reached for it; later");
    why.clear();
    return true;
  }

  // Someone presses the in-sim menu's Exit: every device goes back to the menu.
  bool ExitInSim(size_t d, std::string& why) {
    Event("device " + std::to_string(d) + " presses Exit in the sim");
    if (!runs_[d]->PressExit(why)) return why = "device " + std::to_string(d) + ": " + why, false;
    ++exits_;
    if (Wait([&] { return std::all_of(runs_.begin(), runs_.end(), [](auto& r) { return r->atMenu(); }); }, 60))
      return true;
    why = "after device " + std::to_string(d) + " pressed Exit, in the sim still:";
    for (size_t k = 0; k < runs_.size(); ++k)
      if (!runs_[k]->atMenu()) why += " device " + std::to_string(k);
    return false;
  }

  // Every device is switched off and on again, the room server with them.
  bool Restart(std::string& why) {
    // Fresh worlds hold less until the sims they meet have filled what is kept: the heap is
    // measured again once that has happened, as after the start.
    warmAfter_ = rounds_ + kWarmUp;
    for (size_t d = runs_.size(); d-- > 0;) {
      failures_ += runs_[d]->scriptFailures();
      runs_[d].reset();
    }
    // With every device gone no link is left on any server: they go too (the last one's rooms
    // would otherwise keep the session just left for the rest of the soak).
    nets_.clear();
    nets_.push_back(std::make_unique<net::SimNetwork>(net::RoomLimits{}, o_.seed + servers_++));
    net_ = nets_.back().get();
    for (size_t d = 0; d < runs_.size(); ++d)
      if (!Bring(d, why)) return why = fmt::format("device {} switched on again: {}", d, why), false;
    return true;
  }

  // Flat: the heap at the menu over the last third of the rounds is, by its median, within 8 MB
  // and 5% of the first third's. A leak of a sim's worth of objects per start (some hundreds of
  // kilobytes to megabytes over four devices) passes that within a few dozen starts; what the
  // menu holds besides (log lines, caches filled as each sim is first met, the allocator's
  // scatter) stays inside it.
  bool MemoryFlat(std::string& why) {
    if (heap_.size() < 6) return true;
    const size_t third = heap_.size() / 3;
    auto median = [](std::vector<size_t> v) {
      std::sort(v.begin(), v.end());
      return static_cast<double>(v[v.size() / 2]);
    };
    const double first = median({heap_.begin(), heap_.begin() + static_cast<long>(third)});
    const double end = median({heap_.end() - static_cast<long>(third), heap_.end()});
    if (end <= first + 8e6 + first * 0.05) return true;
    why = "the heap grew from " + std::to_string(first / 1e6) + " MB to " + std::to_string(end / 1e6) + " MB over " +
          std::to_string(heap_.size()) + " rounds";
    return false;
  }

  Options o_;
  std::string base_;
  fs::path otp_;
  std::vector<std::pair<std::string, std::string>> people_;
  std::mt19937_64 rng_;
  net::LinkShape shape_{60, 6, 0.02};
  std::vector<std::unique_ptr<net::SimNetwork>> nets_;  // a dead server's links stay valid with it
  net::SimNetwork* net_ = nullptr;
  uint64_t servers_ = 1;  // started so far, each drawing its network's losses from a seed of its own
  std::vector<std::unique_ptr<Run>> runs_;
  Clock::time_point started_;
  int rounds_ = 0, starts_ = 0, events_ = 0, failures_ = 0;
  int restarts_ = 0, switches_ = 0, exits_ = 0;  // of the sim, from its end or its menu
  int warmAfter_ = kWarmUp;                      // the heap is measured from the round after this one
  std::vector<size_t> heap_;
  std::string where_;  // where the devices stood when a switch moved nothing
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string error;
  if (!Parse(argc, argv, o, error)) return Fail(error + "\n" + kUsage, 2);
  if (!fs::is_directory(ContentRoot())) return Fail("no content at " + ContentRoot().string() + ": set MW_CONTENT");
  if (auto missing = CheckFonts()) return Fail(*missing);

  if (o.list) {
    World w;
    World::Scope scope(w);
    Log::SetDefaultEcho(false);
    w.log().SetEcho(false);
    auto load = SceneLoader(ContentRoot()).Load(w, "menu");
    MainMenuManager* menu = load->ok() ? MainMenuManager::Instance() : nullptr;
    if (!menu) return Fail("the menu cannot be opened");
    std::printf("%-26s %s\n", kExample, "ready (a sim list of its own)");
    for (size_t i = 0; i < kSims.size(); ++i)
      std::printf("%-26s %s\n", kSims[i].c_str(),
                  menu->IsSimAvailable(static_cast<int32_t>(i)) ? "ready" : "not in this version");
    return 0;
  }
  const auto it = std::find(kSims.begin(), kSims.end(), o.sim);
  if (it == kSims.end() && o.sim != kExample)
    return Fail("no sim named '" + o.sim + "'; walkthrough --list names them", 2);
  const int index = o.sim == kExample ? 0 : static_cast<int>(it - kSims.begin());

  // A platform of the run's own: a trainer and trainees whose PINs only this run knows.
  const fs::path platformDir = fs::temp_directory_path() / ("walkthrough-platform-" + std::to_string(::getpid()));
  fs::remove_all(platformDir);
  std::mt19937_64 rng(std::random_device{}());
  struct Person {
    std::string user, pin;
  };
  std::vector<Person> people;
  local_platform::Data data = local_platform::LoadData(ContentRoot());
  data.accounts.clear();
  for (int d = 0; d < o.devices; ++d) {
    const bool trainer = o.devices > 1 && d == 0;
    Person p{trainer ? "walker-trainer" : "walker-" + std::to_string(d), std::to_string(1000 + rng() % 9000)};
    data.accounts.push_back({p.user, trainer ? "trainer" : "trainee", "w-" + std::to_string(d),
                             local_platform::HashSecret(p.pin + "-unused"), local_platform::HashSecret(p.pin)});
    people.push_back(p);
  }
  local_platform::Server server(std::move(data), platformDir);
  if (!server.Start(0)) return Fail("the local platform cannot listen on loopback");
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  if (o.soakSeconds > 0) {
    std::vector<std::pair<std::string, std::string>> crew;
    crew.reserve(people.size());
    for (const Person& p : people) crew.emplace_back(p.user, p.pin);
    const int soaked = Soak(o, base, platformDir, std::move(crew)).Go();
    server.Stop();
    fs::remove_all(platformDir);
    return soaked;
  }

  const auto started = Clock::now();
  int status = 0;
  {
    // The devices, the first the trainer; in a session they meet over a simulated network.
    net::SimNetwork network({}, o.seed);
    const net::LinkShape shape{o.latencyMs, o.latencyMs * 0.1, o.lossPercent / 100};
    std::vector<std::unique_ptr<Run>> runs;
    for (int d = 0; d < o.devices; ++d) {
      Options own = o;
      // Device 0 records all; the others trace beside it, in FILE.N, and take their stills from
      // their own eyes, in DIR/N.
      own.device = d;
      if (d > 0 && !own.trace.empty()) own.trace += "." + std::to_string(d);
      if (d > 0 && !own.shots.empty()) own.shots /= std::to_string(d);
      if (d > 0) own.stats = own.fps = false, own.surfaces = false, own.board = false;
      runs.push_back(std::make_unique<Run>(d == 0 ? o : own, base, platformDir, people[d].user, people[d].pin));
      if (!runs.back()->ok()) return Fail("the menu cannot be opened");
    }
    // Every device goes on while one acts; the network's clock is the first device's.
    std::vector<bool> joined(runs.size(), o.devices == 1);
    for (size_t d = 0; d < runs.size(); ++d) {
      runs[d]->linkFactory = [&network, shape, d] { return network.Connect(shape, d + 1); };
      runs[d]->alongside = [&runs, &network, d] {
        for (size_t k = 0; k < runs.size(); ++k)
          if (k != d) runs[k]->TickOnce();
        network.Run(runs[0]->world().timeUs());
      };
    }
    if (o.devices == 1) runs[0]->alongside = nullptr;
    std::string why;
    bool ok = true;
    // What the run cannot go on from (the platform silent, the menu without a screen it needs)
    // fails it with the reason.
    try {
      for (size_t d = 0; d < runs.size() && ok; ++d)
        ok = runs[d]->SignIn(why) || (why = fmt::format("device {}: {}", d, why), false);
      if (ok && o.devices == 1) ok = runs[0]->Choose(index, why) && runs[0]->WalkSim(why);
      if (ok && o.devices > 1) {
        ok = runs[0]->StartSession(index, why);
        for (size_t d = 1; d < runs.size() && ok; ++d) {
          // The last one is late, by --lag.
          if (d + 1 == runs.size() && o.lagMs > 0) runs[0]->Idle(o.lagMs / 1000);
          ok = runs[d]->JoinSession(runs[0]->roomCode(), why) || (why = fmt::format("device {}: {}", d, why), false);
        }
        Run* previous = nullptr;
        int turn = 0;
        // A crew that gets nowhere for five minutes has stopped, as a person alone does.
        std::vector<std::pair<int, int>> at;
        double since = runs[0]->world().time();
        for (int frame = 0; ok && frame < 60 * 900; ++frame) {
          bool all = true;
          std::vector<std::pair<int, int>> now;
          for (auto& r : runs) {
            r->Observe();
            all = all && r->done();
            now.push_back(r->where());
          }
          if (all) break;
          if (now != at) at = now, since = runs[0]->world().time();
          if (runs[0]->world().time() - since > 300) break;
          CrewActs(runs, IsOwn(o.sim) || ConfirmsAlone(o.sim), previous, turn);
        }
        for (size_t d = 0; d < runs.size() && ok; ++d)
          if (!runs[d]->Finished(why)) why = fmt::format("device {}: {}", d, why), ok = false;
        // The trainer's device does not look for work: what the trainee whose turn it was looked
        // for says more.
        for (size_t d = 1; d < runs.size() && !ok; ++d)
          if (std::string its; runs[d].get() == previous && !runs[d]->Finished(its))
            why += fmt::format("; device {}, whose turn it was: {}", d, its);
      }
    } catch (const std::exception& e) {
      why = e.what(), ok = false;
    }
    const bool reached = !ok && o.reach >= 0 && std::all_of(runs.begin(), runs.end(), [&](auto& r) {
      return !r->breached() && r->furthest() >= o.reach;
    });
    if (reached) {
      std::printf("%s: not finished yet, but every device began step %d as it should: %s\n", o.sim.c_str(), o.reach,
                  why.c_str());
    } else if (!ok) {
      std::fprintf(stderr, "walkthrough: %s: %s\n", o.sim.c_str(), why.c_str());
      status = 1;
    } else {
      std::printf("%s: every step ran once, in order, to the sim's end%s%s\n", o.sim.c_str(),
                  o.devices > 1 ? (" on " + std::to_string(o.devices) + " devices").c_str() : "",
                  o.reach >= 0 ? " (finished: its test needs --reach no more)" : "");
    }
    for (const std::string& pair : runs[0]->surfacePairs()) std::fprintf(stderr, "walkthrough: %s\n", pair.c_str());
    if (!runs[0]->surfacePairs().empty()) status = 1;
    for (const std::string& b : runs[0]->boardFindings()) std::fprintf(stderr, "walkthrough: %s\n", b.c_str());
    if (!runs[0]->boardFindings().empty()) status = 1;
    for (auto& r : runs)
      if (r->scriptFailures() > 0) {
        std::fprintf(stderr, "walkthrough: %d script failures\n", r->scriptFailures());
        status = 1;
      }
    runs[0]->Flush();
    if (o.stats) runs[0]->PrintStats(std::chrono::duration<double>(Clock::now() - started).count());
  }
  server.Stop();
  fs::remove_all(platformDir);
  return status;
}
