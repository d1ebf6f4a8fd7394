// walkthrough-pauses: checks that in a session every device hears the sim's own pauses as a
// trainee alone does.
//
//   walkthrough-pauses CAREFUL.tsv HASTY.tsv SESSION.tsv --delay MS
//
// CAREFUL and HASTY are the traces of one sim walked alone by a careful and a hasty trainee,
// SESSION the trace of its first device in a session (the others' beside it, in SESSION.1 ...).
// A pause between two sounds is the sim's own when both lone trainees heard those two sounds one
// after the other, with nothing done by the trainee between, and every time after the same pause:
// nothing but the sim decides it. A pair heard after different pauses in different places (the
// chime that confirms a selection and the chime that ends its stage, a second apart, and two
// chimes of a stage's own, two seconds apart) is told apart by the sound heard before it. In the
// session, where a device hears the same two sounds with
// nothing done by its own trainee between, the pause may be longer (a peer acts, the link is
// slow) but not shorter than alone by more than the link's delay: a shorter one means something
// came early, such as a peer's stale event completing a stage whose sounds were still to come.
//
// A device that runs behind its peers is allowed more: the time it runs behind them in the
// internal steps the pause spans (when it entered one against when the first device did, by the
// traces' `internal` rows), or at the pause's first sound (when it heard it against when the
// first device heard the same sound there, as a peer's event that came late over a lossy link).
// Its peers finish the same run that much earlier, and their end of it may rightly end its own;
// a device on time has no such allowance, so an end that comes early to it is still found.
//
// A sound the sim repeats at its own period (a reminder every fifteen seconds while a stage
// waits) is timed from its last time, not from whatever came before it: the pause from a grab's
// pop to the next reminder says when the trainee grabbed, though both lone trainees may have
// grabbed at the same moment of the reminder's round. Such a pair is not the sim's own; the
// reminder's pause from its last time is, where nothing else came between.
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Where a sim stands: a step's index and its internal step (-1 before the first, or for a step
// without any), as an `internal` row gives them.
using Mark = std::pair<int, int>;
// A sound where it was heard: the place, the clip and how many times before it was heard there.
using Heard = std::tuple<Mark, std::string, int>;

// Two sounds one after the other, and what lay between.
struct Pause {
  std::string before;    // the sound heard before `from`, if any
  std::string from, to;  // the clips, by the field that names them
  double at = 0;         // when the second began
  double seconds = 0;
  std::string step;         // the step the second came in
  std::vector<Mark> marks;  // where the sim stood from the first sound to the second
  Heard first;              // the first sound
  Mark where() const { return marks.empty() ? Mark{-2, -2} : marks.back(); }  // where the second came
};

// What a device heard and when it stood where.
struct Trace {
  std::vector<Pause> pauses;                                          // with nothing done by its trainee between
  std::map<Mark, double> entered;                                     // when it first stood in each place
  std::map<Heard, double> heard;                                      // when it heard each sound
  std::map<std::pair<Mark, std::string>, std::vector<double>> times;  // when each sound came where
};

constexpr double kSame = 0.05;  // about three frames

// The sounds a trace heard repeat at a period in one place: three times or more there, two
// rounds in a row the same length.
std::set<std::pair<Mark, std::string>> Periodic(const Trace& t) {
  std::set<std::pair<Mark, std::string>> out;
  for (const auto& [at, when] : t.times)
    for (size_t i = 2; i < when.size(); ++i)
      if (std::abs((when[i] - when[i - 1]) - (when[i - 1] - when[i - 2])) <= kSame) out.insert(at);
  return out;
}

// Whether a pause ends in a repeating sound that another sound came before.
bool EndsInRound(const Pause& p, const std::set<std::pair<Mark, std::string>>& periodic) {
  return p.from != p.to && periodic.count({p.where(), p.to});
}

