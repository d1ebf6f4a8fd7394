#pragma once
// Plays single clips by name on its object: a panel door's "Open" and "Close", a worker's
// walk. One clip at a time; a clip that does not loop ends by itself and holds its last pose.
//
//   ClipPlayer:
//     clips: [WorkerWalk, {name: Open, clip: IsolatorDoorOpen}]   # an asset, or a name for one
//     defaultClip: Open                                            # else the first
//     playOnEnable: false
#include <string>
#include <vector>

#include "engine/animation/clip_binding.h"
#include "engine/animation/clip_driver.h"
#include "engine/scene/event.h"

namespace mw {

struct NamedClip {
  std::string name;  // what Play takes; the clip's own name when content gives none
  Ref<AnimationClip> clip;
};

template <>
struct FieldCodec<NamedClip> {
  static std::string Name() { return "clip, or {name, clip}"; }
  static void Read(const YAML::Node& v, ReadContext& c, NamedClip& out);
};

class ClipPlayer : public ClipDriver {
  MW_TYPE(ClipPlayer, ClipDriver)
 public:
  std::vector<NamedClip> clips;
  MW_FIELD(clips)
  std::string defaultClip;
  MW_FIELD(defaultClip)
  bool playOnEnable = false;
  MW_FIELD(playOnEnable)
  float speed = 1;  // below 0 a clip plays from its end back to its start
  MW_FIELD(speed)

  // A clip event was passed (once per pass of a looping clip).
  Event<std::string> EventReached;

  // Plays the named clip from its start; an unknown name is logged and changes nothing.
  void Play(const std::string& name);
  MW_ACTION(Play)
  void PlayDefault();
  MW_ACTION(PlayDefault)
  // Ends the clip where it is; the objects keep that pose.
  void Stop();
  MW_ACTION(Stop)

  bool isPlaying() const;
  bool isPlaying(std::string_view name) const;
  // The clip last played ("" before any).
  const std::string& currentClip() const;
  // Seconds into the current clip.
  double time() const;
  AnimationClip* Find(std::string_view name) const;
  // Seconds, for "play it and wait its length"; 0, logged, when there is no such clip.
  double ClipLength(std::string_view name) const;

  void OnEnable() override;
  void Advance() override;

 private:
  int IndexOf(std::string_view name) const;
  const AnimationClip* Current() const;
  int64_t Projected() const;
  int current_ = -1;
  bool playing_ = false;
  bool dirty_ = false;
  ClipCursor cursor_;
  int64_t sinceUs_ = 0;
  double sampled_ = -1;
  bool bound_ = false;
  ClipBinding binding_;
};

}  // namespace mw
