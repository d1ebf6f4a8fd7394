// Grabs, touches, snaps, drive values, pointer events and blend-shape ends as every device of a
// session hears them.
#include <cstdlib>

#include "core/in_sim_menu.h"
#include "engine/animation/blend_shapes.h"
#include "engine/content/template_name.h"
#include "engine/physics/body.h"
#include "engine/ui/canvas.h"
#include "interaction/surface_cleaner.h"
#include "mirror_fixture.h"
#include "session/widgets/panel_widgets.h"
#include "session/widgets/vr_button.h"

namespace mw::test {
namespace {

// What one event was heard with on one device, in order.
template <class T>
struct Heard {
  std::vector<T> values;
  int count() const { return static_cast<int>(values.size()); }
};

template <class E, class T>
void Listen(World& w, E& event, Heard<T>& heard) {
  World::Scope scope(w);
  event.Add(nullptr, [&heard](T v) { heard.values.push_back(v); });
}

TEST(GrabMirroring, TouchLendsThePartToTheToucherAndItsGrabReachesEveryDeviceWithItsCopyOfTheHand) {
  Session s(3);
  Device &trainer = s[0], &a = s[1], &b = s[2];
  std::vector<Heard<Ref<Interactor>>> touched(3), grabbed(3);
  int peerGrabs[3] = {};
  for (int i = 0; i < 3; ++i) {
    Listen(s[i].w, s[i].grabSync->Touched, touched[i]);
    Listen(s[i].w, s[i].grabSync->Grabbed, grabbed[i]);
    s[i].transfer->Grabbed.Add(nullptr, [&peerGrabs, i] { ++peerGrabs[i]; });
  }

  a.Touch();
  s.Seconds(0.2);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(touched[i].count(), 1) << "device " << i;
    EXPECT_EQ(touched[i].values[0].raw(), s[i].hands[1]) << "each device names its own copy of a's hand";
    EXPECT_EQ(s[i].net.OwnerOf(kPart), a.net.localNo());
  }
  EXPECT_NE(a.part->GetComponent<InteractableOwnerTag>(), nullptr);
  EXPECT_EQ(b.part->GetComponent<InteractableOwnerTag>(), nullptr);
  EXPECT_TRUE(a.part->enabled());
  EXPECT_FALSE(b.part->enabled());  // inert while a touches it
  EXPECT_FALSE(trainer.part->enabled());

  a.Grab();
  s.Seconds(0.2);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(grabbed[i].count(), 1) << "device " << i;
    EXPECT_EQ(grabbed[i].values[0].raw(), s[i].hands[1]);
  }
  EXPECT_EQ(peerGrabs[0], 1);
  EXPECT_EQ(peerGrabs[1], 0);  // the grabbing device does not tell itself
  EXPECT_EQ(peerGrabs[2], 1);

  a.LetGo();
  a.Untouch();
  s.Seconds(0.2);
  EXPECT_TRUE(b.part->enabled());
  EXPECT_TRUE(trainer.part->enabled());
  EXPECT_EQ(a.part->GetComponent<InteractableOwnerTag>(), nullptr);
}

TEST(GrabMirroring, APeersLockIsKeptApartFromTheStepsSwitchAndGoesWithThePeer) {
  Session s(3);
  Device &trainer = s[0], &a = s[1], &b = s[2];
  trainer.part->SetGrabbable(false);  // the trainer's step has not offered the part yet
  a.Touch();
  s.Seconds(0.2);
  a.Untouch();
  s.Seconds(0.2);
  EXPECT_TRUE(trainer.part->enabled());
  EXPECT_FALSE(trainer.part->isGrabbable) << "a peer's end of touch does not offer the part";

  // One participant's end of touch lifts no other participant's lock.
  b.Touch();
  s.Seconds(0.2);
  ASSERT_FALSE(trainer.part->enabled());
  EXPECT_EQ(trainer.transfer->lockedBy(), b.net.localNo());
  {
    World::Scope scope(a.w);
    a.transfer->OnUntouch();
  }
  s.Seconds(0.2);
  EXPECT_FALSE(trainer.part->enabled());

  b.net.LeaveRoom();  // leaves while touching
  s.Seconds(0.3);
  EXPECT_TRUE(trainer.part->enabled());
  EXPECT_TRUE(a.part->enabled());
  EXPECT_EQ(a.transfer->lockedBy(), 0u);
}

// A part held in a hand stays that hand's while it is held, though the hand's touch of it ends
// (a cloth rubbed over the work slips about in the hand): nobody else's touch takes it from it.
TEST(GrabMirroring, AHeldPartStaysItsHoldersWhenTheTouchEndsBeforeTheHold) {
  Session s(3);
  Device &a = s[1], &b = s[2];
  a.Touch();
  s.Seconds(0.2);
  {
    World::Scope scope(a.w);
    a.hand().Grab(*a.part);
    a.transfer->OnUntouch();
  }
  s.Seconds(0.2);
  EXPECT_FALSE(b.part->enabled()) << "held by a, it is kept from the others";
  b.Touch();
  s.Seconds(0.2);
  EXPECT_EQ(s[0].net.OwnerOf(kPart), a.net.localNo());
  EXPECT_TRUE(a.part->isGrabbed());

  b.Untouch();
  a.LetGo();
  a.Untouch();
  s.Seconds(0.2);
  EXPECT_TRUE(b.part->enabled()) << "let go of, it is anyone's again";
}

