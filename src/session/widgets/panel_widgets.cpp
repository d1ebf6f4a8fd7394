/*
 * Holds the behaviour of the panel widgets, mostly short handlers that answer an event by changing
 * a UI element. VRScrollView turns each button press into a clamped scroll position. Keyboard
 * polls the UI focus on every update and edits the field it last saw there. CustomButton raises
 * its event locally, then sends the resulting mark so that peers can raise theirs. References left
 * unset are generally skipped, but a VRScrollView without a scroll view fails at start.
 */
#include "session/widgets/panel_widgets.h"

#include <algorithm>

#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"
#include "multiplayer/shared_object_view.h"

namespace mw {

// ---- VRScrollView ----

void VRScrollView::OnStart() {
  scrollRect = node().GetComponentInChildren<UiScrollView>(true);
  if (!scrollRect) throw ScriptFailure("'" + node().name() + "' has a VRScrollView but no scroll view below it");
  if (minScrollButton) minScrollButton->ButtonPressed.Add(this, &VRScrollView::OnMinScrollButton);
  if (maxScrollButton) maxScrollButton->ButtonPressed.Add(this, &VRScrollView::OnMaxScrollButton);
  if (scrollUpButton) scrollUpButton->ButtonPressed.Add(this, &VRScrollView::OnScrollUpButton);
  if (scrollDownButton) scrollDownButton->ButtonPressed.Add(this, &VRScrollView::OnScrollDownButton);
}

// The scroll fraction grows downwards while this position grows upwards: a fraction of 0.25 reads
// as 0.75. Without a scroll view it reports the top.
float VRScrollView::position() const { return scrollRect ? 1.0f - scrollRect->scrollFraction().y : 1.0f; }

void VRScrollView::SetPosition(float p) {
  if (!scrollRect) return;
  const Vec2 f = scrollRect->scrollFraction();
  // The horizontal fraction is passed back unchanged. Clamping lets a step run past an end: from
  // 0.9 a step of 0.2 asks for 1.1, is held at 1 and gives fraction 0, the top.
  scrollRect->SetScrollFraction({f.x, 1.0f - std::clamp(p, 0.0f, 1.0f)});
}

// One entry of the content: the sensitivity shared out over the content's children.
float VRScrollView::Step() const {
  const Node* content = scrollRect && scrollRect->content ? &scrollRect->content->node() : nullptr;
  const int n = content ? content->childCount() : 0;
  // A sensitivity of 1 over five children moves 0.2 per press. Empty content returns the whole
  // sensitivity, which avoids dividing by zero.
  return n > 0 ? scrollSensitivity / static_cast<float>(n) : scrollSensitivity;
}

void VRScrollView::OnMinScrollButton() { SetPosition(1); }
void VRScrollView::OnMaxScrollButton() { SetPosition(0); }
void VRScrollView::OnScrollUpButton() { SetPosition(position() + Step()); }
void VRScrollView::OnScrollDownButton() { SetPosition(position() - Step()); }

// ---- Keyboard ----

// The keys shown are those of the caps state: small letters until Caps is pressed.
void Keyboard::OnCreate() {
  if (capitalLetters) capitalLetters->SetActive(isCapsLock);
  if (smallLetters) smallLetters->SetActive(!isCapsLock);
}

void Keyboard::OnUpdate() {
  // The keys' own presses take no focus, so the field typed into stays the one last selected.
  if (UiInputField* f = world().Get<UiSystem>().focused()) current_ip = f;
}

void ShowWhileTyping::OnUpdate() {
  Node* k = keyboard.tryGet();
  const bool typing = world().Get<UiSystem>().focused() != nullptr;
  // Comparing first limits SetActive to real changes instead of calling it on every update.
  if (k && k->activeSelf() != typing) k->SetActive(typing);
}

void Keyboard::OnButtonClick(std::string key) {
  // Until some field has had the focus there is nothing to type into, and keys do nothing.
  if (!current_ip) return;
  current_ip->SetText(current_ip->text + key);
}

void Keyboard::OnBackspace() {
  // The empty check also protects the unsigned size() - 1 below from wrapping round.
  if (!current_ip || current_ip->text.empty()) return;
  std::string t = current_ip->text;
  // Starts at the last byte and steps back over UTF-8 continuation bytes. For "é", stored as C3
  // A9, cut moves from A9 to C3 and both bytes go; for a plain "a" it stays put.
  size_t cut = t.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;  // a whole character
  t.erase(cut);
  current_ip->SetText(t);
}

void Keyboard::OnCapsLock() {
  isCapsLock = !isCapsLock;
  if (capitalLetters) capitalLetters->SetActive(isCapsLock);
  if (smallLetters) smallLetters->SetActive(!isCapsLock);
}

// ---- CustomButton ----

void CustomButton::OnCreate() {
  UiButton::OnCreate();
  // Looked up on this node only; if there is none, presses stay on this device.
  sharedObjectView = node().GetComponent<SharedObjectView>();
  OnButtonDown.SetOwner(this);
}

void CustomButton::PointerDown(const UiPointerEvent& e) {
  UiButton::PointerDown(e);
  OnButtonDown.SetOwner(this);
  // A press that finds no listener here is not remembered, here or elsewhere.
  const PeerMark mark = OnButtonDown.RaiseOwn();
  // The mark is the first and only argument, and RPC_OnPointerDown reads it from position 0; the
  // two must change together.
  net::Values args;
  mark.AppendTo(args);
  if (sharedObjectView) sharedObjectView->Send("RPC_OnPointerDown", RemoteTarget::Others, true, std::move(args));
}

// A hidden button hears the press too (a trainee's start button is never shown).
void CustomButton::RPC_OnPointerDown(const RemoteArgs& a) {
  OnButtonDown.SetOwner(this);
  // Raises the event without sending anything, so a mirrored press is not echoed back to its
  // sender.
  OnButtonDown.RaiseFromPeer(PeerMark::From(a.values, 0));
}

// ---- instruction panels ----

void UIPanel::UpdateHeader(std::string text) {
  if (headerText) headerText->SetText(text);
}

void UIPanel::UpdateInstruction(const std::string& title, const std::string& content) {
  if (instructionTitleText) instructionTitleText->SetText(title);
  if (instructionContentText) instructionContentText->SetText(content);
}

// Passes an empty title, so a title left by an earlier instruction is cleared rather than kept.
void UIPanel::UpdateInstruction(std::string content) { UpdateInstruction(std::string(), content); }

void UIPanelWithIcon::UpdateInstructionicon(Ref<Texture> picture) {
  if (instructionIcon) instructionIcon->SetTexture(picture.tryGet());
}

void CloseErrorPanel::Run() { node().SetActive(false); }

// ---- developer aids ----

void ButtonTest::OnButtonClick() {
  // VRButton reads this colour at the moment of a press, and only with ChangeColorOnPress on, so
  // the change shows from the next press.
  if (button) button->pressedImageColor = color;
  world().log().Info("Button Clicked");
}

void SampleDebugger::Displaythis(std::string text) { world().log().Info("Action : " + text); }

void SampleDebugger::DebugGO(Ref<Node> obj) { world().log().Info("Action : " + (obj ? obj->name() : std::string())); }

void ScriptToTestStuff::Onentered(Ref<Node> obj) {
  world().log().Info("Entered the snap zone" + (obj ? obj->name() : std::string()));
}

void Test::CheckValid(PointerHitData hit) {
  // The target is read only after hit() confirms one; a miss logs nothing.
  if (hit.hit()) world().log().Info(hit.target->name());
}

void Testing::Testing1() { world().log().Info("Did not work"); }
void Testing::Testing2() { world().log().Info("It worked"); }

}  // namespace mw

MW_REGISTER(mw::VRScrollView)
MW_REGISTER(mw::Keyboard)
MW_REGISTER(mw::ShowWhileTyping)
MW_REGISTER(mw::CustomButton)
MW_REGISTER(mw::UIPanel)
MW_REGISTER(mw::UIPanelWithIcon)
MW_REGISTER(mw::CloseErrorPanel)
MW_REGISTER(mw::ButtonTest)
MW_REGISTER(mw::SampleDebugger)
MW_REGISTER(mw::ScriptToTestStuff)
MW_REGISTER(mw::Test)
MW_REGISTER(mw::Testing)
MW_REGISTER(mw::SceneReloader)
