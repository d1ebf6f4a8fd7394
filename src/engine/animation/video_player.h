#pragma once
// A video for a panel. No footage is stored: a video is a clip played on a small stage of kit
// props that a camera films into a texture, which the panel's material shows as its _MainTex.
// It runs on the world's clock, so it plays the same with or without a screen to watch it.
//
//   - type: VideoPlayer
//     clip: BeltJamVideo          # curves on objects below `stage`; clip events are passed on
//     stage: BeltJamStage         # the filmed objects
//     camera: BeltJamStage/Eye    # draws into `texture`
//     screen: Panel/Screen        # a Renderer; its own material instance shows the picture
//     texture: BeltJamPicture     # a CameraTexture asset; without one, width × height is made
//     loop: true                  # else it stops at its end and raises `finished`
//     playOnEnable: true
//     loopPoint: [{target: Step, call: OnVideoLooped}]
//
// Keep the stage out of every other camera's sight: far below the floor, beyond their far
// clip, with a far clip on the video's camera that ends before the scene (or on a layer only
// that camera sees; layers are per object, so every object of the stage needs it).
//
// The player switches its camera on while there is something new to draw and off once the
// picture stands still or the screen is hidden, so a paused or unseen video costs no drawing;
// give the camera `enabled: false` in content, so that a video whose panel starts hidden draws
// nothing either.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/clip_binding.h"
#include "engine/animation/clip_driver.h"
#include "engine/content/scene_event.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"

namespace mw {

class VideoPlayer : public ClipDriver {
  MW_TYPE(VideoPlayer, ClipDriver)
 public:
  Ref<AnimationClip> clip;
  MW_REQUIRED_FIELD(clip)
  Ref<Node> stage;
  MW_REQUIRED_FIELD(stage)
  Ref<Camera> camera;
  MW_REQUIRED_FIELD(camera)
  Ref<Renderer> screen;
  MW_FIELD(screen)
  Ref<CameraTexture> texture;
  MW_FIELD(texture)
  int width = 512;  // of the texture made when none is given
  MW_FIELD(width)
  int height = 288;
  MW_FIELD(height)
  bool loop = true;
  MW_FIELD(loop)
  bool playOnEnable = true;
  MW_FIELD(playOnEnable)
  float speed = 1;  // 0 holds the picture; below 0 counts as 0
  MW_FIELD(speed)

  // Each time the video passes its end and starts over: once per pass, however the frames fall.
  SceneEvent<> loopPoint;
  MW_FIELD(loopPoint)
  // A video that does not loop reached its end.
  SceneEvent<> finished;
  MW_FIELD(finished)
  // A clip event was passed (once per pass).
  Event<std::string> EventReached;

  // From the start, or on from where it was paused.
  void Play();
  MW_ACTION(Play)
  // Holds the picture where it is; Play goes on from there.
  void Pause();
  MW_ACTION(Pause)
  // Back to the first picture, not playing.
  void Stop();
  MW_ACTION(Stop)

  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Seconds into the current pass, and the length of one.
  double time() const;
  double length() const;
  // Loop points passed since the video last started.
  int64_t passes() const { return passes_; }
  // What the camera draws into: `texture`, or the one made for it (null until first enabled).
  CameraTexture* picture() const;

  void OnEnable() override;
  void OnDisable() override;
  void Advance() override;

 private:
  void Connect();
  int64_t Projected() const;
  double Speed() const { return speed > 0 ? speed : 0; }
  // The camera draws while the picture is changing and the screen can be seen.
  void UpdateCamera();

  std::unique_ptr<CameraTexture> own_;
  Ref<Renderer> shownOn_;  // the screen whose material shows the picture
  const CameraTexture* shownPicture_ = nullptr;
  bool playing_ = false, paused_ = false;
  bool fresh_ = true;  // at the start and not yet played: its first events are still to come
  bool dirty_ = true;  // the stage must show the present time
  ClipCursor cursor_;
  int64_t sinceUs_ = 0;
  int64_t passes_ = 0;
  double sampled_ = -1;
  uint64_t changedAt_ = 0;  // the picture's frame count when the stage last changed
  bool bound_ = false;
  ClipBinding binding_;
};

}  // namespace mw
