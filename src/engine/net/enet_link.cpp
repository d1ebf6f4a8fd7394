#include <enet/enet.h>

#include <cstdlib>
#include <mutex>

#include "engine/net/enet_server.h"
#include "engine/net/link.h"

namespace mw::net {

namespace {
// Channel 0 carries calls, ownership, creation and scene changes; channel 1 poses and voice.
constexpr uint8_t kReliable = 0, kStreams = 1;
constexpr size_t kChannels = 2;
// How long a close waits at most for the server to take what was sent before it.
constexpr int kCloseWaitMs = 500, kCloseStepMs = 5;

void InitEnet() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (enet_initialize() == 0) std::atexit(enet_deinitialize);
  });
}

void SendOn(ENetPeer* peer, const Bytes& b, bool unreliable) {
  ENetPacket* packet = enet_packet_create(b.data(), b.size(), unreliable ? 0 : ENET_PACKET_FLAG_RELIABLE);
  if (enet_peer_send(peer, unreliable ? kStreams : kReliable, packet) != 0) enet_packet_destroy(packet);
}

class EnetLink final : public Link {
 public:
  EnetLink(const std::string& host, uint16_t port) {
    InitEnet();
    host_ = enet_host_create(nullptr, 1, kChannels, 0, 0);
    if (!host_) return;
    ENetAddress a{};
    a.port = port;
    if (enet_address_set_host(&a, host.c_str()) != 0) return;
    peer_ = enet_host_connect(host_, &a, kChannels, 0);
    if (peer_) enet_peer_timeout(peer_, 0, 2000, 5000);  // a silent server counts as gone in seconds
  }
  ~EnetLink() override {
    Close();
    if (host_) enet_host_destroy(host_);
  }
  void Send(const Bytes& b, bool unreliable) override {
    if (state_ == LinkState::Up)
      SendOn(peer_, b, unreliable);
    else if (state_ == LinkState::Connecting && !unreliable)
      early_.push_back(b);  // sent once the connection is up
  }
  void Poll(std::vector<Bytes>& in) override {
    if (!peer_) {
      state_ = LinkState::Down;
      return;
    }
    if (state_ == LinkState::Down) return;
    ENetEvent e;
    while (host_ && enet_host_service(host_, &e, 0) > 0) {
      switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
          state_ = LinkState::Up;
          for (auto& b : early_) SendOn(peer_, b, false);
          early_.clear();
          break;
        case ENET_EVENT_TYPE_DISCONNECT:
          state_ = LinkState::Down;
          peer_ = nullptr;
          return;
        case ENET_EVENT_TYPE_RECEIVE:
          in.emplace_back(e.packet->data, e.packet->data + e.packet->dataLength);
          enet_packet_destroy(e.packet);
          break;
        default:
          break;
      }
    }
    enet_host_flush(host_);
  }
  LinkState state() const override { return state_; }
  uint64_t bytesSent() const override { return host_ ? host_->totalSentData : 0; }
  uint64_t packetsSent() const override { return host_ ? host_->totalSentPackets : 0; }
  void Close() override {
    if (peer_ && state_ == LinkState::Up) {
      // What was sent before the close (the last calls, the leave) must reach the server first.
      // A disconnect that arrives with them makes the server drop those it has not handed on
      // yet, so it goes only once the server has taken them all, and the server's answer is
      // waited for a moment (a round trip; a server that stays silent is let go).
      enet_peer_disconnect_later(peer_, 0);
      ENetEvent e;
      for (int waited = 0; waited < kCloseWaitMs && enet_host_service(host_, &e, kCloseStepMs) >= 0;
           waited += kCloseStepMs) {
        if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
          peer_ = nullptr;
          break;
        }
      }
      if (peer_) enet_peer_reset(peer_);
    } else if (peer_) {
      enet_peer_reset(peer_);
    }
    peer_ = nullptr;
    state_ = LinkState::Down;
  }

 private:
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  LinkState state_ = LinkState::Connecting;
  std::vector<Bytes> early_;
};

}  // namespace

std::unique_ptr<Link> ConnectEnet(const std::string& host, uint16_t port) {
  return std::make_unique<EnetLink>(host, port);
}

struct EnetServer::Impl {
  ENetHost* host = nullptr;
  std::vector<ENetPeer*> peers;  // by PeerId; null once gone
};

EnetServer::EnetServer(const std::string& address, uint16_t port, RoomLimits limits, size_t maxConnections)
    : impl_(std::make_unique<Impl>()) {
  InitEnet();
  ENetAddress a{};
  a.port = port;
  if (enet_address_set_host_ip(&a, address.c_str()) != 0) return;
  impl_->host = enet_host_create(&a, maxConnections, kChannels, 0, 0);
  if (!impl_->host) return;
  impl_->host->maximumPacketSize = kMaxPacket;  // larger packets cost their sender the connection
  rooms_ = std::make_unique<RoomServer>(limits, [this](PeerId to, const Bytes& b, bool unreliable) {
    if (to < impl_->peers.size() && impl_->peers[to]) SendOn(impl_->peers[to], b, unreliable);
  });
}

EnetServer::~EnetServer() {
  if (impl_->host) enet_host_destroy(impl_->host);
}

bool EnetServer::listening() const { return impl_->host != nullptr; }

uint16_t EnetServer::port() const { return impl_->host ? impl_->host->address.port : 0; }

size_t EnetServer::Service(int timeoutMs, int64_t nowUs) {
  if (!impl_->host) return 0;
  size_t n = 0;
  ENetEvent e;
  auto idOf = [](ENetPeer* p) { return static_cast<PeerId>(reinterpret_cast<uintptr_t>(p->data)); };
  for (int r = enet_host_service(impl_->host, &e, static_cast<enet_uint32>(timeoutMs)); r > 0;
       r = enet_host_check_events(impl_->host, &e)) {
    ++n;
    switch (e.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        const auto id = static_cast<PeerId>(impl_->peers.size());
        impl_->peers.push_back(e.peer);
        // The peer's user data holds its id, not an address.
        e.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));  // NOLINT(performance-no-int-to-ptr)
        enet_peer_timeout(e.peer, 0, 2000, 5000);
        rooms_->Connected(id, e.peer->address.host, nowUs);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        const PeerId id = idOf(e.peer);
        if (id < impl_->peers.size() && impl_->peers[id]) {
          impl_->peers[id] = nullptr;
          rooms_->Disconnected(id, nowUs);
        }
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        const PeerId id = idOf(e.peer);
        const bool ok = rooms_->Received(id, {e.packet->data, e.packet->dataLength}, nowUs);
        enet_packet_destroy(e.packet);
        if (!ok && impl_->peers[id]) {
          impl_->peers[id] = nullptr;
          rooms_->Disconnected(id, nowUs);
          enet_peer_disconnect_now(e.peer, 0);
        }
        break;
      }
      default:
        break;
    }
  }
  enet_host_flush(impl_->host);
  return n;
}

}  // namespace mw::net
