// Fuzz target for the device's side: any bytes from the server must decode to one well-formed
// message or be refused, and whatever decodes must survive the client and a view's streams.
//   build/<preset>/bin/room_client_fuzz [corpus folder]
#include <cstddef>
#include <cstdint>

#include "engine/net/state_stream.h"
#include "engine/net/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace mw::net;
  const std::span<const uint8_t> in(bytes, size);
  if (auto m = DecodeToDevice(in)) {
    // What decodes encodes back to the same bytes: nothing was read loosely.
    if (Encode(*m) != Bytes(bytes, bytes + size)) __builtin_trap();
  }
  (void)DecodeToServer(in);
  StateReader r(in);
  (void)r.Float(), (void)r.Vector(), (void)r.Rotation(), (void)r.Flag();
  PoseBuffer poses;
  StateReader t(in);
  for (int i = 0; i < 8; ++i) {
    const float at = t.Float();
    const mw::Vec3 p = t.Vector();
    if (!t.ok()) break;
    poses.Add(at, at + 0.05, p, mw::Quat(1, 0, 0, 0));
    (void)poses.Sample(at);
  }
  return 0;
}
