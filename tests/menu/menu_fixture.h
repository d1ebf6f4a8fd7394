#pragma once
// A device at the shipped menu, with a scripted trainee in front of it, against a local platform
// of its own (the session fixture's accounts: ana the trainer, ben a trainee).
#include <gtest/gtest.h>

#include "../session/session_fixture.h"
#include "engine/content/asset_library.h"
#include "engine/content/scene_loader.h"
#include "engine/scene/node.h"
#include "engine/toolkit/hand_pointers.h"
#include "engine/ui/graphics.h"
#include "session/main_menu_manager.h"
#include "session/platform.h"
#include "walkthrough/trainee.h"

namespace mw::test {

struct MenuDevice {
  std::filesystem::path folder;
  World w;
  World::Scope scope{w};
  ScriptedInput* script = nullptr;
  std::unique_ptr<walkthrough::Trainee> trainee;
  MainMenuManager* menu = nullptr;
  Platform* platform = nullptr;

  // `base`: the platform's address; `loginType` and `requiresPIN` as the settings give them.
  MenuDevice(const std::filesystem::path& dataFolder, const std::string& base, e_LoginType loginType, bool requiresPIN)
      : folder(dataFolder) {
    Log::SetDefaultEcho(false);
    w.log().SetEcho(false);
    LetterDeviceId(folder);
    w.Get<DeviceData>().Open(folder);
    script = w.Get<XrInput>().SetSource(std::make_unique<ScriptedInput>());
    w.Get<HandPointers>();
    trainee = std::make_unique<walkthrough::Trainee>(w, *script);
    trainee->realDelayMs = 1;
    // The shipped settings point at this test's platform before the menu is made: the menu asks
    // the platform at once, and a local platform of the machine's own may be listening where the
    // shipped settings point.
    const SceneLoader loader(MW_SOURCE_DIR "/content");
    for (auto& e : loader.LoadAssets(w)) ADD_FAILURE() << e;
    if (auto* settings = w.Get<AssetLibrary>().Find<PlatformSettings>("PlatformSettings"))
      settings->baseUrl = base;
    else
      ADD_FAILURE() << "the content has no PlatformSettings";
    auto load = loader.Load(w, "menu");
    for (auto& e : load->errors()) ADD_FAILURE() << e;
    menu = MainMenuManager::Instance();
    platform = Platform::Instance();
    // The settings of this device; the menu opened the login screen of the shipped settings, so
    // it opens the one of these.
    platform->loginType = loginType;
    platform->requiresPIN = requiresPIN;
    EXPECT_EQ(platform->GetQorvApi()->baseUrl, base);
    if (menu->screen() == e_ScreenNames::loginPanel || menu->screen() == e_ScreenNames::loginDevicePanel)
      menu->OpenScreen(loginType == e_LoginType::Device ? e_ScreenNames::loginDevicePanel : e_ScreenNames::loginPanel);
  }
  ~MenuDevice() { EXPECT_EQ(w.log().scriptFailures(), 0); }

  Node& At(std::string_view path) { return walkthrough::Require(w, path); }
  // Points at a field, selects it, clears what it holds and types into it.
  void Fill(std::string_view field, const std::string& text) {
    ASSERT_TRUE(trainee->Fill(At(field), text)) << field << " is not shown";
  }
  bool Press(std::string_view button) { return trainee->Press(At(button)); }
  bool OnScreen(e_ScreenNames s) {
    return trainee->Until([&] { return menu->screen() == s; }, 15);
  }
  std::string Error() {
    Node& panel = At("MainMenu/ErrorPanel");
    return panel.activeSelf() ? At("MainMenu/ErrorPanel/Message").GetComponent<UiText>()->text : std::string();
  }
  // The whole log, for secrets.
  std::string LogText() {
    std::string all;
    for (const auto& l : w.log().lines()) all += l.text + "\n";
    return all;
  }
};

}  // namespace mw::test