// A device's trace. Lines are `SECONDS DEVICE KIND NAME`; the sounds are `voice` and `effect`,
// the trainee's deeds `act` (with, as each skill returns, its name), where the sim stands
// `internal STEP INTERNAL`.
bool ReadTrace(const fs::path& file, Trace& out) {
  std::ifstream in(file);
  if (!in) return false;
  std::string line, step, before, last;
  double lastAt = 0;
  bool acted = true;        // nothing before the first sound to pair it with
  std::vector<Mark> since;  // where the sim stood since the last sound
  Heard lastHeard;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    double t = 0;
    int device = 0;
    std::string kind, name;
    if (!(row >> t >> device >> kind)) continue;
    std::getline(row >> std::ws, name);
    if (kind == "step") {
      step = name;
    } else if (kind == "internal") {
      Mark m;
      if (!(std::istringstream(name) >> m.first >> m.second)) continue;
      out.entered.emplace(m, t);
      since.push_back(m);
    } else if (kind == "act") {
      // A skill's own name (capitalised) is written as it returns, after the deeds it noted: it
      // says what was done, and is no deed itself.
      if (!std::isupper(static_cast<unsigned char>(name.empty() ? ' ' : name[0]))) acted = true;
    } else if (kind == "voice" || kind == "effect") {
      if (!acted) out.pauses.push_back({before, last, name, t, t - lastAt, step, since, lastHeard});
      before = last, last = name, lastAt = t, acted = false;
      const Mark at = since.empty() ? Mark{-2, -2} : since.back();
      std::vector<double>& there = out.times[{at, name}];
      lastHeard = {at, name, static_cast<int>(there.size())};
      out.heard.emplace(lastHeard, t);
      there.push_back(t);
      if (!since.empty()) since.erase(since.begin(), since.end() - 1);
    }
  }
  return true;
}

// A pair of sounds, with the sound before them, or (`before` empty) wherever it is heard in the
// internal step its first sound comes in: one pair can come after another pause in another
// internal step (an effect and a chime 2.5 s apart while panels come down, 1 s apart at the end
// of a blend), and a lone trainee who acted between them in one place has heard only the other.
struct Key {
  std::string before, from, to;
  Mark where{-3, -3};
  auto operator<=>(const Key&) const = default;
};
Key Pair(const Pause& p) { return {"", p.from, p.to, std::get<0>(p.first)}; }
Key InPlace(const Pause& p) { return {p.before.empty() ? "-" : p.before, p.from, p.to}; }

// The pauses the sim alone decides: heard by both lone trainees, the same every time, of a pair
// wherever it is heard and of a pair after the sound before it.
std::map<Key, double> SimsOwn(const std::vector<Pause>& careful, const std::vector<Pause>& hasty,
                              const std::set<std::pair<Mark, std::string>>& periodic) {
  std::map<Key, std::vector<double>> heard[2];
  for (int i = 0; i < 2; ++i)
    for (const Pause& p : i == 0 ? careful : hasty) {
      if (EndsInRound(p, periodic)) continue;
      heard[i][Pair(p)].push_back(p.seconds);
      heard[i][InPlace(p)].push_back(p.seconds);
    }
  std::map<Key, double> own;
  for (const auto& [key, a] : heard[0]) {
    auto b = heard[1].find(key);
    if (b == heard[1].end()) continue;
    std::vector<double> all = a;
    all.insert(all.end(), b->second.begin(), b->second.end());
    const auto [lo, hi] = std::minmax_element(all.begin(), all.end());
    if (*hi - *lo <= kSame) own[key] = *lo;
  }
  return own;
}

