// Fuzz target for the room server: any bytes from any peer must be handled or cost that peer its
// connection, never crash the server or disturb the others.
//   build/<preset>/bin/room_server_fuzz [corpus folder]
#include <cstddef>
#include <cstdint>

#include "engine/net/room_server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace mw::net;
  size_t sent = 0;
  RoomServer rooms({}, [&](PeerId, const Bytes& b, bool) { sent += b.size(); });
  // Two peers in a room with an object and a kept call, so that the input meets every rule.
  for (PeerId p : {1u, 2u}) {
    rooms.Connected(p, p, 0);
    rooms.Received(p, Encode(Hello{kProtocol, "p"}), 0);
    rooms.Received(p, Encode(p == 1 ? ToServer(CreateRoom{"R"}) : ToServer(JoinRoom{"R"})), 0);
  }
  rooms.Received(1, Encode(Instantiate{kFirstDynamicView, "Sim", {}, true}), 0);
  rooms.Received(1, Encode(Call{7, "Go", Target::All, true, {int32_t{1}}, {}}), 0);
  // The input is a run of packets: a length byte, a peer byte and the packet.
  int64_t now = 0;
  for (size_t at = 0; at + 2 <= size;) {
    const size_t n = bytes[at];
    const PeerId peer = 1 + bytes[at + 1] % 3;
    at += 2;
    if (at + n > size) break;
    now += 1000;
    if (!rooms.Received(peer, {bytes + at, n}, now)) rooms.Disconnected(peer, now);
    at += n;
  }
  return 0;
}
