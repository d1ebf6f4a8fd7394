// The example assembly sim on its own, worked by scripted hands as a trainee does: the processor
// and then the memory module taken from beside the board and set into their slots.
#include <gtest/gtest.h>

#include "core/step_manager.h"
#include "engine/content/scene_loader.h"
#include "engine/scene/node.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/toolkit/snap_zone.h"
#include "sim_bench.h"
#include "sims/examples/example_sims.h"

namespace mw::test {
namespace {

// The room, and the sim made in it as the menu makes it.
struct ExampleBench : SimBench {
  ExampleBench() : SimBench("example", "example_sim", "ExampleAssembly") {}
  // World to the rig's tracking space.
  Vec3 Tracking(const Vec3& world) { return Vec3(glm::inverse(w.Get<XrInput>().trackingToWorld()) * Vec4(world, 1)); }
  // Takes the part and carries it over its slot, then lets go.
  void Carry(Node& part, Node& slot) {
    GrabAt(Hand::Right, Tracking(part.position()));
    MoveHand(Hand::Right, Tracking(slot.position() + Vec3(0, 0.02f, 0)), 0.6f);
    Grip(Hand::Right, false);
    Seconds(0.5);
  }
};

TEST(ExampleSim, TheProcessorAndTheMemoryGoIntoTheirSlotsOneStepAfterTheOther) {
  ExampleBench b;
  EXPECT_FALSE(b.At("Bench/MotherBoard").activeSelf()) << "the board waits for its step";
  b.Seconds(10.5);  // the welcome, then the processor's step
  ASSERT_EQ(b.step(), 1);
  ASSERT_TRUE(b.At("Bench/CPU").activeInHierarchy());
  EXPECT_FALSE(b.At("Bench/MotherBoard/CPUSlot").activeSelf()) << "the slot shows once the processor is taken";
  b.Carry(b.At("Bench/CPU"), b.At("Bench/MotherBoard/CPUSlot"));
  EXPECT_TRUE(b.At("Bench/MotherBoard/CPUSlot").GetComponent<SnapZone>()->isSnapped());
  EXPECT_FALSE(b.At("Bench/MotherBoard/CPUSlot/Glow").activeSelf());
  b.Seconds(4);
  ASSERT_EQ(b.step(), 2);
  b.Seconds(6);  // "next", then the memory module appears
  ASSERT_TRUE(b.At("Bench/RAM").activeInHierarchy());
  b.Carry(b.At("Bench/RAM"), b.At("Bench/MotherBoard/RAMSlot"));
  EXPECT_TRUE(b.At("Bench/MotherBoard/RAMSlot").GetComponent<SnapZone>()->isSnapped());
  b.Seconds(4);
  // The last step rests on its outro: the board may be picked up again, the parts may not.
  EXPECT_EQ(b.step(), 2);
  EXPECT_TRUE(b.At("Bench/MotherBoard").GetComponent<Interactable>()->isGrabbable);
  EXPECT_FALSE(b.At("Bench/RAM").GetComponent<Interactable>()->isGrabbable);
}

}  // namespace
}  // namespace mw::test
