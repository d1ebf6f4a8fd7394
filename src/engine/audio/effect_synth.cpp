#include "engine/audio/effect_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace mw {

namespace {

constexpr double kTau = 2 * std::numbers::pi;

double Smooth(double x) {  // 0 → 0, 1 → 1, flat at both ends
  x = std::clamp(x, 0.0, 1.0);
  return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

// A gate that opens over `edge` seconds at `from` and closes over `edge` seconds at `to`.
double Gate(double t, double from, double to, double edge) {
  return Smooth((t - from) / edge) * Smooth((to - t) / edge);
}

// Writes the kind's raw signal into `out`; the caller windows, centres and scales it.
class Voice {
 public:
  Voice(std::vector<float>& out, int rate, double pitch) : out_(out), rate_(rate), pitch_(pitch) {}
  double seconds() const { return static_cast<double>(out_.size()) / rate_; }

  // A sine whose frequency (before pitch) and level follow functions of time.
  template <class F, class A>
  void Sine(F freq, A level) {
    double phase = 0;
    for (size_t i = 0; i < out_.size(); ++i) {
      const double t = static_cast<double>(i) / rate_;
      const double f = freq(t) * pitch_;
      if (f < 0.45 * rate_) out_[i] += static_cast<float>(level(t) * std::sin(phase));
      phase = std::fmod(phase + kTau * f / rate_, kTau);
    }
  }
  // A decaying partial starting at `at`, with a short attack of its own.
  void Ring(double freq, double amp, double at, double decay, double attack = 0.004) {
    Sine([=](double) { return freq; },
         [=](double t) { return t < at ? 0.0 : amp * Smooth((t - at) / attack) * std::exp(-(t - at) / decay); });
  }
  // Noise through a band-pass whose centre (before pitch) follows a function of time.
  template <class F, class A>
  void Noise(F centre, A level) {
    uint32_t seed = 0x2545F491u;  // fixed, so that equal descriptions give equal samples
    double low = 0, band = 0;
    for (size_t i = 0; i < out_.size(); ++i) {
      const double t = static_cast<double>(i) / rate_;
      seed = seed * 1664525u + 1013904223u;
      const double white = static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) * 2 - 1;
      // Chamberlin state-variable filter: stable while f stays well below a sixth of the rate.
      const double f = 2 * std::sin(std::numbers::pi * std::min(centre(t) * pitch_, rate_ / 6.0) / rate_);
      const double q = 0.5;
      low += f * band;
      const double high = white - low - q * band;
      band += f * high;
      out_[i] += static_cast<float>(level(t) * band);
    }
  }

 private:
  std::vector<float>& out_;
  int rate_;
  double pitch_;
};

void Render(EffectKind kind, Voice& v) {
  const double T = v.seconds();
  switch (kind) {
    case EffectKind::None:
      break;
    case EffectKind::Pop:  // a quick downward drop, like a bubble
      v.Sine([=](double t) { return 250 + 650 * std::exp(-t / (0.25 * T)); },
             [=](double t) { return std::exp(-t / (0.3 * T)); });
      break;
    case EffectKind::Placement:  // a soft, low knock with a faint tick on top
      v.Ring(220, 1.0, 0, 0.25 * T);
      v.Ring(660, 0.3, 0, 0.12 * T);
      v.Ring(2100, 0.08, 0, 0.02 * T, 0.002);
      break;
    case EffectKind::Chime:  // two bell notes a sixth apart, rising
      for (auto [freq, at] : {std::pair{880.0, 0.0}, std::pair{1318.5, 0.15 * T}}) {
        v.Ring(freq, 1.0, at, 0.45 * T);
        v.Ring(freq * 2.76, 0.25, at, 0.18 * T);
        v.Ring(freq * 5.4, 0.06, at, 0.08 * T);
      }
      break;
    case EffectKind::Blink:  // a short high blip that glides up
      v.Sine([=](double t) { return 1600 + 300 * t / T; },
             [=](double t) { return std::sin(std::numbers::pi * t / T); });
      break;
    case EffectKind::Buzzer:  // two low, rounded buzzes: odd harmonics, softly rolled off
      for (int k = 1; k <= 9; k += 2)
        v.Sine([=](double) { return 140.0 * k; },
               [=](double t) {
                 const double gates = Gate(t, 0, 0.42 * T, 0.03 * T) + Gate(t, 0.58 * T, T, 0.03 * T);
                 return gates * (0.85 + 0.15 * std::sin(kTau * 7 * t)) / (k * k * 0.5 + 0.5);
               });
      break;
    case EffectKind::Teleport:  // a rising sweep with a shimmer above it and a breath of noise
      for (auto [ratio, amp] : {std::pair{1.0, 1.0}, std::pair{1.5, 0.35}, std::pair{2.0, 0.15}})
        v.Sine([r = ratio, T](double t) { return r * 300 * std::pow(5.0, t / T); },
               [a = amp, T](double t) { return a * std::pow(std::sin(std::numbers::pi * t / T), 1.5); });
      v.Noise([=](double t) { return 800 + 2400 * t / T; },
              [=](double t) { return 0.6 * std::pow(std::sin(std::numbers::pi * t / T), 2); });
      break;
    case EffectKind::Click:  // a tiny tap
      v.Ring(2500, 1.0, 0, 0.2 * T, 0.001);
      v.Ring(4100, 0.3, 0, 0.1 * T, 0.001);
      break;
    case EffectKind::Whoosh:  // air moving past: noise whose band rises and falls
      v.Noise([=](double t) { return 500 + 1500 * std::sin(std::numbers::pi * t / T); },
              [=](double t) { return std::pow(std::sin(std::numbers::pi * t / T), 2); });
      break;
  }
}

}  // namespace

