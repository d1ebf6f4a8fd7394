#pragma once
// A mesh renderer's state: the materials its object is drawn with, whether it is drawn, and
// its shadows. The drawing side reads this; scripts change it.
#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/scene/component.h"

namespace mw {

// One material slot. A slot holding an instance keeps it alive; `own` marks the instance
// this renderer made for itself.
struct MaterialSlot {
  Ref<Material> material;
  std::shared_ptr<Material> held;
  bool own = false;
};

class Renderer : public Component {
  MW_TYPE(Renderer, Component)
  bool castShadows = true;
  MW_FIELD(castShadows)
  bool receiveShadows = true;
  MW_FIELD(receiveShadows)
  // Never moves: drawn merged with the other static objects of its material.
  bool staticGeometry = false;
  MW_FIELD_AS(staticGeometry, "static")

  int materialCount() const { return static_cast<int>(slots_.size()); }
  // The first material as this renderer's own instance, made on first access from the material
  // in the slot (other renderers keep the shared one); null when the renderer has no material.
  Material* material() { return materialAt(0); }
  Material* materialAt(int slot);
  // Every slot as this renderer's own instance.
  std::vector<Material*> materials();
  // The materials as they stand, without making instances; null for an empty slot.
  Material* sharedMaterial() const;
  std::vector<Material*> sharedMaterials() const;

  // Puts `m` (shared or instance) in a slot, growing the list to reach it.
  void SetMaterial(Material* m, int slot = 0);
  // Replaces the whole list.
  void SetMaterials(const std::vector<Material*>& list);

 private:
  static MaterialSlot SlotFor(Material* m);
  std::vector<MaterialSlot> slots_;
  MW_FIELD_AS(slots_, "materials")
};

// Marks every renderer below its object as static (see Renderer::staticGeometry) when it is made
// and whenever it is switched on: for a whole room or installed assembly built from props that
// do not say so themselves.
class StaticGroup : public Component {
  MW_TYPE(StaticGroup, Component)
 protected:
  void OnCreate() override { MarkAll(); }
  void OnEnable() override { MarkAll(); }

 private:
  void MarkAll();
};

// A slot reads from content as a reference to a library material.
template <>
struct FieldCodec<MaterialSlot> {
  static std::string Name() { return FieldCodec<Ref<Material>>::Name(); }
  static void Read(const YAML::Node& v, ReadContext& c, MaterialSlot& out) {
    out = {};
    FieldCodec<Ref<Material>>::Read(v, c, out.material);
  }
};

}  // namespace mw
