#pragma once
// The in-sim list of sims with the exit to the menu: one entry per sim of the menu's list, three
// to a row. It takes one switch or one exit in its lifetime; the next scene brings a new list.
#include <cstdint>

#include "engine/content/template_name.h"
#include "engine/content/types.h"
#include "engine/scene/component.h"

namespace mw {

class MainMenuManager;
class SharedObjectView;

class InGameSimList : public Component {
  MW_TYPE(InGameSimList, Component)
 public:
  Ref<Node> target;  // holds the rows
  MW_FIELD(target)
  TemplateName horizontalGroup;  // a row
  MW_FIELD(horizontalGroup)
  // An entry: a child "Title" for the sim's name and a LevelLoaderRedirect.
  TemplateName moduleButton;
  MW_FIELD(moduleButton)

  // Replaces the sim by the list's entry `index`; an index outside the list or an entry that
  // cannot be started does nothing and leaves the list usable.
  void OnRequestSimSwitch(int32_t index);
  MW_ACTION(OnRequestSimSwitch)
  void OnExitToMainMenu();
  MW_ACTION(OnExitToMainMenu)
  void OnExitToMainMenuRPC();
  MW_REMOTE(OnExitToMainMenuRPC)

  bool requested() const { return exitRequested; }

 protected:
  void OnStart() override;

 private:
  void AddEntry(Node& row, int32_t index);
  MainMenuManager* menuManager = nullptr;
  bool exitRequested = false;
};

}  // namespace mw