// Two trainees who take the part within the link's delay each hold it before the other's lock
// comes. The first, in the order the room took them, keeps it in its hand and as its owner; the
// later one gives way, and its end of touch lifts nobody's lock but its own.
TEST(GrabMirroring, OfTwoTakingThePartWithinTheLinksDelayTheFirstKeepsIt) {
  Session s(3, net::LinkShape{.latencyMs = 200});
  s.Seconds(3);
  Device &trainer = s[0], &a = s[1], &b = s[2];
  s.Take(a);
  s.Seconds(0.1);
  ASSERT_TRUE(b.part->enabled()) << "a's lock is still on its way";
  s.Take(b);
  ASSERT_TRUE(b.part->isGrabbed());
  s.Seconds(2);
  EXPECT_EQ(a.part->grabbingInteractor(), &a.hand()) << "the first keeps it";
  EXPECT_FALSE(b.part->isGrabbed()) << "the later one gives way";
  EXPECT_FALSE(b.part->enabled());
  EXPECT_FALSE(trainer.part->enabled());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s[i].net.OwnerOf(kPart), a.net.localNo()) << "device " << i;

  b.Untouch();
  s.Seconds(1);
  EXPECT_FALSE(trainer.part->enabled()) << "b's end of touch leaves a's lock standing";
  EXPECT_FALSE(b.part->enabled());
  EXPECT_EQ(a.part->grabbingInteractor(), &a.hand());
  a.LetGo();
  a.Untouch();
  s.Seconds(1);
  EXPECT_TRUE(b.part->enabled());
  EXPECT_TRUE(trainer.part->enabled());
}

// A device that comes into the room while a part is held has not heard its lock, and may take
// the part: the holder keeps it and tells its lock again, and the newcomer gives way.
TEST(GrabMirroring, ADeviceThatJoinsWhileAPartIsHeldGivesItBackToItsHolder) {
  Session s(2, net::LinkShape{.latencyMs = 100});
  s.Seconds(2);
  Device& a = s[1];
  s.Take(a);
  s.Seconds(1);
  Device& late = s.Join(3, net::LinkShape{.latencyMs = 100});
  s.Seconds(2);
  ASSERT_TRUE(late.part->enabled()) << "the lock was sent before it came";
  s.Take(late);
  s.Seconds(2);
  EXPECT_EQ(a.part->grabbingInteractor(), &a.hand());
  EXPECT_FALSE(late.part->isGrabbed());
  EXPECT_FALSE(late.part->enabled());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s[i].net.OwnerOf(kPart), a.net.localNo()) << "device " << i;
}

TEST(GrabMirroring, OnlyAHandThatCouldTakeThePartHoldsItFromTheOthers) {
  Session s(3);
  Device &trainer = s[0], &a = s[1], &b = s[2];
  auto offer = [&s](bool on) {
    for (int i = 0; i < 3; ++i) s[i].part->SetGrabbable(on);
  };

  // The part shows up around b's hand before the step offers it; the hand stays there.
  offer(false);
  b.Touch();
  s.Seconds(0.2);
  ASSERT_TRUE(b.part->isTouched());
  EXPECT_TRUE(a.part->enabled());
  EXPECT_TRUE(trainer.part->enabled());
  offer(true);
  s.Seconds(0.2);
  EXPECT_TRUE(a.part->enabled()) << "a resting hand keeps the offered part from nobody";

  // Taking it from where the hand rests holds it, until the hand has left it.
  b.Grab();
  s.Seconds(0.2);
  EXPECT_FALSE(a.part->enabled());
  EXPECT_EQ(trainer.transfer->lockedBy(), b.net.localNo());
  EXPECT_EQ(a.net.OwnerOf(kPart), b.net.localNo());
  b.LetGo();
  b.Untouch();
  s.Seconds(0.2);
  EXPECT_TRUE(a.part->enabled());
  EXPECT_TRUE(trainer.part->enabled());

  // Put in a hand that never touched it: the release ends the hold.
  a.Grab();
  s.Seconds(0.2);
  EXPECT_FALSE(b.part->enabled());
  a.LetGo();
  s.Seconds(0.2);
  EXPECT_TRUE(b.part->enabled());
  EXPECT_TRUE(trainer.part->enabled());
}

