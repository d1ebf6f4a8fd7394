#pragma once
// The headset through an OpenXR runtime: its session's lifecycle, the tracking space, controller
// actions with bindings for the common controllers, and the stereo frame loop.
//
// A frame: PollEvents() and WaitFrame() before the world's tick, whose input phase samples
// poses predicted for the frame's display time, then EndFrame() draws both eyes into the
// runtime's swapchains through the view sink and hands them back.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/log.h"
#include "engine/xr/input.h"
#include "engine/xr/view.h"
#include "engine/xr/window.h"

namespace mw {

enum class SessionState { NotStarted, Idle, Ready, Synchronized, Visible, Focused, Stopping, LossPending, Exiting };

class OpenXrInput : public InputSource {
 public:
  // Eyes above the floor when the runtime has no stage space: its local space starts at the
  // eyes, and is lowered by this much so that the floor sits at zero.
  static constexpr float kStandingHeight = 1.7f;

  // Finds a runtime with a headset and an OpenGL binding that this engine speaks; null, with
  // one line saying why not in `whyNot`, otherwise. Starts no session yet.
  static std::unique_ptr<OpenXrInput> Create(Log& log, std::string* whyNot);
  ~OpenXrInput() override;

  // The GL context the runtime's binding wants the window to have.
  GlApi graphicsApi() const;
  std::string_view bindingName() const;
  const std::string& runtimeName() const;
  const std::string& systemName() const;

  // Makes the session on the window's context, which must be current: the tracking space,
  // the actions and both eyes' swapchains. The window shows the left eye.
  bool Start(Window& window, std::string* error);

  // Follows the runtime's events: begins and ends the session as it asks.
  void PollEvents();
  // Waits for the runtime's next frame; false while the session is not running.
  bool WaitFrame();
  // Draws the waited frame's views through `sink` and hands them to the runtime.
  void EndFrame(const Mat4& trackingToWorld, const ViewSink& sink);
  // Asks the runtime to end the session; exitRequested() follows once it has.
  void RequestExit();

  SessionState state() const;
  bool running() const;
  bool focused() const;
  // The session is over: the program should end.
  bool exitRequested() const;
  // The runtime lost the session or the instance (it stopped, or the headset went away):
  // nothing more can be done with it. The reason, as one phrase, while lost.
  bool lost() const;
  const std::string& lostReason() const;
  // Whether the tracking space is the runtime's stage; otherwise its local space, lowered.
  bool stageSpace() const;
  std::string interactionProfile(Hand h) const;
  // The views of the last frame drawn, in the world.
  const std::array<EyeView, 2>& lastViews() const;
  uint64_t framesSubmitted() const;

  std::string_view name() const override { return "headset"; }
  void Sample(const InputContext& ctx, InputSample& out) override;

  struct Impl;

 private:
  explicit OpenXrInput(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace mw
