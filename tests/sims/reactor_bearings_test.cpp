// Bearings inside the vessel: from where each module puts its trainer inside the shell, the
// quarter marks painted on the wall at that level are read: one at least in front of the eyes,
// at a degree of text height or more, and not seen edge-on.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "session/platform.h"
#include "sim_bench.h"

namespace mw::test {
namespace {

struct InVessel {
  const char* file;
  const char* root;
  int module;  // the main menu's place of the module
  const char* spot;
};
void PrintTo(const InVessel& r, std::ostream* os) { *os << r.root; }

constexpr float kEyes = 1.7f;

// How a mark reads from the eyes: the height of its figures in degrees, and how far its face is
// turned from the line to the eyes.
struct Read {
  std::string name;
  float tall = 0, slant = 90, up = 0;
};

class Bearings : public testing::TestWithParam<InVessel> {};

TEST_P(Bearings, AQuarterMarkIsReadFromTheTrainersSpot) {
  const InVessel& row = GetParam();
  ChosenModule chosen(row.module);
  SimBench b("reactor", row.file, row.root, -1, [&](World& w) {
    auto* session = w.CreateNode("Session")->AddComponent<Platform>();
    session->multiplayerEnabled = false;
    session->SetMenu(&chosen);
  });
  const Vec3 eyes = b.At(row.spot).position() + Vec3(0, kEyes, 0);
  std::vector<Read> reads;
  for (Node* quarter : b.Object("Yard/Vessel/Orientation").children())
    for (Node* mark : quarter->children()) {
      const auto* canvas = mark->GetComponent<Canvas>();
      if (!canvas) continue;
      const Vec3 to = eyes - mark->position();
      // Within a storey of the eyes: a mark of the level the trainer stands on.
      if (std::abs(to.y) > 1.5f) continue;
      Read r{quarter->name() + "/" + mark->name()};
      const Vec3 back = -mark->forward();
      r.slant = glm::degrees(std::acos(glm::clamp(glm::dot(back, glm::normalize(to)), -1.0f, 1.0f)));
      r.up = to.y;
      const UiText* figures = mark->FindDeep("Angle")->GetComponent<UiText>();
      const float metres = const_cast<UiText*>(figures)->shownSize() / canvas->pixelsPerMetre;
      r.tall = glm::degrees(2 * std::atan(metres / 2 / glm::length(to)));
      reads.push_back(r);
    }
  ASSERT_FALSE(reads.empty()) << "no quarter mark at the level of " << row.spot;
  int read = 0;
  std::string seen;
  for (const Read& r : reads) {
    seen += "\n  " + r.name + ": " + std::to_string(r.tall) + " degrees tall, " + std::to_string(r.slant) +
            " degrees askew, " + std::to_string(r.up) + " m below the eyes";
    if (r.tall >= 1 && r.slant <= 60) ++read;
  }
  EXPECT_GE(read, 2) << "from " << row.spot << ":" << seen;
}

INSTANTIATE_TEST_SUITE_P(Modules, Bearings,
                         testing::Values(InVessel{"reactor_module03", "ReactorModule3", 2, "Spots/TrainerReactor"},
                                         InVessel{"reactor_module04", "ReactorModule4", 3, "Spots/TrainerTray"},
                                         InVessel{"reactor_module05", "ReactorModule5", 4, "Spots/TrainerReactor"},
                                         InVessel{"reactor_module06", "ReactorModule6", 5, "Spots/TrainerGrid"},
                                         InVessel{"reactor_module07", "ReactorModule7", 6, "Spots/TrainerDeck"},
                                         InVessel{"reactor_module08", "ReactorModule8", 7, "Spots/TrainerReactor"},
                                         InVessel{"reactor_module09", "ReactorModule9", 8, "Spots/TrainerTray"},
                                         InVessel{"reactor_module10", "ReactorModule10", 9, "Spots/TrainerReactor"},
                                         InVessel{"reactor_module11", "ReactorModule11", 10, "Spots/TrainerReactor"},
                                         InVessel{"reactor_module12", "ReactorModule12", 11, "Spots/TrainerTray"},
                                         InVessel{"reactor_module13", "ReactorModule13", 12, "Spots/TrainerReactor"},
                                         InVessel{"reactor_module14", "ReactorModule14", 13, "Spots/TrainerTop"}),
                         [](const testing::TestParamInfo<InVessel>& i) { return std::string(i.param.root); });

}  // namespace
}  // namespace mw::test