// A part that shows, offered, around a hand that rests where it appears (a long panel over
// where its trainer stands) was not reached for: it is kept from nobody, until that hand closes
// on it; a peer who reaches into it holds it.
TEST(GrabMirroring, APartOfferedAroundARestingHandIsKeptFromNobody) {
  Session s(3);
  Device &trainer = s[0], &a = s[1], &b = s[2];
  auto show = [&s](bool on) {
    for (int i = 0; i < 3; ++i) {
      s[i].part->SetEnabled(on);
      s[i].part->SetGrabbable(on);
    }
  };
  show(false);
  trainer.Touch();  // the hand comes to where the part will show, and rests there
  s.Seconds(0.3);
  show(true);
  s.Seconds(0.2);
  ASSERT_TRUE(trainer.part->isTouched());
  EXPECT_TRUE(a.part->enabled()) << "a hand the part showed around keeps it from nobody";
  EXPECT_TRUE(b.part->enabled());

  a.Touch();
  s.Seconds(0.2);
  EXPECT_FALSE(b.part->enabled()) << "a peer who reaches into it holds it";
  EXPECT_EQ(trainer.transfer->lockedBy(), a.net.localNo());
  a.Untouch();
  s.Seconds(0.5);
  EXPECT_TRUE(b.part->enabled());
  EXPECT_TRUE(trainer.part->isTouched()) << "the resting hand touches it again";

  trainer.Grab();
  s.Seconds(0.2);
  EXPECT_FALSE(a.part->enabled()) << "the resting hand that closes on it holds it";
  EXPECT_EQ(b.transfer->lockedBy(), trainer.net.localNo());
}

// A hand resting where the part showed before it was offered, while a peer reaches past it: the
// peer's lock ends the resting touch here, and when it lifts the touch comes back by itself.
// That return is not a reach: it must not hold the part from the others.
TEST(GrabMirroring, APeersPassingTouchDoesNotHandThePartToAHandRestingInIt) {
  Session s(3);
  Device &trainer = s[0], &a = s[1], &b = s[2];
  for (int i = 0; i < 3; ++i) s[i].part->SetGrabbable(false);
  b.Touch();
  s.Seconds(0.2);
  for (int i = 0; i < 3; ++i) s[i].part->SetGrabbable(true);
  s.Seconds(0.2);

  a.Touch();
  s.Seconds(0.2);
  ASSERT_FALSE(b.part->enabled()) << "the reaching hand holds it from the others";
  a.Untouch();
  s.Seconds(0.5);
  EXPECT_TRUE(b.part->isTouched()) << "the resting hand touches it again";
  EXPECT_TRUE(a.part->enabled()) << "and keeps it from nobody";
  EXPECT_TRUE(trainer.part->enabled());
  EXPECT_EQ(a.transfer->lockedBy(), 0u);
  a.Touch();
  s.Seconds(0.2);
  EXPECT_FALSE(trainer.part->enabled()) << "the peer reaches for it again and holds it";
  EXPECT_EQ(trainer.transfer->lockedBy(), a.net.localNo());
  a.Untouch();
  s.Seconds(0.5);

  // Once the resting hand has left, its next touch is a reach like any other.
  b.Untouch();
  s.Seconds(0.2);
  b.Touch();
  s.Seconds(0.2);
  EXPECT_FALSE(a.part->enabled());
  EXPECT_EQ(trainer.transfer->lockedBy(), b.net.localNo());
}

TEST(GrabMirroring, OutsideASessionEventsStayOnTheDevice) {
  Session s(2);
  s[0].platform->multiplayerEnabled = false;
  Heard<Ref<Interactor>> here, there;
  Listen(s[0].w, s[0].grabSync->Grabbed, here);
  Listen(s[1].w, s[1].grabSync->Grabbed, there);
  s[0].Grab();
  s.Seconds(0.2);
  EXPECT_EQ(here.count(), 1);
  EXPECT_EQ(there.count(), 0);
  EXPECT_EQ(s[1].grabSync->Grabbed.keptCount(), 0u);
}

TEST(GrabMirroring, TheOwnersKinematicFlagStreamsToTheOthers) {
  Session s(2);
  Body* bodies[2];
  for (int i = 0; i < 2; ++i) {
    World::Scope scope(s[i].w);
    bodies[i] = s[i].part->node().AddComponent<Body>();
    s[i].part->node().AddComponent<KinematicStateView>();
  }
  s[1].Touch();  // the toucher becomes the owner
  s.Seconds(0.2);
  for (bool kinematic : {true, false}) {
    bodies[1]->SetKinematic(kinematic);
    bodies[0]->SetKinematic(!kinematic);
    s.Seconds(0.3);
    EXPECT_EQ(bodies[0]->isKinematic, kinematic);
    EXPECT_EQ(bodies[1]->isKinematic, kinematic) << "the owner is not overwritten";
  }
}

