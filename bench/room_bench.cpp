// Rooms under load, over loopback UDP: one server thread carries ROOMS rooms of DEVICES devices;
// every device streams its head and hands at 20 Hz and one device a room speaks (Opus, 50 frames
// a second). Prints the relay latency percentiles (send to receipt, both ends in this process),
// the bytes a device sends a second, and the delay voice adds over a simulated link.
//
//   room_bench [--rooms 100] [--devices 4] [--seconds 10]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/enet_server.h"
#include "engine/net/link.h"
#include "engine/net/net_client.h"
#include "engine/net/voice.h"
#include "engine/scene/node.h"

namespace {

using namespace mw::net;
using Clock = std::chrono::steady_clock;

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

struct Dev {
  std::unique_ptr<Link> link;
  PeerNo no = 0;
  bool joined = false;
  bool speaker = false;
  int64_t nextPose = 0, nextVoice = 0;
  uint16_t seq = 0;
  uint64_t bytes0 = 0, packets0 = 0;
  std::vector<Bytes> in;
};

Bytes Stamped(size_t size) {
  Bytes b(size, 0x5a);
  const int64_t t = NowUs();
  std::memcpy(b.data(), &t, 8);
  return b;
}

// Handles what arrived; relayed streams and voice give a latency sample each.
void Pump(Dev& d, std::vector<int64_t>* latencies) {
  d.in.clear();
  d.link->Poll(d.in);
  const int64_t now = NowUs();
  for (auto& b : d.in) {
    auto m = DecodeToDevice(b);
    if (!m) continue;
    if (auto* j = std::get_if<Joined>(&*m)) d.no = j->you, d.joined = true;
    const Bytes* data = nullptr;
    if (auto* s = std::get_if<StateFrom>(&*m)) data = &s->data;
    if (auto* v = std::get_if<VoiceFrom>(&*m)) data = &v->data;
    if (data && latencies && data->size() >= 8) {
      int64_t t;
      std::memcpy(&t, data->data(), 8);
      latencies->push_back(now - t);
    }
  }
}

double Percentile(std::vector<int64_t>& v, double p) {
  if (v.empty()) return 0;
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p / 100 * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
  return static_cast<double>(v[i]) / 1000.0;
}

// The delay voice adds: a tone's onset at the speaker to its onset in the listener's playback,
// less the link's own delay (both legs through the server), on the world's clock.
double VoiceDelayMs(double legMs) {
  SimNetwork net;
  mw::World speakerW, listenerW;
  auto& s = speakerW.Get<mw::NetClient>();
  auto& l = listenerW.Get<mw::NetClient>();
  auto make = [](mw::World& w, const std::string&, const Pose&) {
    mw::Node* n = w.CreateNode("Rig");
    struct View : mw::Component, mw::NetView {
      ViewId id = 0;
      ViewId netId() const override { return id; }
      void SetNetId(ViewId v) override { id = v; }
      mw::Node& netNode() override { return node(); }
      void ReceiveCall(PeerNo, const NodePath&, const std::string&, const Values&) override {}
    };
    n->AddComponent<View>();
    n->AddComponent<mw::AudioSource>();
    n->AddComponent<mw::VoiceOutput>();
    return n;
  };
  s.makeTemplate = l.makeTemplate = make;
  s.Connect(net.Connect({legMs}));
  l.Connect(net.Connect({legMs}));
  double t = 0;
  auto step = [&] {
    t += 0.01;
    net.Run(static_cast<int64_t>(t * 1e6));
    speakerW.Tick(0.01), listenerW.Tick(0.01);
    net.Run(static_cast<int64_t>(t * 1e6));
  };
  for (int i = 0; i < 20; ++i) step();
  s.CreateRoom("V");
  for (int i = 0; i < 20; ++i) step();
  l.JoinRoom("V");
  for (int i = 0; i < 20; ++i) step();
  s.Instantiate("Rig");
  for (int i = 0; i < 20; ++i) step();
  auto& voice = speakerW.Get<mw::VoiceChat>();
  mw::Node* rig = listenerW.Find("Rig");
  if (!rig) return -1;
  auto* out = rig->GetComponent<mw::VoiceOutput>();
  const double onset = t;
  double phase = 0;
  for (int i = 0; i < 100; ++i) {
    std::vector<float> chunk(mw::kVoiceRate / 100);
    for (float& v : chunk)
      v = static_cast<float>(0.3 * std::sin(phase)), phase += 2 * std::numbers::pi * 440 / mw::kVoiceRate;
    voice.PushSamples(chunk.data(), chunk.size());
    step();
    // Frames are written up to 40 ms ahead of the play position: counted as heard that late.
    if (out->level() > 0.05f) return (t - onset) * 1000 + 40 - 2 * legMs;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  int rooms = 100, devices = 4;
  double seconds = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--rooms")
      rooms = std::atoi(argv[i + 1]);
    else if (a == "--devices")
      devices = std::atoi(argv[i + 1]);
    else if (a == "--seconds")
      seconds = std::min(60.0, std::atof(argv[i + 1]));
    else
      return std::fprintf(stderr, "usage: room_bench [--rooms N] [--devices N] [--seconds S]\n"), 2;
  }
  EnetServer server("127.0.0.1", 0, {}, static_cast<size_t>(rooms * devices + 16));
  if (!server.listening()) return std::fprintf(stderr, "room_bench: cannot listen\n"), 1;
  std::atomic<bool> stop = false;
  std::thread serverThread([&] {
    // As room-server runs: it keeps polling while traffic comes, and waits on its socket when idle.
    for (int64_t last = 0; !stop;) {
      const int64_t now = NowUs();
      if (server.Service(now - last < 20'000 ? 0 : 1, now) > 0) last = now;
    }
  });

  // Devices connect and join; the first of each room creates it.
  std::vector<Dev> devs(static_cast<size_t>(rooms * devices));
  for (size_t i = 0; i < devs.size(); ++i) {
    devs[i].link = ConnectEnet("127.0.0.1", server.port());
    devs[i].link->Send(Encode(Hello{kProtocol, "d" + std::to_string(i)}), false);
    devs[i].speaker = i % devices == 0;
  }
  const int64_t setupEnd = NowUs() + 20'000'000;
  auto pumpAll = [&] {
    for (auto& d : devs) Pump(d, nullptr);
  };
  for (int r = 0; r < rooms; ++r)
    devs[static_cast<size_t>(r) * devices].link->Send(Encode(CreateRoom{"ROOM" + std::to_string(r)}), false);
  for (bool all = false; !all && NowUs() < setupEnd;) {
    pumpAll();
    all = true;
    for (int r = 0; r < rooms; ++r) all &= devs[static_cast<size_t>(r) * devices].joined;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (size_t i = 0; i < devs.size(); ++i)
    if (i % devices) devs[i].link->Send(Encode(JoinRoom{"ROOM" + std::to_string(i / devices)}), false);
  for (bool all = false; !all && NowUs() < setupEnd;) {
    pumpAll();
    all = std::all_of(devs.begin(), devs.end(), [](const Dev& d) { return d.joined; });
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const size_t joined =
      static_cast<size_t>(std::count_if(devs.begin(), devs.end(), [](const Dev& d) { return d.joined; }));
  for (auto& d : devs) d.link->Send(Encode(Instantiate{kFirstDynamicView * d.no, "Rig", {}, false}), false);
  for (int i = 0; i < 200; ++i) pumpAll(), std::this_thread::sleep_for(std::chrono::milliseconds(1));

  // The run: three device threads, each a third of the devices; the server has the fourth core.
  mw::VoiceEncoder enc;
  std::vector<Bytes> tone;
  {
    double phase = 0;
    for (int f = 0; f < 50; ++f) {
      std::vector<float> frame(mw::kVoiceFrame);
      for (float& v : frame)
        v = static_cast<float>(0.3 * std::sin(phase)), phase += 2 * std::numbers::pi * 220 / mw::kVoiceRate;
      tone.push_back(enc.Encode(frame.data()));
    }
  }
  const int64_t start = NowUs(), end = start + static_cast<int64_t>(seconds * 1e6);
  for (auto& d : devs) {
    d.bytes0 = d.link->bytesSent(), d.packets0 = d.link->packetsSent();
    d.nextPose = start + static_cast<int64_t>(std::rand() % 50'000);
    d.nextVoice = start + static_cast<int64_t>(std::rand() % 20'000);
  }
  constexpr int kThreads = 3;
  std::vector<std::vector<int64_t>> lat(kThreads);
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int k = 0; k < kThreads; ++k)
    threads.emplace_back([&, k] {
      while (NowUs() < end) {
        for (size_t i = static_cast<size_t>(k); i < devs.size(); i += kThreads) {
          Dev& d = devs[i];
          const int64_t now = NowUs();
          if (now >= d.nextPose) {  // head and hands: time, position and rotation each
            d.nextPose += 50'000;
            ++d.seq;
            for (ViewId v = 0; v < 3; ++v)
              d.link->Send(Encode(State{kFirstDynamicView * d.no + v, d.seq, Stamped(32)}), true);
          }
          if (d.speaker && now >= d.nextVoice) {
            d.nextVoice += 20'000;
            Bytes frame = Stamped(8);
            const Bytes& opus = tone[d.seq % tone.size()];
            frame.insert(frame.end(), opus.begin(), opus.end());
            d.link->Send(Encode(Voice{d.seq, frame}), true);
          }
          Pump(d, &lat[k]);
        }
      }
    });
  for (auto& t : threads) t.join();
  const double ran = static_cast<double>(NowUs() - start) * 1e-6;
  stop = true;
  serverThread.join();

  std::vector<int64_t> all;
  for (auto& l : lat) all.insert(all.end(), l.begin(), l.end());
  double sumRate = 0, maxRate = 0, speakerRate = 0;
  for (auto& d : devs) {
    // UDP payload plus the IP and UDP headers of each datagram.
    const double rate =
        static_cast<double>(d.link->bytesSent() - d.bytes0 + 28 * (d.link->packetsSent() - d.packets0)) / ran;
    sumRate += rate, maxRate = std::max(maxRate, rate);
    if (d.speaker) speakerRate = std::max(speakerRate, rate);
  }
  size_t within5 = static_cast<size_t>(std::count_if(all.begin(), all.end(), [](int64_t us) { return us <= 5000; }));
  std::printf("rooms %d devices_per_room %d joined %zu seconds %.1f\n", rooms, devices, joined, ran);
  std::printf("relayed_messages %zu per_second %.0f\n", all.size(), static_cast<double>(all.size()) / ran);
  std::printf("relay_ms_p50 %.2f p99 %.2f p99_9 %.2f max %.2f within_5ms %.2f%%\n", Percentile(all, 50),
              Percentile(all, 99), Percentile(all, 99.9), Percentile(all, 100),
              all.empty() ? 0.0 : 100.0 * static_cast<double>(within5) / static_cast<double>(all.size()));
  std::printf("device_bytes_per_second mean %.0f max %.0f speaker %.0f\n", sumRate / static_cast<double>(devs.size()),
              maxRate, speakerRate);
  for (double leg : {20.0, 50.0}) std::printf("voice_added_ms link_leg_%.0fms %.0f\n", leg, VoiceDelayMs(leg));
  return 0;
}
