/*
 * Runs a RoomServer and its devices in one process, with latency, jitter and loss drawn from a
 * seeded generator. SimLink::Send and the server's send callback both go through Post, which puts
 * the packet in the flight_ heap with a due time. Run moves the clock and delivers what is due, to
 * the server or into a path's inbox, which Poll empties. Links refer to the network and its paths,
 * so the network must outlive them.
 */
#include <algorithm>

#include "engine/net/link.h"

namespace mw::net {

struct SimNetwork::Path {
  PeerId id;
  LinkShape shape;
  std::vector<Bytes> inbox;
  int64_t lastReliable[2] = {0, 0};  // to device, to server: reliable packets keep their order
  bool up = true;
  bool open = true;  // the device side still holds it
};

class SimNetwork::SimLink final : public Link {
 public:
  SimLink(SimNetwork& n, Path& p) : net_(n), path_(p) {}
  ~SimLink() override { Close(); }
  void Send(const Bytes& packet, bool unreliable) override {
    if (path_.up && path_.open) net_.Post(path_, true, packet, unreliable);
  }
  void Poll(std::vector<Bytes>& in) override {
    for (auto& b : path_.inbox) in.push_back(std::move(b));
    path_.inbox.clear();
  }
  LinkState state() const override { return path_.up && path_.open ? LinkState::Up : LinkState::Down; }
  // As over a real link, what the device sent before closing still reaches the server, and
  // the server hears of the close after it.
  void Close() override {
    if (!path_.open) return;
    path_.open = false;
    if (path_.up && !net_.killed_) net_.PostClose(path_);
  }

 private:
  SimNetwork& net_;
  Path& path_;
};

SimNetwork::SimNetwork(RoomLimits limits, uint64_t seed) : rng_(seed) {
  rooms_ = std::make_unique<RoomServer>(limits, [this](PeerId to, const Bytes& b, bool unreliable) {
    Path& p = *paths_[to];
    if (p.up) Post(p, false, b, unreliable);
  });
}

SimNetwork::~SimNetwork() = default;

std::unique_ptr<Link> SimNetwork::Connect(LinkShape shape, uint64_t address) {
  auto p = std::make_unique<Path>();
  // The id is the index into paths_, which the server's send callback relies on, so paths are not
  // removed while the network lives.
  p->id = static_cast<PeerId>(paths_.size());
  p->shape = shape;
  p->up = !killed_;
  Path& path = *p;
  paths_.push_back(std::move(p));
  if (path.up) rooms_->Connected(path.id, address, now_);
  return std::make_unique<SimLink>(*this, path);
}

void SimNetwork::Post(Path& p, bool toServer, Bytes packet, bool unreliable) {
  std::uniform_real_distribution<double> u(0, 1);
  double ms = p.shape.latencyMs + p.shape.jitterMs * u(rng_);
  if (u(rng_) < p.shape.loss) {
    if (unreliable) return;
    // A lost reliable packet comes late instead of vanishing: at 50 ms latency without jitter it
    // takes 50 + 110 = 160 ms.
    ms += 2 * p.shape.latencyMs + 10;  // resent after a round trip
  }
  int64_t due = now_ + static_cast<int64_t>(ms * 1000);
  if (!unreliable) {
    int64_t& last = p.lastReliable[toServer ? 1 : 0];
    // A later reliable packet cannot overtake an earlier one, so one resend also delays those
    // behind it. Unreliable packets skip this and may arrive out of order.
    due = std::max(due, last);
    last = due;
  }
  flight_.push_back({due, order_++, &p, toServer, std::move(packet)});
  std::push_heap(flight_.begin(), flight_.end(), std::greater<>{});
}

void SimNetwork::PostClose(Path& p) {
  // Not due before the last reliable packet to the server.
  const int64_t due = std::max(now_ + static_cast<int64_t>(p.shape.latencyMs * 1000), p.lastReliable[1]);
  flight_.push_back({due, order_++, &p, true, {}, true});
  std::push_heap(flight_.begin(), flight_.end(), std::greater<>{});
}

void SimNetwork::Run(int64_t nowUs) {
  now_ = std::max(now_, nowUs);
  while (!flight_.empty() && flight_.front().due <= now_) {
    std::pop_heap(flight_.begin(), flight_.end(), std::greater<>{});
    // Taken off the heap before it is handled, because the server's answers push new packets onto
    // it.
    InFlight f = std::move(flight_.back());
    flight_.pop_back();
    Path& p = *f.path;
    // Whatever is still in flight on a dropped path is discarded, a close included, so the server
    // hears of each disconnect once.
    if (!p.up) continue;
    if (f.close) {
      p.up = false;
      rooms_->Disconnected(p.id, now_);
    } else if (!f.toServer) {
      if (p.open) p.inbox.push_back(std::move(f.packet));
    } else if (!rooms_->Received(p.id, f.packet, now_)) {
      p.up = false;  // the server drops a peer that broke the protocol
      rooms_->Disconnected(p.id, now_);
    }
  }
}

void SimNetwork::Kill() {
  // From here Connect and Close leave the server alone, and with flight_ emptied Run has nothing
  // to hand to the destroyed rooms_.
  killed_ = true;
  for (auto& p : paths_) p->up = false, p->inbox.clear();
  flight_.clear();
  rooms_.reset();  // what the server held goes with its process
}

}  // namespace mw::net