// A zone's events are raised on its device and once on every other, whose zones are left alone.
TEST(SnapMirroring, AZonesEventIsRaisedOnItsDeviceAndOnceOnEveryOtherAndTheirZonesAreLeftAlone) {
  Session s(3);
  Device &a = s[1], &b = s[2];
  std::vector<Heard<Ref<Node>>> snapped(3), unsnapped(3);
  for (int i = 0; i < 3; ++i) {
    Listen(s[i].w, s[i].zoneSync->Snapped, snapped[i]);
    Listen(s[i].w, s[i].zoneSync->Unsnapped, unsnapped[i]);
  }
  // a drops the part into its zone.
  a.Touch();
  s.Seconds(0.1);
  {
    World::Scope scope(a.w);
    a.hand().Grab(*a.part);
    a.part->node().SetPosition(a.zone->node().position());
    a.hand().ForceRelease();
  }
  a.Untouch();
  s.Seconds(0.2);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(snapped[i].count(), 1) << "device " << i;
    EXPECT_EQ(snapped[i].values[0].raw(), &s[i].part->node()) << "the device's own copy of the part";
    EXPECT_EQ(s[i].zone->isSnapped(), i == 1) << "device " << i << ": only a's zone took the part";
  }

  // b takes the part out: a hears b's grab, its zone lets the part go and reports it.
  b.Touch();
  s.Seconds(0.1);
  b.Grab();
  s.Seconds(0.2);
  EXPECT_FALSE(a.zone->isSnapped());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(unsnapped[i].count(), 1) << "device " << i;
  b.LetGo();
  b.Untouch();
  s.Seconds(0.2);

  // A step that snaps the part through every device's zone and takes it out again: every
  // device hears each of the three zones once.
  for (auto [heard, act] : {std::pair{&snapped, &SnapZone::Snap}, std::pair{&unsnapped, &SnapZone::Unsnap}}) {
    for (int i = 0; i < 3; ++i) {
      World::Scope scope(s[i].w);
      (s[i].zone->*act)();
    }
    s.Seconds(0.2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ((*heard)[i].count(), 4) << "device " << i;
  }
}

// Where a device's sim stands, as its step manager sets it.
void At(Device& d, int step, int internal) { d.w.Get<StepClock>().now = {step, internal}; }
// On both devices, at the given step and internal step, one shared prop with blend shapes of
// these names.
void SharedBlendProp(Session& s, int step, int internal, const char* name, std::initializer_list<const char*> names,
                     BlendShapes* (&shapes)[2], BlendShapeSet* (&mesh)[2]) {
  for (int i = 0; i < 2; ++i) {
    World::Scope scope(s[i].w);
    At(s[i], step, internal);
    Node* prop = s[i].w.CreateNode(name);
    Share(s[i].w, prop, kProp);
    shapes[i] = prop->AddComponent<BlendShapes>();
    mesh[i] = prop->AddComponent<BlendShapeSet>();
    for (const char* n : names) mesh[i]->AddShape(n);
  }
}

// A peer's event reaches the listener of the step and internal step it was raised in, and no
// other: a late device hears it once it gets there; one that has passed that step, or a listener
// of an earlier step, does not; and an event that found no listener on its sender is lost.
TEST(KeptEvents, APeersEventReachesOnlyTheListenerOfTheStepItWasRaisedIn) {
  Session s(2);
  Device &a = s[0], &b = s[1];
  b.zone->node().SetActive(false);  // hidden objects hear calls too
  At(a, 3, 1);
  At(b, 3, 0);  // b is late
  Heard<Ref<Node>> onA, earlier, meant, second;
  Listen(a.w, a.zoneSync->Snapped, onA);
  Listen(b.w, b.zoneSync->Snapped, earlier);  // b's listener of the internal step before
  {
    World::Scope scope(a.w);
    a.zone->Snap();
  }
  s.Seconds(0.2);
  EXPECT_EQ(onA.count(), 1);
  EXPECT_EQ(earlier.count(), 0) << "meant for the next internal step's listener";
  b.zoneSync->Snapped.RemoveAll(nullptr);
  At(b, 3, 1);
  Listen(b.w, b.zoneSync->Snapped, meant);
  EXPECT_EQ(meant.count(), 0) << "not inside the subscription itself";
  s.Step();
  ASSERT_EQ(meant.count(), 1);
  EXPECT_EQ(meant.values[0].raw(), &b.part->node());
  Listen(b.w, b.zoneSync->Snapped, second);
  s.Seconds(0.1);
  EXPECT_EQ(meant.count(), 1);
  EXPECT_EQ(second.count(), 0) << "delivered once";

  // Stale: a peer that is behind reports the grab of a step b has passed.
  At(a, 2, 0);
  Heard<Ref<Interactor>> grabbedOnA, grabbedOnB;
  Listen(a.w, a.grabSync->Grabbed, grabbedOnA);
  Listen(b.w, b.grabSync->Grabbed, grabbedOnB);
  a.Grab();
  s.Seconds(0.2);
  EXPECT_EQ(grabbedOnA.count(), 1);
  EXPECT_EQ(grabbedOnB.count(), 0) << "a stale grab completes nothing";
}

