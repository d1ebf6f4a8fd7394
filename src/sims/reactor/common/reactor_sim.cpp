/*
 * Takes the local rig for a module sim, switches colliders through a node tree, and lays the
 * reactor scene out for the current module. The layout manager collects the ladder poses when
 * created, registers itself as the world's instance and listens to the menu's index. Each layout
 * pass hides all modules and surfaces first, then places the ladder and shows what the index calls
 * for.
 */
#include "sims/reactor/common/reactor_sim.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "interaction/player_rig.h"
#include "interaction/surface_cleaner.h"
#include "session/main_menu_manager.h"
#include "session/platform.h"

namespace mw {

// The given object is switched even when it is inactive, but an inactive child is skipped with
// everything below it, so those colliders keep their state.
void SetColliders(Node* object, bool on) {
  if (!object) return;
  for (Collider* c : object->GetComponents<Collider>()) c->SetEnabled(on);
  for (Node* child : object->children())
    if (child->activeSelf()) SetColliders(child, on);
}

void ReactorModuleSim::CheckColliderON(Node* object) { SetColliders(object, true); }
void ReactorModuleSim::CheckColliderOFF(Node* object) { SetColliders(object, false); }

// With no local rig yet, both references end up empty, and a later call can fill them.
void ReactorModuleSim::TakeRig() {
  PlayerRig* r = LocalPlayerRig(world());
  playerRig = Ref<PlayerRig>(r);
  teleporter = Ref<RigTeleporter>(r ? r->GetTeleporter() : nullptr);
}

void ReactorModuleSim::OnStart() {
  // Taken before the base starts, so that whatever the base's start sets going can already use the
  // rig.
  TakeRig();
  SimScript::OnStart();
}

void ReactorModuleSim::OnDestroy() {
  // The cleaner's dirt list outlives the sim: it must not keep this sim's materials.
  Node* top = node().root();
  auto& mats = SurfaceCleaner::dirtMat();
  std::vector<const Material*> own;
  for (Renderer* r : top->GetComponentsInChildren<Renderer>(true))
    for (int i = 0; i < r->materialCount(); ++i) own.push_back(r->materialAt(i));
  // Entries whose material is gone are dropped as well. The others are matched by pointer against
  // every material slot under the scene root.
  std::erase_if(
      mats, [&](const Ref<Material>& m) { return !m || std::find(own.begin(), own.end(), m.tryGet()) != own.end(); });
  SimScript::OnDestroy();
}

// ---- the per-module layout ----

void ModuleEnvironmentManager::OnCreate() {
  // Entry 0 is the first child itself, then come its active descendants, each parent before its
  // children. If it holds A (with a child A1) and B, the list is first, A, A1, B, so reordering
  // these nodes changes which pose a module gets.
  LadderTransforms.clear();
  if (!node().children().empty()) {
    Node* first = node().children().front();
    LadderTransforms.emplace_back(first);
    std::vector<Node*> stack;
    auto visit = [&](auto&& self, Node* n) -> void {
      for (Node* c : n->children())
        if (c->activeSelf()) {
          LadderTransforms.emplace_back(c);
          self(self, c);
        }
    };
    visit(visit, first);
  }
  instance() = Ref<ModuleEnvironmentManager>(this);
  if (MainMenuManager* menu = MainMenuManager::Instance())
    menu->indexChanged.Add(this, &ModuleEnvironmentManager::SetModuleIndex);
}

void ModuleEnvironmentManager::OnDestroy() {
  if (MainMenuManager* menu = MainMenuManager::Instance())
    menu->indexChanged.Remove(this, &ModuleEnvironmentManager::SetModuleIndex);
  // Cleared only while it still points here, so a manager that has since taken the place stays
  // registered.
  if (instance().tryGet() == this) instance() = {};
}

// The value passed in is only logged; the layout reads the index from the platform.
void ModuleEnvironmentManager::SetModuleIndex(int32_t val) {
  world().log().Info(fmt::format("ModuleIndex :- {}", val));
  SetEnvironmentPolice();
}

void ModuleEnvironmentManager::SetEnvironmentPolice() {
  Platform* p = Platform::Instance();
  if (!p) return;
  const int index = p->GetCurrentModuleIndex();
  world().log().Info(fmt::format("SetEnv for {}", index));
  if (Modules.size() < 14 || !automaticModuleEnabler) return;
  world().log().Info("Everything seems valid");
  world().log().Info(fmt::format("This is Module: {}", index));
  HideAllModules();
  HideAllCollider();
  // Entry 0 is the parent of the poses, so index 0 uses entry 1. This and the hiding run before
  // the range check: an index outside 0 to 13 leaves every module and surface hidden.
  SetLadderPositionBasedOnModule(index + 1);
  if (index < 0 || index > 13) return;
  // Index 0 shows no earlier module. From 4 to 11 a window of three slides along: 4 shows 1, 2 and
  // 3, and 11 shows 8, 9 and 10. The highest entry used is 12, which the size check above covers.
  std::vector<int> shown;
  if (index == 1)
    shown = {0};
  else if (index == 2)
    shown = {0, 1};
  else if (index == 3)
    shown = {0, 1, 2};
  else if (index >= 4 && index <= 11)
    shown = {index - 3, index - 2, index - 1};
  else if (index == 12)
    shown = {11};
  else if (index == 13)
    shown = {11, 12};
  for (int m : shown)
    if (Node* n = Modules[static_cast<size_t>(m)].tryGet()) n->SetActive(true);
  if (static_cast<size_t>(index) < SurfaceColliders.size())
    if (Node* g = SurfaceColliders[static_cast<size_t>(index)].tryGet()) g->SetActive(true);
}

// Copies local position and scale but not rotation. An index without an entry leaves the ladder
// where it is and logs a warning.
void ModuleEnvironmentManager::SetLadderPositionBasedOnModule(int module) {
  Node* ladder = LadderObject.tryGet();
  if (module >= 0 && static_cast<size_t>(module) < LadderTransforms.size() && ladder) {
    if (Node* pose = LadderTransforms[static_cast<size_t>(module)].tryGet()) {
      ladder->SetLocalPosition(pose->localPosition());
      ladder->SetLocalScale(pose->localScale());
    }
  } else {
    world().log().Warning(fmt::format("The ladder transform is not set for Module {}", module));
  }
  if (ladder) {
    const Vec3 p = ladder->localPosition(), s = ladder->localScale();
    world().log().Info(fmt::format("({:.2f}, {:.2f}, {:.2f})", p.x, p.y, p.z));
    world().log().Info(fmt::format("({:.2f}, {:.2f}, {:.2f})", s.x, s.y, s.z));
  }
}

// Leaves one child of the module's group active. An index that matches no child, such as -1, hides
// them all; the group's own active state is not touched.
void ModuleEnvironmentManager::SetSurfaceCollider(int moduleIndex, int colliderIndex) {
  if (moduleIndex < 0 || static_cast<size_t>(moduleIndex) >= SurfaceColliders.size()) return;
  Node* group = SurfaceColliders[static_cast<size_t>(moduleIndex)].tryGet();
  if (!group) return;
  int i = 0;
  for (Node* c : group->children()) c->SetActive(i++ == colliderIndex);
}

void ModuleEnvironmentManager::HideAllModules() {
  for (auto& m : Modules)
    if (Node* n = m.tryGet()) n->SetActive(false);
}

void ModuleEnvironmentManager::HideAllCollider() {
  for (auto& m : SurfaceColliders)
    if (Node* n = m.tryGet()) n->SetActive(false);
}

}  // namespace mw

MW_REGISTER(mw::VandryReactor_Sounds)
MW_REGISTER(mw::ReactorModuleSim)
MW_REGISTER(mw::ModuleEnvironmentManager)
