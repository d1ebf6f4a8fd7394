#pragma once
// What a walkthrough run records of one device: the trace lines, the pictures and the figures.
//
// The trace has lines of `SECONDS DEVICE KIND NAME`: `step` with the step's class, written as the
// step begins; `voice` or `effect` with the field of the sound bank (or of the step's script)
// that names the clip; `act` with what the trainee did (a deed, in lower case, or as a skill
// returns, the skill's name, capitalised); `log` with the world's log lines;
// `internal` with the step index and internal step the sim stands in (-1 before a step's first
// internal step, and for a step without any), written before any row of the frame it changes in.
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "engine/net/mirrored_event.h"
#include "engine/render/gpu/gpu.h"
#include "engine/scene/world.h"

namespace mw {

class UiDrawer;

namespace walkthrough {

struct RecordWhat {
  std::filesystem::path trace, shots;
  bool stats = false;
  int device = 0;
  bool fps = false;  // with the figures, the frame time of the busiest view at 1280 by 720
};

// The view with the most triangles of a run, and what drawing it whole took.
struct BusiestView {
  double at = -1;  // simulated seconds
  FrameStats stats;
  double frameMs = 0;  // median of the timed frames, each drawn and read back
  double cpuMs = 0;    // processor time of the process over all its threads, a frame on average
};

class Recorder {
 public:
  Recorder(World& w, RecordWhat what);
  ~Recorder();

  // The world's new log lines go to the trace.
  void Flush();
  // What the trainee did, among the log lines.
  void Note(const std::string& what) { Line("act", what); }
  // A step the sim entered, by its class.
  void Step(const std::string& type) { Line("step", type); }
  // Where the sim stands, once a frame and before every row: an `internal` row when it moved.
  void Mark();
  // What the eyes see now, saved as the next picture, named for `what`; returned is its file
  // (empty when no pictures are kept).
  std::string Shot(const std::string& what);
  // What the eyes see now, saved over a picture taken earlier (its file, as Shot returned it).
  void Retake(const std::string& file);
  // From where the eyes are, turned to look at `at` (head upright), as a person turns to read it.
  void ShotToward(const std::string& what, const Vec3& at);
  // Once a simulated second: what one eye costs to draw.
  void Sample();
  const FrameStats* peak() const;
  const BusiestView& busiest() const { return busiest_; }
  // Real seconds spent drawing (the samples and pictures), left out of the run's speed.
  double drawingSeconds() const { return drawing_; }

 private:
  void Draw();
  void Draw(const Vec3& eye, const Quat& turn) { Draw(eye, turn, *image_); }
  void Draw(const Vec3& eye, const Quat& turn, OffscreenImage& into);
  std::string Save(const std::string& what);
  void Line(const char* kind, const std::string& name);
  void ReadClipFields();

  World& w_;
  RecordWhat o_;
  Lifetime lifetime_;
  std::map<std::string, std::string> clipFields_;
  std::ofstream trace_;
  size_t logged_ = 0;
  int shots_ = 0;
  StepMark mark_;
  double nextSample_ = 0;
  double drawing_ = 0;
  BusiestView busiest_;
  std::unique_ptr<GpuDevice> gpu_;
  std::unique_ptr<SceneRenderer> renderer_;
  std::unique_ptr<UiDrawer> panels_;
  std::unique_ptr<OffscreenImage> image_, small_;
};

}  // namespace walkthrough
}  // namespace mw