// The end of a run that no listener heard on its device (a stage's first animation, before its
// completion handler listens) is lost on every device: it never completes a later handler. An
// end that a handler heard reaches a device whose handler listens already.
TEST(KeptEvents, AnEndThatNoListenerHeardIsLostAndEveryDevicesOwnEndIsNotKept) {
  Session s(2);
  BlendShapes* shapes[2];
  BlendShapeSet* mesh[2];
  SharedBlendProp(s, 2, 0, "Beams", {"Lowered"}, shapes, mesh);
  auto run = [&](int i) {
    World::Scope scope(s[i].w);
    shapes[i]->CallCoroutine(mesh[i], 0);
  };
  run(0);
  s.Seconds(1.2);  // its end finds no handler on either device
  int ends[2] = {};
  for (int i = 0; i < 2; ++i) {
    World::Scope scope(s[i].w);
    shapes[i]->blendAnim.Add(nullptr, [&ends, i] { ++ends[i]; });
  }
  s.Seconds(0.1);
  EXPECT_EQ(ends[0], 0);
  EXPECT_EQ(ends[1], 0) << "a stale end completed the stage";
  run(0);
  s.Seconds(1.2);
  EXPECT_EQ(ends[0], 1);
  EXPECT_EQ(ends[1], 1) << "a heard end reaches a listening device";

  // A device that listens only later runs its own animation: the peer's end is not kept for it.
  shapes[1]->blendAnim.RemoveAll(nullptr);
  run(0);
  s.Seconds(1.2);
  {
    World::Scope scope(s[1].w);
    shapes[1]->blendAnim.Add(nullptr, [&ends] { ++ends[1]; });
  }
  s.Seconds(0.2);
  EXPECT_EQ(ends[1], 1);
}

// A trainer's press of the start button while the trainer's own start step does not listen yet
// is not remembered, there or on a trainee's device; a later one reaches both.
TEST(KeptEvents, AStartPressDuringTheTrainersWaitIsNotRemembered) {
  Session s(2);
  CustomButton* start[2];
  for (int i = 0; i < 2; ++i) {
    World::Scope scope(s[i].w);
    At(s[i], 0, 0);
    Node* n = s[i].w.CreateNode("StartButtonForTrainer");
    Share(s[i].w, n, 80);
    start[i] = n->AddComponent<CustomButton>();
  }
  auto press = [&] {
    World::Scope scope(s[0].w);
    start[0]->PointerDown(UiPointerEvent{});
  };
  press();
  s.Seconds(0.3);
  int heard[2] = {};
  for (int i = 0; i < 2; ++i) {
    World::Scope scope(s[i].w);
    start[i]->OnButtonDown.Add(nullptr, [&heard, i] { ++heard[i]; });
  }
  s.Seconds(0.3);
  EXPECT_EQ(heard[0], 0);
  EXPECT_EQ(heard[1], 0);
  press();
  s.Seconds(0.3);
  EXPECT_EQ(heard[0], 1);
  EXPECT_EQ(heard[1], 1);
}

// In a session the device's own rig, kept from the menu, grabs; it has no view, so the call names
// its hand by the same side's hand of the device's networked rig copy, and the others raise the
// grab with their copies of that hand.
TEST(GrabMirroring, TheOwnRigsGrabNamesTheHandOfItsNetworkedCopy) {
  Session s(2);
  Device &a = s[0], &b = s[1];
  Interactor* copyHand[2];
  for (int i = 0; i < 2; ++i) {
    World::Scope scope(s[i].w);
    Node* rig = s[i].w.CreateNode("RigCopy0");
    Share(s[i].w, rig, 200);
    for (Hand side : {Hand::Left, Hand::Right}) {
      Node* h = s[i].w.CreateNode(side == Hand::Left ? "Left" : "Right", rig);
      h->SetPosition(kAway + Vec3(5, 0, 0));
      Share(s[i].w, h, side == Hand::Left ? 201 : 202);
      auto* in = h->AddComponent<Interactor>();
      in->hand = side;
      if (side == Hand::Right) copyHand[i] = in;
    }
  }
  Interactor* own = nullptr;
  {
    World::Scope scope(a.w);
    a.w.Get<SharedRig>().copy = Ref<Node>(copyHand[0]->node().parent());
    Node* h = a.w.CreateNode("OwnRight");
    h->SetPosition(kAway + Vec3(9, 0, 0));
    own = h->AddComponent<Interactor>();
    own->hand = Hand::Right;
  }
  Heard<Ref<Interactor>> grabbed;
  Listen(b.w, b.grabSync->Grabbed, grabbed);
  {
    World::Scope scope(a.w);
    own->Grab(*a.part);
  }
  s.Seconds(0.2);
  ASSERT_EQ(grabbed.count(), 1);
  EXPECT_EQ(grabbed.values[0].raw(), copyHand[1]) << "b's copy of a's right hand";
}

