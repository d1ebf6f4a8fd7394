#pragma once
// A one-line text entry. Typed text arrives from the input system through the world's
// UiSystem (Type, Backspace, Submit), which passes it to the field that has focus; a pointer's
// click on the field gives it focus. The field shows itself through a label (`label`, by
// default the UiText on its own object): the text, its mask for secrets, or the placeholder.
#include <string>

#include "engine/content/scene_event.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"

namespace mw {

enum class UiEntryKind { Standard, Integer, Decimal, Alphanumeric, Pin, Password };

class UiInputField : public UiControl {
  MW_TYPE(UiInputField, UiControl)
 public:
  std::string text;
  MW_FIELD(text)
  std::string placeholder;
  MW_FIELD(placeholder)
  Color placeholderColor{0.55f, 0.58f, 0.62f, 1};
  MW_FIELD(placeholderColor)
  UiEntryKind accepts = UiEntryKind::Standard;
  MW_FIELD(accepts)
  bool masked = false;  // Pin and Password are masked in any case
  MW_FIELD(masked)
  std::string maskCharacter = "\u2022";
  MW_FIELD(maskCharacter)
  int maxCharacters = 0;  // 0: none; counted in characters, not bytes
  MW_FIELD(maxCharacters)
  Ref<UiText> label;
  MW_FIELD(label)
  SceneEvent<std::string> onValueChanged;
  MW_FIELD(onValueChanged)
  SceneEvent<std::string> onSubmit;
  MW_FIELD(onSubmit)

  void OnCreate() override;
  void OnDisable() override;

  void SetText(const std::string& t);  // filtered and cut like typed text
  MW_ACTION(SetText)
  void Focus();
  MW_ACTION(Focus)
  bool focused() const;

  // Keyboard input, as the focused field receives it.
  void Type(const std::string& typed);
  void Backspace();
  void Submit();

  // What the label shows now.
  std::string display() const;
  bool isMasked() const;
  // The caret is drawn after the shown text while the field has focus.
  bool showsCaret() const { return focused(); }

  void Click(const UiPointerEvent&) override { Focus(); }

 private:
  bool Accepts(char32_t c, const std::string& sofar) const;
  void Show();
  UiText* Label() const;
  Color textColor_{};
  bool colorKnown_ = false;
};

}  // namespace mw
