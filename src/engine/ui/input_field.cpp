/*
 * Filters text into an input field one UTF-8 character at a time and shows the result through a
 * label. Scene text, typed text and SetText go through the same Accepts check, which judges each
 * character against the text kept so far. Edits then call Show to refresh the label, and raise
 * onValueChanged when the text differs. Focus itself is held by the world's UiSystem.
 */
#include "engine/ui/input_field.h"

#include "engine/scene/node.h"
#include "engine/ui/ui_system.h"

namespace mw {

MW_ENUM_NAMES(UiEntryKind, {"Standard", 0}, {"Integer", 1}, {"Decimal", 2}, {"Alphanumeric", 3}, {"Pin", 4},
              {"Password", 5})

UiText* UiInputField::Label() const {
  if (UiText* t = label.tryGet()) return t;
  return node().GetComponent<UiText>();
}

void UiInputField::OnCreate() {
  std::string start;
  // Moved out so that text grows from empty and limits apply as in typing: with maxCharacters 3,
  // "12345" becomes "123". No event is raised here.
  start.swap(text);
  for (size_t i = 0; i < start.size();) {
    const size_t at = i;
    const char32_t c = DecodeUtf8(start, i);
    if (Accepts(c, text)) text.append(start, at, i - at);
  }
  Show();
}

void UiInputField::OnDisable() {
  if (auto* ui = world().Find<UiSystem>()) ui->ClearFocus(this);
  UiControl::OnDisable();
}

bool UiInputField::isMasked() const {
  return masked || accepts == UiEntryKind::Pin || accepts == UiEntryKind::Password;
}

bool UiInputField::Accepts(char32_t c, const std::string& sofar) const {
  if (c < 0x20 || c == 0x7F) return false;
  // Checked before the character is added, so a field already at its limit takes no more.
  if (maxCharacters > 0 && CountCodePoints(sofar) >= static_cast<size_t>(maxCharacters)) return false;
  const bool digit = c >= '0' && c <= '9';
  switch (accepts) {
    case UiEntryKind::Standard:
    case UiEntryKind::Password:
      return true;
    case UiEntryKind::Pin:
      return digit;
    case UiEntryKind::Integer:
      return digit || (c == '-' && sofar.empty());
    case UiEntryKind::Decimal:
      // Rejected characters are skipped, not fatal: "1.2.3" ends up as "1.23".
      return digit || (c == '-' && sofar.empty()) || (c == '.' && sofar.find('.') == std::string::npos);
    case UiEntryKind::Alphanumeric:
      return digit || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }
  return false;
}

void UiInputField::Type(const std::string& typed) {
  const std::string before = text;
  for (size_t i = 0; i < typed.size();) {
    const size_t at = i;
    const char32_t c = DecodeUtf8(typed, i);
    // A line break submits and drops whatever follows: "12\n34" adds 12 and submits.
    if (c == '\n' || c == '\r') {
      if (text != before) onValueChanged.Raise(text);
      Show();
      return Submit();
    }
    if (Accepts(c, text)) text.append(typed, at, i - at);
  }
  if (text == before) return;
  Show();
  onValueChanged.Raise(text);
}

void UiInputField::Backspace() {
  if (text.empty()) return;
  // Continuation bytes have the form 10xxxxxx, so the cut moves back to the character's first
  // byte: for 61 C3 A9 it goes from 2 to 1 and leaves 61.
  size_t cut = text.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.erase(cut);
  Show();
  onValueChanged.Raise(text);
}

void UiInputField::Submit() {
  // Focus is given up before onSubmit is raised, so a handler can focus another field, or this one
  // again, and have it last.
  if (auto* ui = world().Find<UiSystem>()) ui->ClearFocus(this);
  Show();
  onSubmit.Raise(text);
}

void UiInputField::SetText(const std::string& given) {
  // A copy: `given` may be this field's own text, which is cleared below.
  const std::string t = given;  // NOLINT(performance-unnecessary-copy-initialization)
  const std::string before = text;
  text.clear();
  for (size_t i = 0; i < t.size();) {
    const size_t at = i;
    const char32_t c = DecodeUtf8(t, i);
    if (Accepts(c, text)) text.append(t, at, i - at);
  }
  Show();
  // Raised only on a real change, so a handler that sets the same text again does not loop.
  if (text != before) onValueChanged.Raise(text);
}

void UiInputField::Focus() {
  if (!usable) return;
  world().Get<UiSystem>().Focus(this);
  Show();
}

bool UiInputField::focused() const {
  auto* ui = world().Find<UiSystem>();
  return ui && ui->focused() == this;
}

std::string UiInputField::display() const {
  if (text.empty()) return placeholder;
  if (!isMasked()) return text;
  std::string out;
  // One mask per code point, not per byte, and the mask itself may be several bytes long. The
  // placeholder is returned unmasked above.
  for (size_t n = CountCodePoints(text); n > 0; --n) out += maskCharacter;
  return out;
}

void UiInputField::Show() {
  Changed();
  UiText* t = Label();
  if (!t) return;
  // The label's own colour is read once, before the first SetColor below. Read later, it could be
  // the placeholder's colour, and typed text would keep that.
  if (!colorKnown_) {
    textColor_ = t->color;
    colorKnown_ = true;
  }
  t->richText = false;  // typed angle brackets are text
  t->SetText(display());
  t->SetColor(text.empty() ? placeholderColor : textColor_);
}

}  // namespace mw

MW_REGISTER(mw::UiInputField)