TEST(WipeMirroring, AFinishedWipeThatComesEarlyIsKeptForItsOwnSurfaceOnly) {
  Session s(2);
  SurfaceCleaner* surfaces[2][2];
  for (int d = 0; d < 2; ++d)
    for (int k = 0; k < 2; ++k) {
      World::Scope scope(s[d].w);
      Node* n = s[d].w.CreateNode("Surface" + std::to_string(k));
      Share(s[d].w, n, 60 + k);
      surfaces[d][k] = n->AddComponent<SurfaceCleaner>();
      surfaces[d][k]->progCircle = n->AddComponent<ProgressCircle>();
    }
  {
    World::Scope scope(s[0].w);  // the wipe of surface 0 finishes on the trainer's device, as the surface sends it
    surfaces[0][0]->GetComponent<SharedObjectView>()->Send("CleaningDoneRPC", RemoteTarget::Others);
  }
  s.Seconds(0.2);
  int other = 0, own = 0;
  {
    World::Scope scope(s[1].w);
    surfaces[1][1]->Cleaned.Add(nullptr, [&other] { ++other; });
  }
  s.Seconds(0.1);
  EXPECT_EQ(other, 0) << "another surface's wipe does not count";
  {
    World::Scope scope(s[1].w);
    surfaces[1][0]->Cleaned.Add(nullptr, [&own] { ++own; });
  }
  s.Seconds(0.1);
  EXPECT_EQ(own, 1);
}

TEST(DriveMirroring, ValuesArriveAsSentAndTheFlagsGateOnlyTheSender) {
  Session s(2);
  Device &a = s[0], &b = s[1];
  Heard<float> valueA, valueB, stepA, stepB;
  Listen(a.w, a.handleSync->ValueChanged, valueA);
  Listen(b.w, b.handleSync->ValueChanged, valueB);
  Listen(a.w, a.handleSync->StepValueChanged, stepA);
  Listen(b.w, b.handleSync->StepValueChanged, stepB);
  a.handleSync->isStepValueChangedActive = false;
  b.handleSync->isValueChangedActive = false;  // gates b's own drive, not what a sends
  {
    World::Scope scope(a.w);
    a.handle->SetValue(37.125f);
  }
  s.Seconds(0.2);
  ASSERT_EQ(valueA.count(), 1);
  EXPECT_EQ(valueB.values, valueA.values) << "the same single-precision value";
  EXPECT_EQ(stepA.count(), 0);
  EXPECT_EQ(stepB.count(), 0);
  {
    World::Scope scope(b.w);
    b.handle->SetValue(-45);
  }
  s.Seconds(0.2);
  EXPECT_EQ(valueB.count(), 1) << "b's own value change is not raised";
  ASSERT_GE(stepA.count(), 1) << "a step value sent by b is raised on a";
  EXPECT_EQ(stepA.values, stepB.values);
}

TEST(PointerMirroring, EachEventArrivesAsItselfWithTheReceiversCopyOfTheTarget) {
  std::vector<std::string> heard;  // outlives the devices, whose pointers report as they go
  PointerHitData got;
  Session s(2);
  Device &a = s[0], &b = s[1];
  auto note = [&heard](const char* what) {
    return [&heard, what](PointerHitData d) {
      heard.push_back(std::string(what) + " " + (d.target.valid() ? d.target->name() : "nothing"));
    };
  };
  {
    World::Scope scope(b.w);
    b.pointerSync->Activated.Add(nullptr, note("Activated"));
    b.pointerSync->Deactivated.Add(nullptr, note("Deactivated"));
    b.pointerSync->Selected.Add(nullptr, note("Selected"));
  }
  PointerHitData hit;
  hit.target = a.w.Find("Target");
  hit.point = {0.25f, 1.5f, -2};
  hit.distance = 2.5f;
  {
    World::Scope scope(a.w);
    a.pointer->Activated.Raise(PointerHitData{});
    a.pointer->Selected.Raise(hit);
    a.pointer->Deactivated.Raise(PointerHitData{});
  }
  s.Seconds(0.2);
  EXPECT_EQ(heard, (std::vector<std::string>{"Activated nothing", "Selected Target", "Deactivated nothing"}));
  {
    World::Scope scope(b.w);
    b.pointerSync->Selected.Add(nullptr, [&got](PointerHitData d) { got = d; });
  }
  {
    World::Scope scope(a.w);
    a.pointer->Selected.Raise(hit);
  }
  s.Seconds(0.2);
  EXPECT_EQ(got.target.raw(), b.w.Find("Target"));
  EXPECT_EQ(got.point, hit.point);
  EXPECT_EQ(got.distance, 2.5f);
}

