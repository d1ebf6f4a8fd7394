#pragma once
// A world's panels: the fonts and glyph atlas they share, the canvases that are showing, and
// the input field that has keyboard focus.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/ui/fonts.h"
#include "engine/ui/glyph_atlas.h"

namespace mw {

class Canvas;
class UiInputField;

class UiSystem : public WorldSystem {
 public:
  explicit UiSystem(World& w) : world_(w) {}
  World& world() const { return world_; }

  // Opened on first use; throws FontError when a face is missing.
  const FontSet& fonts();
  GlyphAtlas& atlas();

  // Canvases that are enabled on active objects, in the order they woke.
  const std::vector<Canvas*>& canvases() const { return canvases_; }
  void Register(Canvas* c);
  void Unregister(Canvas* c);

  // Keyboard focus: the field that typed text goes to.
  UiInputField* focused() const;
  void Focus(UiInputField* field);
  void ClearFocus(const UiInputField* field = nullptr);  // only when it is that field, if given
  void Type(const std::string& text);
  void Backspace();
  void Submit();

 private:
  World& world_;
  std::unique_ptr<FontSet> fonts_;
  std::unique_ptr<GlyphAtlas> atlas_;
  std::vector<Canvas*> canvases_;
  Ref<UiInputField> focus_;
};

}  // namespace mw
