#pragma once
// The room protocol's messages and their compact binary form. Every message is one packet:
// a kind byte and its fields, little-endian, texts and blobs prefixed by their length. A
// decoder takes only what a well-formed packet of that kind holds: a short, long or otherwise
// malformed packet is refused whole, so a peer's bytes never reach the room half-read.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace mw::net {

inline constexpr uint16_t kProtocol = 3;
inline constexpr size_t kMaxPacket = 1200;        // below a path's usual MTU; the server refuses more
inline constexpr size_t kMaxSnapshot = 1u << 20;  // a full room's state for a joiner, in fragments
inline constexpr size_t kMaxName = 64;            // room, participant, template, call and scene names
inline constexpr size_t kMaxText = 256;           // a text argument or property value
inline constexpr size_t kMaxArgs = 12;            // a mirrored call: its own, then its sender's step mark
inline constexpr size_t kMaxBlob = 1000;          // state and voice payloads
inline constexpr size_t kMaxPath = 16;            // levels of a call's object below its view's

// A participant's number in its room: 1 for the first to join, never reused in that room.
using PeerNo = uint16_t;
// The id of a shared object, the same on every device. Scene objects carry ids below
// kFirstDynamicView; objects created at run time get theirs from their creator's range.
using ViewId = uint32_t;
inline constexpr ViewId kFirstDynamicView = 1u << 20;
inline constexpr ViewId kViewsPerInstance = 64;  // views one created object may carry
// Views of objects a participant creates: [kFirstDynamicView * no, kFirstDynamicView * (no + 1)).
inline constexpr bool InRangeOf(ViewId v, PeerNo no) { return v / kFirstDynamicView == no; }

enum class Target : uint8_t { Others, All, Master };

// An argument of a remote call.
using Value = std::variant<int32_t, float, bool, std::string>;
using Values = std::vector<Value>;
// Where a call's receiver sits below the object of its view: child indices, outermost first;
// empty for the view's own object.
using NodePath = std::vector<uint16_t>;

struct Pose {
  std::array<float, 3> position{};
  std::array<float, 4> rotation{1, 0, 0, 0};  // w, x, y, z
};

// ---- device to server ----
struct Hello {
  uint16_t protocol = kProtocol;
  std::string name;  // shown to the others as plain text
};
struct CreateRoom {
  std::string room;
};
struct JoinRoom {
  std::string room;
};
struct LeaveRoom {};
struct SetProperty {  // master only
  std::string key, value;
};
struct LoadScene {  // master only
  std::string scene;
};
struct Instantiate {
  ViewId instance = 0;  // first view id of the copy, a multiple of kViewsPerInstance
  std::string templ;
  Pose pose;
  bool roomObject = false;  // kept when its creator leaves; master only
};
struct Destroy {
  ViewId instance = 0;
};
struct TakeOwnership {
  ViewId view = 0;
};
struct Call {
  ViewId view = 0;
  std::string name;
  Target target = Target::Others;
  bool kept = false;
  Values args;
  NodePath path;
};
struct State {  // unreliable, sequenced; from the view's owner
  ViewId view = 0;
  uint16_t seq = 0;
  std::vector<uint8_t> data;
};
struct Voice {  // unreliable, sequenced: one Opus frame
  uint16_t seq = 0;
  std::vector<uint8_t> data;
};
struct Ping {
  uint32_t stamp = 0;  // the sender's clock, milliseconds
};

// ---- server to device ----
struct Welcome {};  // in the lobby
struct Participant {
  PeerNo no = 0;
  std::string name;
};
struct ObjectRecord {
  ViewId instance = 0;
  std::string templ;
  PeerNo creator = 0;  // 0: a room object
  Pose pose;
};
struct OwnerRecord {
  ViewId view = 0;
  PeerNo owner = 0;
};
struct Joined {
  std::string room;
  PeerNo you = 0;
  PeerNo master = 0;
  std::string scene;  // empty: none loaded yet
  std::vector<Participant> participants;
  std::vector<std::pair<std::string, std::string>> properties;
  std::vector<ObjectRecord> objects;
  std::vector<OwnerRecord> owners;
};
struct JoinFailed {
  std::string reason;
};
struct PeerEntered {
  Participant who;
};
struct PeerLeft {
  PeerNo no = 0;
};
struct MasterChanged {
  PeerNo no = 0;
};
struct PropertyChanged {
  std::string key, value;
};
struct SceneChanged {
  std::string scene;
};
struct Created {
  ObjectRecord object;
};
struct Destroyed {
  ViewId instance = 0;
};
struct OwnerChanged {
  OwnerRecord record;
};
struct CallFrom {
  PeerNo sender = 0;
  ViewId view = 0;
  std::string name;
  Values args;
  NodePath path;
};
struct StateFrom {
  PeerNo sender = 0;
  ViewId view = 0;
  uint16_t seq = 0;
  std::vector<uint8_t> data;
};
struct VoiceFrom {
  PeerNo sender = 0;
  uint16_t seq = 0;
  std::vector<uint8_t> data;
};
struct Pong {
  uint32_t stamp = 0;
};

using ToServer = std::variant<Hello, CreateRoom, JoinRoom, LeaveRoom, SetProperty, LoadScene, Instantiate, Destroy,
                              TakeOwnership, Call, State, Voice, Ping>;
using ToDevice = std::variant<Welcome, Joined, JoinFailed, PeerEntered, PeerLeft, MasterChanged, PropertyChanged,
                              SceneChanged, Created, Destroyed, OwnerChanged, CallFrom, StateFrom, VoiceFrom, Pong>;

using Bytes = std::vector<uint8_t>;
Bytes Encode(const ToServer& m);
Bytes Encode(const ToDevice& m);
// Nullopt for anything but exactly one well-formed message.
std::optional<ToServer> DecodeToServer(std::span<const uint8_t> b);
std::optional<ToDevice> DecodeToDevice(std::span<const uint8_t> b);

// Streams and voice go unreliable; everything else reliable and in order.
bool IsUnreliable(const ToServer& m);
bool IsUnreliable(const ToDevice& m);

// A name as the room accepts it: 1 to kMaxName bytes of printable ASCII.
bool IsPlainName(std::string_view s);
// A text argument: valid UTF-8 without control characters, at most kMaxText bytes.
bool IsPlainText(std::string_view s);

// Newer than `than` in a 16-bit sequence that wraps.
inline bool SeqNewer(uint16_t seq, uint16_t than) { return static_cast<int16_t>(seq - than) > 0; }

}  // namespace mw::net
