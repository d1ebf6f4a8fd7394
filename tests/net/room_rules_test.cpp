// The room logic on its own: packets in, packets out, time handed in.
#include <gtest/gtest.h>

#include <map>

#include "engine/net/room_server.h"

namespace mw::net {
namespace {

struct Harness {
  std::map<PeerId, std::vector<ToDevice>> got;
  RoomServer rooms;
  int64_t now = 0;
  explicit Harness(RoomLimits l = {})
      : rooms(l, [this](PeerId to, const Bytes& b, bool) { got[to].push_back(*DecodeToDevice(b)); }) {}
  bool Send(PeerId p, const ToServer& m) { return rooms.Received(p, Encode(m), now); }
  // A greeted peer; in `room` when given (the first one creates it).
  void Peer(PeerId p, const std::string& room = {}, uint64_t address = 1) {
    rooms.Connected(p, address, now);
    Send(p, Hello{kProtocol, "peer" + std::to_string(p)});
    if (!room.empty()) Send(p, p == 1 ? ToServer(CreateRoom{room}) : ToServer(JoinRoom{room}));
  }
  template <class M>
  std::vector<M> Of(PeerId p) {
    std::vector<M> out;
    for (auto& m : got[p])
      if (auto* x = std::get_if<M>(&m)) out.push_back(*x);
    return out;
  }
  void Clear() { got.clear(); }
};

TEST(RoomRules, NumbersMasterAndHandOver) {
  Harness h;
  h.Peer(1, "ROOM1");
  h.Peer(2, "ROOM1");
  h.Peer(3, "ROOM1");
  auto joined = h.Of<Joined>(3);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].you, 3);
  EXPECT_EQ(joined[0].master, 1);
  ASSERT_EQ(joined[0].participants.size(), 3u);
  EXPECT_EQ(joined[0].participants[1].name, "peer2");
  h.Clear();
  h.rooms.Disconnected(1, h.now);  // the master goes: the longest in the room follows
  ASSERT_EQ(h.Of<MasterChanged>(3).size(), 1u);
  EXPECT_EQ(h.Of<MasterChanged>(3)[0].no, 2);
  EXPECT_EQ(h.Of<PeerLeft>(2)[0].no, 1);
  h.Peer(4, "ROOM1");  // numbers are not reused
  EXPECT_EQ(h.Of<Joined>(4)[0].you, 4);
  h.rooms.Disconnected(2, h.now), h.rooms.Disconnected(3, h.now), h.rooms.Disconnected(4, h.now);
  EXPECT_EQ(h.rooms.roomCount(), 0u);  // an empty room goes
}

