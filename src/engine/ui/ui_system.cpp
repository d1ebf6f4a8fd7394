/*
 * Builds the shared fonts and glyph atlas on first use, keeps the list of showing canvases, and
 * passes text, Backspace and Submit to the focused field, dropping them when there is none.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"

namespace mw {

const FontSet& UiSystem::fonts() {
  // If loading throws, fonts_ stays null and the next call tries again.
  if (!fonts_) fonts_ = std::make_unique<FontSet>(FontSet::DefaultFolder());
  return *fonts_;
}

GlyphAtlas& UiSystem::atlas() {
  if (!atlas_) atlas_ = std::make_unique<GlyphAtlas>(fonts());
  return *atlas_;
}

void UiSystem::Register(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}
void UiSystem::Unregister(Canvas* c) { std::erase(canvases_, c); }

UiInputField* UiSystem::focused() const {
  UiInputField* f = focus_.tryGet();
  return f && f->isActiveAndEnabled() ? f : nullptr;
}

void UiSystem::Focus(UiInputField* field) {
  UiInputField* before = focus_.tryGet();
  // Focus moves before the old field redraws, so that a redraw asking focused() no longer finds
  // that field.
  focus_ = Ref<UiInputField>(field);
  if (before && before != field) before->SetText(before->text);  // redraws it without its caret
}

void UiSystem::ClearFocus(const UiInputField* field) {
  if (field && focus_.tryGet() != field) return;
  focus_.reset();
}

void UiSystem::Type(const std::string& text) {
  if (UiInputField* f = focused()) f->Type(text);
}
void UiSystem::Backspace() {
  if (UiInputField* f = focused()) f->Backspace();
}
void UiSystem::Submit() {
  if (UiInputField* f = focused()) f->Submit();
}

}  // namespace mw
