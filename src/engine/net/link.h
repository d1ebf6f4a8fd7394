#pragma once
// A device's connection to the rooms, and the links that provide one: ENet to a room server,
// and a simulated network in the process (latency, jitter, loss) with the room logic behind it.
// Links never block: Poll hands over what has arrived and returns.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/net/room_server.h"
#include "engine/net/wire.h"

namespace mw::net {

enum class LinkState { Connecting, Up, Down };

class Link {
 public:
  virtual ~Link() = default;
  // Reliable packets arrive once and in order; unreliable ones may be lost or overtaken.
  virtual void Send(const Bytes& packet, bool unreliable) = 0;
  // Appends the packets that arrived since the last call.
  virtual void Poll(std::vector<Bytes>& in) = 0;
  virtual LinkState state() const = 0;
  virtual void Close() = 0;
  // What went out on the wire so far (UDP payload, headers of the transport included); 0 when
  // the link does not count.
  virtual uint64_t bytesSent() const { return 0; }
  virtual uint64_t packetsSent() const { return 0; }
};

// An ENet connection to host:port (an IP address or a name resolved once, at connection).
std::unique_ptr<Link> ConnectEnet(const std::string& host, uint16_t port);

// One path's behaviour, each way.
struct LinkShape {
  double latencyMs = 0;  // one way
  double jitterMs = 0;   // added uniformly in [0, jitter]
  double loss = 0;       // 0..1; a lost reliable packet arrives one round trip late instead
};

// Rooms in the process behind simulated paths; time is handed in. Links it makes stay valid
// while the network lives.
class SimNetwork {
 public:
  explicit SimNetwork(RoomLimits limits = {}, uint64_t seed = 1);
  ~SimNetwork();
  std::unique_ptr<Link> Connect(LinkShape shape = {}, uint64_t address = 1);
  // Delivers whatever is due by `nowUs`, both ways.
  void Run(int64_t nowUs);
  // Stops the server: every link goes down, as a killed process's would, and its rooms go.
  void Kill();
  RoomServer& rooms() { return *rooms_; }  // while it runs
  int64_t now() const { return now_; }

 private:
  struct Path;
  class SimLink;
  struct InFlight {
    int64_t due;
    uint64_t order;
    Path* path;
    bool toServer;
    Bytes packet;
    bool close = false;  // the device closed the link after what it sent before
    bool operator>(const InFlight& o) const { return due != o.due ? due > o.due : order > o.order; }
  };
  void Post(Path& p, bool toServer, Bytes packet, bool unreliable);
  void PostClose(Path& p);

  std::unique_ptr<RoomServer> rooms_;
  std::vector<std::unique_ptr<Path>> paths_;
  std::vector<InFlight> flight_;  // heap
  std::mt19937_64 rng_;
  int64_t now_ = 0;
  uint64_t order_ = 0;
  bool killed_ = false;
};

}  // namespace mw::net
