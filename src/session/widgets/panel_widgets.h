#pragma once
// Widgets of the menus and the sims' panels: a scroll view worked by touch buttons, an in-VR
// keyboard, the mirrored pointer button, the instruction panels and the error panel's close.
#include <string>

#include "engine/content/scene_event.h"
#include "engine/content/types.h"
#include "engine/net/mirrored_event.h"
#include "engine/net/remote_call.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"
#include "engine/toolkit/ray_pointer.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_view.h"
#include "session/widgets/vr_button.h"

namespace mw {

class SharedObjectView;

// Four touch buttons move a scroll view: to the top, to the bottom, and one entry up or down.
class VRScrollView : public Component {
  MW_TYPE(VRScrollView, Component)
 public:
  Ref<Node> Content;
  MW_FIELD(Content)
  float scrollSensitivity = 1;
  MW_FIELD(scrollSensitivity)
  Ref<VRButton> minScrollButton, maxScrollButton, scrollUpButton, scrollDownButton;
  MW_FIELD(minScrollButton)
  MW_FIELD(maxScrollButton)
  MW_FIELD(scrollUpButton)
  MW_FIELD(scrollDownButton)

  // Vertical position: 1 shows the top, 0 the bottom.
  float position() const;
  void OnMinScrollButton();
  MW_ACTION(OnMinScrollButton)
  void OnMaxScrollButton();
  MW_ACTION(OnMaxScrollButton)
  void OnScrollUpButton();
  MW_ACTION(OnScrollUpButton)
  void OnScrollDownButton();
  MW_ACTION(OnScrollDownButton)

 protected:
  void OnStart() override;

 private:
  void SetPosition(float p);
  float Step() const;
  Ref<UiScrollView> scrollRect;
};

// Keys for the text field last selected: they append at its end; backspace removes the last
// character; caps lock swaps the two key sets.
class Keyboard : public Component {
  MW_TYPE(Keyboard, Component)
 public:
  Ref<Node> capitalLetters, smallLetters;
  MW_FIELD(capitalLetters)
  MW_FIELD(smallLetters)

  void OnButtonClick(std::string key);
  MW_ACTION(OnButtonClick)
  void OnBackspace();
  MW_ACTION(OnBackspace)
  void OnCapsLock();
  MW_ACTION(OnCapsLock)

  bool capsLock() const { return isCapsLock; }
  UiInputField* field() const { return current_ip.tryGet(); }

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  Ref<UiInputField> current_ip;
  bool isCapsLock = false;
};

// Shows `keyboard` while a text field has the focus and hides it otherwise: the menu's
// in-VR keyboard comes up when a field is pointed at and goes when it is submitted.
class ShowWhileTyping : public Component {
  MW_TYPE(ShowWhileTyping, Component)
 public:
  Ref<Node> keyboard;
  MW_FIELD(keyboard)

 protected:
  void OnUpdate() override;
};

// A pointer button whose press reaches every device of the session, also those joining later.
// It sits on the object of the SharedObjectView that carries its calls. A press that finds no
// listener where it is made is not remembered anywhere (a start button pressed while the
// trainer's own step still waits to listen); one that did is kept, on a device that is not yet
// listening, for the listener of that step.
class CustomButton : public UiButton {
  MW_TYPE(CustomButton, UiButton)
 public:
  MirroredEvent<> OnButtonDown;
  MW_FIELD(OnButtonDown)

  void PointerDown(const UiPointerEvent& e) override;
  // With the presser's step mark.
  void RPC_OnPointerDown(const RemoteArgs& a);
  MW_REMOTE(RPC_OnPointerDown)

 protected:
  void OnCreate() override;

 private:
  Ref<SharedObjectView> sharedObjectView;
};

// An instruction panel: a header and an instruction's title and text.
class UIPanel : public Component {
  MW_TYPE(UIPanel, Component)
 public:
  Ref<UiText> headerText, instructionTitleText, instructionContentText;
  MW_FIELD(headerText)
  MW_FIELD(instructionTitleText)
  MW_FIELD(instructionContentText)
  Ref<VRButton> nextButton, menuButton;
  MW_FIELD(nextButton)
  MW_FIELD(menuButton)

  virtual void Init() {}
  void UpdateHeader(std::string text);
  MW_ACTION(UpdateHeader)
  void UpdateInstruction(const std::string& title, const std::string& content);
  void UpdateInstruction(std::string content);
  MW_ACTION(UpdateInstruction)
};

class UIPanelWithIcon : public UIPanel {
  MW_TYPE(UIPanelWithIcon, UIPanel)
 public:
  Ref<UiImage> instructionIcon;
  MW_FIELD(instructionIcon)

  void UpdateInstructionicon(Ref<Texture> picture);
  MW_ACTION(UpdateInstructionicon)
};

// The close button of an error panel: hides its own object.
class CloseErrorPanel : public Component {
  MW_TYPE(CloseErrorPanel, Component)
 public:
  void Run();
  MW_ACTION(Run)
};

// ---- developer aids: small components for trying things out in a scene ----

class ButtonTest : public Component {
  MW_TYPE(ButtonTest, Component)
 public:
  Ref<VRButton> button;
  MW_FIELD(button)
  Color color{1, 0.8f, 0, 1};
  MW_FIELD(color)
  void OnButtonClick();
  MW_ACTION(OnButtonClick)
};

class SampleDebugger : public Component {
  MW_TYPE(SampleDebugger, Component)
 public:
  void Displaythis(std::string text);
  MW_ACTION(Displaythis)
  void DebugGO(Ref<Node> obj);
  MW_ACTION(DebugGO)
};

class ScriptToTestStuff : public Component {
  MW_TYPE(ScriptToTestStuff, Component)
 public:
  void Onentered(Ref<Node> obj);
  MW_ACTION(Onentered)
};

class Test : public Component {
  MW_TYPE(Test, Component)
 public:
  void CheckValid(PointerHitData hit);
  MW_ACTION(CheckValid)
};

class Testing : public Component {
  MW_TYPE(Testing, Component)
 public:
  void Testing1();
  MW_ACTION(Testing1)
  void Testing2();
  MW_ACTION(Testing2)
};

class SceneReloader : public Component {
  MW_TYPE(SceneReloader, Component)
 public:
  void ReloadScene() {}
  MW_ACTION(ReloadScene)
  void LoadScene() {}
  MW_ACTION(LoadScene)
};

}  // namespace mw