double EffectDefaultSeconds(EffectKind kind) {
  switch (kind) {
    case EffectKind::None:
      return 0;
    case EffectKind::Pop:
      return 0.12;
    case EffectKind::Placement:
      return 0.3;
    case EffectKind::Chime:
      return 0.9;
    case EffectKind::Blink:
      return 0.1;
    case EffectKind::Buzzer:
      return 0.5;
    case EffectKind::Teleport:
      return 0.6;
    case EffectKind::Click:
      return 0.03;
    case EffectKind::Whoosh:
      return 0.45;
  }
  return 0;
}

double SoundEffect::seconds() const { return length > 0 ? length : EffectDefaultSeconds(kind); }

std::vector<float> SynthesizeEffect(const SoundEffect& e, int sampleRate) {
  if (e.kind == EffectKind::None || sampleRate <= 0) return {};
  const auto n = static_cast<size_t>(std::llround(e.seconds() * sampleRate));
  std::vector<float> out(n, 0.0f);
  if (n < 3) return out;
  Voice voice(out, sampleRate, std::max(e.pitch, 0.01f));
  Render(e.kind, voice);

  // An outer window that fades the first and last few milliseconds, so both ends are zero.
  const double edge = std::min(0.004 * sampleRate, (n - 1) / 2.0);
  std::vector<double> window(n);
  double windowSum = 0, sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const double fromEnd = static_cast<double>(std::min(i, n - 1 - i));
    window[i] = Smooth(fromEnd / edge);
    out[i] = static_cast<float>(out[i] * window[i]);
    windowSum += window[i];
    sum += out[i];
  }
  // Taking the mean off in the window's shape keeps the ends at zero.
  double peak = 0, power = 0;
  for (size_t i = 0; i < n; ++i) {
    out[i] = static_cast<float>(out[i] - sum / windowSum * window[i]);
    peak = std::max(peak, static_cast<double>(std::abs(out[i])));
    power += static_cast<double>(out[i]) * out[i];
  }
  const double rms = std::sqrt(power / static_cast<double>(n));
  if (peak > 0) {
    const double gain = std::min(std::max(e.volume, 0.0f) * kLineLoudness / rms, kClipPeak / peak);
    for (auto& s : out) s = static_cast<float>(s * gain);
  }
  return out;
}

}  // namespace mw