// Who may do what: the server drops what the sender may not do, and relays the rest.
TEST(RoomRules, OnlyTheAllowedSenderIsHeard) {
  struct Case {
    const char* what;
    PeerId sender;
    ToServer message;
    bool relayed;
  };
  const ViewId mine2 = kFirstDynamicView * 2, mine1 = kFirstDynamicView;
  const Case cases[] = {
      {"master changes the scene", 1, LoadScene{"plant"}, true},
      {"another changes the scene", 2, LoadScene{"plant"}, false},
      {"master sets a property", 1, SetProperty{"sim", "3"}, true},
      {"another sets a property", 2, SetProperty{"sim", "3"}, false},
      {"master creates a room object", 1, Instantiate{mine1, "Sim", {}, true}, true},
      {"another creates a room object", 2, Instantiate{mine2, "Sim", {}, true}, false},
      {"a device creates its own rig", 2, Instantiate{mine2, "Rig", {}, false}, true},
      {"a device creates in another's range", 2, Instantiate{mine1, "Rig", {}, false}, false},
      {"an id off the instance grid", 2, Instantiate{mine2 + 3, "Rig", {}, false}, false},
      {"the owner streams its view", 1, State{5, 1, {1, 2}}, true},
      {"another streams the master's view", 2, State{5, 1, {1, 2}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    h.Peer(1, "R");
    h.Peer(2, "R");
    h.Peer(3, "R");
    h.Clear();
    EXPECT_TRUE(h.Send(c.sender, c.message));  // a refused rule is not a broken protocol
    EXPECT_EQ(!h.got[3].empty(), c.relayed);
  }
}

TEST(RoomRules, RoomObjectsStayWithTheRoomAndOnlyTheMasterDestroysThem) {
  Harness h;
  h.Peer(1, "R");
  h.Peer(2, "R");
  h.Send(1, Instantiate{kFirstDynamicView, "Sim", {}, true});
  h.Send(2, Instantiate{2 * kFirstDynamicView, "Rig", {}, false});
  h.Send(2, Destroy{kFirstDynamicView});  // not the master's to lose
  h.rooms.Disconnected(1, h.now);         // the creator leaves; the sim stays, the new master has it
  h.Peer(3, "R");
  auto j = h.Of<Joined>(3)[0];
  ASSERT_EQ(j.objects.size(), 2u);
  EXPECT_EQ(j.objects[0].templ, "Sim");
  EXPECT_EQ(j.objects[0].creator, 0);
  h.Send(2, Destroy{kFirstDynamicView});
  EXPECT_EQ(h.Of<Destroyed>(3).size(), 1u);
}

TEST(RoomRules, KeptCallsReachLateJoinersInOrderAndGoWithTheirSenderOrView) {
  Harness h;
  h.Peer(1, "R");
  h.Peer(2, "R");
  const ViewId rig2 = 2 * kFirstDynamicView;
  h.Send(2, Instantiate{rig2, "Rig", {}, false});
  h.Send(1, Call{7, "SetIndex", Target::All, true, {int32_t{1}}, {}});
  h.Send(2, Call{rig2, "UpdateName", Target::All, true, {std::string("Ravi")}, {}});
  h.Send(1, Call{7, "SetIndex", Target::All, true, {int32_t{2}}, {}});
  h.Send(1, Call{7, "Ping", Target::Others, false, {}, {}});  // not kept
  h.Peer(3, "R");
  auto calls = h.Of<CallFrom>(3);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(std::get<int32_t>(calls[0].args[0]), 1);
  EXPECT_EQ(calls[1].sender, 2);  // stamped by the server
  EXPECT_EQ(std::get<int32_t>(calls[2].args[0]), 2);

  h.Send(2, Destroy{rig2});  // the name went with its rig
  h.Peer(4, "R");
  EXPECT_EQ(h.Of<CallFrom>(4).size(), 2u);
  h.rooms.Disconnected(1, h.now);  // and the module indices with their sender
  h.Peer(5, "R");
  EXPECT_TRUE(h.Of<CallFrom>(5).empty());
}

TEST(RoomRules, AJoinerGetsABusyRoomInOneSnapshot) {
  Harness h;
  h.Peer(1, "R");
  for (ViewId i = 0; i < 2000; ++i)
    h.Send(1, Instantiate{kFirstDynamicView + i * kViewsPerInstance, "templates/bay.yaml#Bolt", {}, true});
  h.Peer(2, "R");
  ASSERT_EQ(h.Of<Joined>(2).size(), 1u);
  EXPECT_EQ(h.Of<Joined>(2)[0].objects.size(), 2000u);
}

TEST(RoomRules, CallsToTheMasterReachOnlyTheMaster) {
  Harness h;
  h.Peer(1, "R");
  h.Peer(2, "R");
  h.Peer(3, "R");
  h.Clear();
  h.Send(3, Call{7, "Ping", Target::Master, false, {}, {}});
  EXPECT_EQ(h.Of<CallFrom>(1).size(), 1u);
  EXPECT_TRUE(h.got[2].empty());
}

// A part changes hands with the touch; a rig stays with the participant who made it, so nobody
// else streams it or sends its owner's calls (its name, its speaker icon).
TEST(RoomRules, APartChangesHandsButARigStaysWithItsMaker) {
  RoomLimits l;
  l.maxTransferredViews = 3;
  Harness h(l);
  h.Peer(1, "R");
  h.Peer(2, "R");
  h.Peer(3, "R");
  const ViewId sim = kFirstDynamicView, rig2 = 2 * kFirstDynamicView, scenePart = 9;
  h.Send(1, Instantiate{sim, "templates/reactor_module05.yaml#Module5", {}, true});
  h.Send(2, Instantiate{rig2, "templates/player_rig.yaml#PlayerRig", {}, false});
  struct Case {
    const char* what;
    PeerId taker;
    ViewId view;
    PeerNo owner;  // afterwards, as the room sees it
  };
  const Case cases[] = {
      {"another takes a rig's hand", 3, rig2 + 1, 2},
      {"the master takes a rig's head", 1, rig2 + 2, 2},
      {"another takes the rig itself", 3, rig2, 2},
      {"a part of the room's sim", 3, sim + 5, 3},
      {"a scene part", 3, scenePart, 3},
      {"the maker takes its own rig's hand", 2, rig2 + 1, 2},
      {"a view of no object", 3, 3 * kFirstDynamicView, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.Clear();
    EXPECT_TRUE(h.Send(c.taker, TakeOwnership{c.view}));  // a refusal is not a broken protocol
    // Everyone, or only the taker when refused, hears who has it.
    auto told = h.Of<OwnerChanged>(c.taker);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].record.view, c.view);
    EXPECT_EQ(told[0].record.owner, c.owner);
    const PeerId bystander = c.taker == 1 ? 2 : 1;
    EXPECT_EQ(h.Of<OwnerChanged>(bystander).size(), c.owner == c.taker ? 1u : 0u);
    // Only the owner's stream reaches the others.
    h.Clear();
    h.Send(c.taker, State{c.view, 1, {1}});
    EXPECT_EQ(h.Of<StateFrom>(bystander).size(), c.owner == c.taker ? 1u : 0u);
  }
  h.Peer(4, "R");
  auto j = h.Of<Joined>(4)[0];
  ASSERT_EQ(j.owners.size(), 3u);  // the sim's part, the scene part and the maker's own hand
  EXPECT_EQ(j.owners[0].view, scenePart);
  // The room keeps a bounded number of transferred views; one already taken still changes hands.
  h.Clear();
  h.Send(3, TakeOwnership{sim + 6});
  EXPECT_TRUE(h.Of<OwnerChanged>(1).empty());
  h.Send(1, TakeOwnership{sim + 5});
  EXPECT_EQ(h.Of<OwnerChanged>(2).size(), 1u);
}

TEST(RoomRules, JoinFailuresAndLimits) {
  RoomLimits l;
  l.maxRooms = 2;
  l.maxParticipants = 2;
  l.maxKeptCalls = 3;
  Harness h(l);
  h.Peer(1, "A");
  h.Peer(2, "A");
  h.Peer(3);
  h.Send(3, JoinRoom{"A"});
  EXPECT_EQ(h.Of<JoinFailed>(3).back().reason, "This session is full.");
  h.Send(3, JoinRoom{"NOPE"});
  EXPECT_EQ(h.Of<JoinFailed>(3).back().reason, "No session has this code. Check the code your trainer shows.");
  h.Send(3, CreateRoom{"A"});
  EXPECT_EQ(h.Of<JoinFailed>(3).back().reason, "A session with this code exists already.");
  h.Send(3, CreateRoom{"B"});
  h.Peer(4);
  h.Send(4, CreateRoom{"C"});
  EXPECT_EQ(h.Of<JoinFailed>(4).back().reason, "The session server is full. Try again later.");
  for (int i = 0; i < 5; ++i) h.Send(1, Call{7, "SetIndex", Target::All, true, {int32_t{i}}, {}});
  h.rooms.Disconnected(2, h.now);
  h.Peer(5, "A");
  EXPECT_EQ(h.Of<CallFrom>(5).size(), 3u);  // the room keeps no more than its bound
}

TEST(RoomRules, RepeatedFailedJoinsFromOneAddressAreSlowed) {
  Harness h;
  h.Peer(1, "REAL");
  h.Peer(2, {}, 99);
  h.Peer(3, {}, 7);
  for (int i = 0; i < 6; ++i) h.Send(2, JoinRoom{"GUESS" + std::to_string(i)});
  h.Send(2, JoinRoom{"REAL"});  // even the right code waits now
  EXPECT_EQ(h.Of<JoinFailed>(2).back().reason, "Too many wrong codes from this device. Try again in a few minutes.");
  h.Send(3, JoinRoom{"REAL"});  // another address is not affected
  EXPECT_EQ(h.Of<Joined>(3).size(), 1u);
  h.now += 2'000'000;
  h.Send(2, JoinRoom{"REAL"});
  EXPECT_EQ(h.Of<Joined>(2).size(), 1u);
}

TEST(RoomRules, ABrokenPacketCostsOnlyItsSenderTheConnection) {
  Harness h;
  h.Peer(1, "R");
  h.Peer(2, "R");
  Bytes call = Encode(Call{7, "Ping", Target::Others, false, {}, {}});
  const std::vector<Bytes> bad = {
      {},                                   // empty
      {200},                                // unknown kind
      Bytes(call.begin(), call.end() - 1),  // cut short
      [&] {
        Bytes b = call;
        b.push_back(0);
        return b;
      }(),                       // trailing bytes
      Bytes(kMaxPacket + 1, 0),  // too long
      Encode(Call{7, "bad name", Target::Others, false, {}, {}}),
      Encode(Call{7, "Ping", Target::Others, false, {std::string("\x01")}, {}}),
      Encode(Call{7, "Ping", Target::Others, false, {}, NodePath(kMaxPath + 1, 0)}),  // named too deep
  };
  for (const Bytes& b : bad) EXPECT_FALSE(h.rooms.Received(2, b, h.now)) << b.size();
  Bytes nan = Encode(Call{7, "SetValue", Target::Others, false, {0.5f}, {}});
  std::fill(nan.end() - 6, nan.end() - 2, 0xff);  // the number, before the empty path
  EXPECT_FALSE(h.rooms.Received(2, nan, h.now));
  // A peer that speaks before greeting, or floods, is refused too.
  h.rooms.Connected(9, 1, h.now);
  EXPECT_FALSE(h.Send(9, JoinRoom{"R"}));
  int sent = 0;
  while (h.Send(1, Ping{}) && sent < 100000) ++sent;
  EXPECT_LT(sent, 10000);
}

}  // namespace
}  // namespace mw::net