int Usage() {
  std::fprintf(stderr, "usage: walkthrough-pauses CAREFUL.tsv HASTY.tsv SESSION.tsv --delay MS\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 || std::string(argv[4]) != "--delay") return Usage();
  char* end = nullptr;
  const double delay = std::strtod(argv[5], &end) / 1000;
  if (!end || *end || delay < 0) return Usage();

  Trace careful, hasty;
  for (auto [file, into] : {std::pair{argv[1], &careful}, std::pair{argv[2], &hasty}})
    if (!ReadTrace(file, *into)) {
      std::fprintf(stderr, "walkthrough-pauses: cannot read %s\n", file);
      return 2;
    }
  std::set<std::pair<Mark, std::string>> periodic = Periodic(careful);
  periodic.merge(Periodic(hasty));
  const std::map<Key, double> own = SimsOwn(careful.pauses, hasty.pauses, periodic);
  // Where a lone trainee heard a pair with nothing done between: a pair heard again elsewhere in
  // the same place (the second of a row of stages whose waits differ), where both lone trainees
  // acted between, was never heard alone, and its pause there is not known.
  std::set<Heard> measured;
  for (const Trace* t : {&careful, &hasty})
    for (const Pause& p : t->pauses) measured.insert(p.first);
  if (own.empty()) {
    std::fprintf(stderr, "walkthrough-pauses: the lone traces share no pause of the sim's own: nothing to compare\n");
    return 1;
  }

  constexpr double kFrames = 2.0 / 60;  // a device's frame either side
  std::vector<Trace> session;
  for (int d = 0;; ++d) {
    const fs::path file = d == 0 ? fs::path(argv[3]) : fs::path(std::string(argv[3]) + "." + std::to_string(d));
    if (d > 0 && !fs::exists(file)) break;
    if (!ReadTrace(file, session.emplace_back())) {
      std::fprintf(stderr, "walkthrough-pauses: cannot read %s\n", file.string().c_str());
      return 2;
    }
  }
  // When the first device stood in each place, and heard each sound there.
  std::map<Mark, double> first;
  std::map<Heard, double> firstHeard;
  for (const Trace& h : session) {
    for (const auto& [m, t] : h.entered)
      if (auto [it, added] = first.emplace(m, t); !added) it->second = std::min(it->second, t);
    for (const auto& [k, t] : h.heard)
      if (auto [it, added] = firstHeard.emplace(k, t); !added) it->second = std::min(it->second, t);
  }
  int compared = 0;
  const int devices = static_cast<int>(session.size());
  std::vector<std::string> short_;
  for (int d = 0; d < devices; ++d)
    for (const Pause& p : session[d].pauses) {
      if (!measured.count(p.first) || EndsInRound(p, periodic)) continue;
      auto alone = own.find(InPlace(p));
      if (alone == own.end()) alone = own.find(Pair(p));
      if (alone == own.end()) continue;
      ++compared;
      // How far this device ran behind the first in the places the pause spans.
      double behind = 0;
      for (const Mark& m : p.marks) behind = std::max(behind, session[d].entered.at(m) - first.at(m));
      behind = std::max(behind, session[d].heard.at(p.first) - firstHeard.at(p.first));
      const double allowed = std::max(delay, behind);
      if (p.seconds < alone->second - allowed - kFrames)
        short_.push_back(fmt::format("device {} at {:.2f} s in {}: {} to {} after {:.2f} s, alone after {:.2f} s{}{}",
                                     d, p.at, p.step.empty() ? "the menu" : p.step, p.from, p.to, p.seconds,
                                     alone->second, alone->first.before.empty() ? "" : " (after " + p.before + ")",
                                     behind > 0 ? fmt::format(", {:.2f} s behind the first device", behind) : ""));
    }
  for (const std::string& s : short_) std::fprintf(stderr, "walkthrough-pauses: %s\n", s.c_str());
  if (compared == 0) {
    std::fprintf(stderr, "walkthrough-pauses: no device heard a pause of the sim's own: nothing compared\n");
    return 1;
  }
  const auto inPlace = std::count_if(own.begin(), own.end(), [](const auto& o) { return !o.first.before.empty(); });
  std::printf(
      "walkthrough-pauses: %zu pauses of the sim's own (%zu of them after a given sound); %d heard on %d devices, %zu "
      "shorter than alone\n",
      own.size(), static_cast<size_t>(inPlace), compared, devices, short_.size());
  return short_.empty() ? 0 : 1;
}
