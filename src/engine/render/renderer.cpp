/*
 * Keeps a renderer's material slots. The shared getters leave them as they stand, while materialAt
 * writes the instance it makes back into the slot, so later calls return that one until the slot
 * is set again.
 */
#include "engine/render/renderer.h"

#include "engine/scene/node.h"

namespace mw {

MaterialSlot Renderer::SlotFor(Material* m) {
  MaterialSlot s;
  s.material = Ref<Material>(m);
  // An instance lives as long as some renderer holds it.
  if (m && m->isInstance()) s.held = m->weak_from_this().lock();
  return s;
}

Material* Renderer::materialAt(int slot) {
  if (slot < 0 || slot >= materialCount()) return nullptr;
  MaterialSlot& s = slots_[slot];
  Material* m = s.material.tryGet();
  if (!m || s.own) return m;
  // InstanceOf runs before the old `held` is let go, so `m` is still alive during the call; after
  // it, use only the new pointer.
  s.held = Material::InstanceOf(*m);
  s.material = Ref<Material>(s.held.get());
  s.own = true;
  return s.held.get();
}

std::vector<Material*> Renderer::materials() {
  std::vector<Material*> out;
  out.reserve(slots_.size());
  for (int i = 0; i < materialCount(); ++i) out.push_back(materialAt(i));
  return out;
}

Material* Renderer::sharedMaterial() const { return slots_.empty() ? nullptr : slots_[0].material.tryGet(); }

std::vector<Material*> Renderer::sharedMaterials() const {
  std::vector<Material*> out;
  out.reserve(slots_.size());
  for (auto& s : slots_) out.push_back(s.material.tryGet());
  return out;
}

void Renderer::SetMaterial(Material* m, int slot) {
  if (slot < 0) return;
  // Setting slot 3 of a one-slot list leaves slots 1 and 2 empty.
  if (slot >= materialCount()) slots_.resize(slot + 1);
  slots_[slot] = SlotFor(m);
}

void Renderer::SetMaterials(const std::vector<Material*>& list) {
  slots_.clear();
  for (Material* m : list) slots_.push_back(SlotFor(m));
}

// Only sets the flag: switching the group off does not clear it.
void StaticGroup::MarkAll() {
  for (Renderer* r : node().GetComponentsInChildren<Renderer>(true)) r->staticGeometry = true;
}

}  // namespace mw

MW_REGISTER(mw::Renderer)
MW_REGISTER(mw::StaticGroup)