// Two runs of a stage one after the other on two devices, the second device a little behind the
// first: its end of the first run, come after the first device has begun the second run and
// waits for that one's end, does not end the wait; the first device's own end does.
TEST(KeptEvents, APeersEndOfAnEarlierRunDoesNotEndTheWaitForTheLaterOne) {
  Session s(2);
  BlendShapes* shapes[2];
  BlendShapeSet* mesh[2];
  SharedBlendProp(s, 2, 4, "Gasket", {"Reveal", "Seat"}, shapes, mesh);
  auto run = [&](int i, int shape) {
    World::Scope scope(s[i].w);
    shapes[i]->CallCoroutine(mesh[i], shape);
  };
  int ends = 0;
  run(0, 0);
  s.Seconds(0.3);
  run(1, 0);
  s.Seconds(0.75);
  run(0, 1);
  {
    World::Scope scope(s[0].w);
    shapes[0]->blendAnim.Add(nullptr, [&ends] { ++ends; });
  }
  s.Seconds(0.5);
  EXPECT_EQ(ends, 0) << "the peer's end of the first run ended the wait for the second";
  s.Seconds(0.6);
  EXPECT_EQ(ends, 1);
}

TEST(BlendShapeMirroring, ARunTakesASecondAndItsEndIsHeardOnceOnEachDevice) {
  Session s(2);
  BlendShapes* shapes[2];
  BlendShapeSet* mesh = nullptr;
  int ends[2] = {};
  for (int i = 0; i < 2; ++i) {
    World::Scope scope(s[i].w);
    Node* prop = s[i].w.CreateNode("Clamp");
    Share(s[i].w, prop, kProp);
    shapes[i] = prop->AddComponent<BlendShapes>();
    shapes[i]->blendAnim.Add(nullptr, [&ends, i] { ++ends[i]; });
    if (i == 0) (mesh = prop->AddComponent<BlendShapeSet>())->AddShape("Tightened");
  }
  {
    World::Scope scope(s[0].w);
    shapes[0]->CallCoroutine(mesh, 0);
  }
  EXPECT_EQ(mesh->GetWeight(0), 100);
  s.Seconds(0.5);
  EXPECT_NEAR(mesh->GetWeight(0), 50, 3);
  EXPECT_EQ(ends[0], 0);
  s.Seconds(0.7);
  EXPECT_EQ(mesh->GetWeight(0), 0);
  EXPECT_EQ(ends[0], 1);
  EXPECT_EQ(ends[1], 1);
}

// A shared panel whose buttons carry no view of their own, and a part of it that another device
// owns, with a button of its own.
struct Panel {
  static constexpr int kPanel = 60, kCorner = 61;
  Node* root = nullptr;
  std::vector<MyVRButton*> buttons;  // Back, Next, then the owned corner's
  std::vector<std::string> heard;
  explicit Panel(Device& d) {
    World::Scope scope(d.w);
    root = d.w.CreateNode("Panel");
    root->SetPosition({0, 1, 2});
    Share(d.w, root, kPanel);
    d.w.CreateNode("Title", root);
    for (const char* name : {"Back", "Next"}) Add(d.w, d.w.CreateNode(name, root));
    Node* corner = d.w.CreateNode("Corner", root);
    Share(d.w, corner, kCorner);
    Add(d.w, d.w.CreateNode("Help", corner));
  }
  void Add(World& w, Node* n) {
    n->SetPosition(root->position() + Vec3(0.2f * static_cast<float>(buttons.size()), 0, 0));
    auto* b = n->AddComponent<MyVRButton>();
    n->GetComponent<CollisionBox>()->SetSize({0.1f, 0.1f, 0.02f});
    b->ButtonPressed.Add(nullptr, [this, n] { heard.push_back(n->name() + " pressed"); });
    b->ButtonReleased.Add(nullptr, [this, n] { heard.push_back(n->name() + " released"); });
    buttons.push_back(b);
  }
  std::vector<std::string> Take() { return std::exchange(heard, {}); }
};

