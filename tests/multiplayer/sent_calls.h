#pragma once
// A room that only writes down the remote calls sent to it, "kept" after those it buffers.
#include <string>
#include <vector>

#include "multiplayer/shared_object_view.h"

namespace mw::test {

struct SentCalls : RemoteTransport {
  std::vector<std::string> calls;
  void SendCall(SharedObjectView&, const Node&, const std::string& call, RemoteTarget, bool buffered,
                const YAML::Node&) override {
    calls.push_back(call + (buffered ? " kept" : ""));
  }
};

}  // namespace mw::test
