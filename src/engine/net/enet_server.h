#pragma once
// The rooms behind an ENet host: what room-server runs, one thread.
//
//   EnetServer server("127.0.0.1", 7350);
//   while (running) server.Service(10, NowUs());
#include <cstdint>
#include <memory>
#include <string>

#include "engine/net/room_server.h"

namespace mw::net {

class EnetServer {
 public:
  // `address`: an IP address to listen on ("0.0.0.0" for every interface); port 0 picks one.
  EnetServer(const std::string& address, uint16_t port, RoomLimits limits = {}, size_t maxConnections = 4000);
  ~EnetServer();
  bool listening() const;
  uint16_t port() const;
  // Waits up to `timeoutMs` for traffic, then handles everything that arrived; returns the
  // number of events handled.
  size_t Service(int timeoutMs, int64_t nowUs);
  RoomServer& rooms() { return *rooms_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<RoomServer> rooms_;
};

}  // namespace mw::net