TEST(ButtonMirroring, APressReachesTheSameButtonUnderTheSharedPanelOnEveryDevice) {
  Session s(2);
  Panel a(s[0]), b(s[1]);
  s.Seconds(0.2);
  // A fingertip pushes the trainer's second button from the front and leaves again.
  Node* finger = nullptr;
  {
    World::Scope scope(s[0].w);
    finger = s[0].w.CreateNode("Fingertip");
    finger->AddComponent<CollisionSphere>()->radius = 0.008f;
    finger->AddComponent<Body>()->isKinematic = true;  // a hand's fingertip
    finger->SetPosition(a.buttons[1]->node().position() + Vec3(0, 0, -0.2f));
  }
  auto moveFinger = [&](Vec3 offset) {
    const Vec3 to = a.buttons[1]->node().position() + offset;
    const Vec3 from = finger->position();
    for (int i = 1; i <= 20; ++i) {
      finger->SetPosition(from + (to - from) * (static_cast<float>(i) / 20.0f));
      s.Step();
    }
  };
  moveFinger({0, 0, 0});
  s.Seconds(0.5);
  EXPECT_EQ(a.Take(), std::vector<std::string>{"Next pressed"});
  EXPECT_EQ(b.Take(), std::vector<std::string>{"Next pressed"});
  moveFinger({0, 0, -0.2f});
  s.Seconds(0.5);
  EXPECT_EQ(a.Take(), std::vector<std::string>{"Next released"});
  EXPECT_EQ(b.Take(), std::vector<std::string>{"Next released"});

  // A call that names no object below the panel, or one below the corner's own view (so that
  // the corner's owner rules would not be the ones checked), reaches nothing.
  {
    World::Scope scope(s[0].w);
    auto* panelView = a.root->GetComponent<SharedObjectView>();
    EXPECT_FALSE(panelView->Send(a.buttons[2]->node(), "TriggerEnterSimulate", RemoteTarget::Others));
    s[0].net.SendCall(Panel::kPanel, "TriggerEnterSimulate", net::Target::Others, false, {}, {9});
    s[0].net.SendCall(Panel::kPanel, "TriggerEnterSimulate", net::Target::Others, false, {}, {3, 0});
  }
  s.Seconds(0.5);
  EXPECT_TRUE(b.Take().empty());
  int dropped = 0;
  for (auto& l : s[1].w.log().lines()) dropped += l.text.find("no such object below it") != std::string::npos;
  EXPECT_EQ(dropped, 2);
}

// A device that leaves sends its last call and its leave in the same frame, as the in-sim exit
// does (it takes everyone back, then leaves): the call still reaches the others.
TEST(ButtonMirroring, WhatADeviceSendsAsItLeavesStillReachesTheOthers) {
  Session s(2);
  Panel a(s[0]), b(s[1]);
  s.Seconds(0.2);
  {
    World::Scope scope(s[1].w);
    ASSERT_TRUE(b.root->GetComponent<SharedObjectView>()->Send(b.buttons[1]->node(), "TriggerEnterSimulate",
                                                               RemoteTarget::Others));
    s[1].net.LeaveRoom();
    s[1].net.Disconnect();
  }
  s.Seconds(0.5);
  EXPECT_EQ(a.Take(), std::vector<std::string>{"Next pressed"});
  EXPECT_EQ(s[0].net.participants().size(), 1u) << "the leave did not arrive after the call";
}

// The in-sim menu stands in each device's world beside its own trainee, though it is part of the
// shared sim: a fingertip on one device's menu opens a screen there and nowhere else, so that a
// trainee's touch of a button never becomes the trainer's press (Restart module, a switch).
TEST(ButtonMirroring, ATouchOnTheInSimMenuStaysOnItsOwnDevice) {
  setenv("MW_CONTENT", MW_SOURCE_DIR "/content", 0);
  Session s(2);
  std::vector<PersistentMenuHandler*> menus;
  for (int d = 0; d < 2; ++d) {
    World::Scope scope(s[d].w);
    Node* sim = s[d].w.CreateNode("Sim");
    Share(s[d].w, sim, 70);
    Node* menu = MakeCopy(s[d].w, {"templates/in_sim_menu.yaml", "PersistentMenu"}, sim);
    ASSERT_NE(menu, nullptr);
    menu->SetPosition({0, 1.4f, 2});
    menus.push_back(menu->GetComponent<PersistentMenuHandler>());
  }
  s.Seconds(0.2);
  for (int d = 0; d < 2; ++d) {
    World::Scope scope(s[d].w);
    menus[static_cast<size_t>(d)]->BackToSteps();
  }
  s.Seconds(0.2);
  auto shown = [&](int d, const char* name) {
    return menus[static_cast<size_t>(d)]->node().FindDeep(name)->activeInHierarchy();
  };
  ASSERT_TRUE(shown(1, "SafetyIcon"));

  // The trainee's fingertip goes into its Safety icon from the front and out again.
  World::Scope scope(s[1].w);
  Node* icon = menus[1]->node().FindDeep("SafetyIcon");
  auto* canvas = icon->GetComponentInParent<Canvas>();
  canvas->Layout();
  const Vec3 face = canvas->CanvasToWorld(icon->GetComponent<UiRect>()->box().center());
  Node* finger = s[1].w.CreateNode("Fingertip");
  finger->AddComponent<CollisionSphere>()->radius = 0.008f;
  finger->AddComponent<Body>()->isKinematic = true;
  for (float z : {-0.2f, -0.1f, 0.0f, -0.1f, -0.2f}) {
    finger->SetPosition(face + Vec3(0, 0, z));
    s.Seconds(0.1);
  }
  s.Seconds(0.5);
  EXPECT_TRUE(shown(1, "SafetyChecklistPanel")) << "the fingertip did not press the icon";
  EXPECT_FALSE(shown(0, "SafetyChecklistPanel")) << "the trainee's touch opened the trainer's checklist";
  EXPECT_TRUE(shown(0, "ModulePanel"));
}

}  // namespace
}  // namespace mw::test
