/*
 * Turns messages into bytes and back. A message is one byte with its index in the variant, then
 * its fields in the order its Fields overload lists them; that overload runs with a Writer to
 * encode and a Reader to decode. The order of the variant's alternatives and of the fields is
 * therefore the wire format, and both ends must agree on it. A Reader that meets a bad or short
 * field clears `ok` for good and reads on harmlessly, so validity is tested once, in DecodeKind,
 * after the last field.
 */
#include "engine/net/wire.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace mw::net {

namespace {

// Each message lists its fields once; the same list writes and reads it.
struct Writer {
  Bytes& out;
  void operator()(uint8_t v) { out.push_back(v); }
  void operator()(bool v) { out.push_back(v ? 1 : 0); }
  void operator()(uint16_t v) { Raw(v, 2); }
  void operator()(uint32_t v) { Raw(v, 4); }
  void operator()(int32_t v) { Raw(static_cast<uint32_t>(v), 4); }
  void operator()(float v) { Raw(std::bit_cast<uint32_t>(v), 4); }
  void operator()(Target v) { out.push_back(static_cast<uint8_t>(v)); }
  void operator()(const std::string& s) { Length(s.size()), out.insert(out.end(), s.begin(), s.end()); }
  void operator()(const Bytes& b) { Length(b.size()), out.insert(out.end(), b.begin(), b.end()); }
  // Lengths and counts travel as two bytes, so 65535 is the largest that can be expressed.
  void Length(size_t n) { Raw(static_cast<uint32_t>(n), 2); }
  // Low byte first by shifting, whatever the machine's own byte order: 0x1234 in two bytes goes
  // out as 0x34, 0x12.
  void Raw(uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
};

struct Reader {
  std::span<const uint8_t> in;
  size_t at = 0;
  bool ok = true;
  bool Take(size_t n) {
    // `at` never passes the end, so the subtraction cannot wrap, while `at + n` could for a huge
    // n.
    if (!ok || in.size() - at < n) return ok = false;
    return true;
  }
  uint32_t Raw(int n) {
    if (!Take(n)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint32_t>(in[at + i]) << (8 * i);
    at += n;
    return v;
  }
  void operator()(uint8_t& v) { v = static_cast<uint8_t>(Raw(1)); }
  void operator()(bool& v) {
    uint32_t b = Raw(1);
    // Only 0 and 1 are accepted, so a flag has a single encoding.
    if (b > 1) ok = false;
    v = b == 1;
  }
  void operator()(uint16_t& v) { v = static_cast<uint16_t>(Raw(2)); }
  void operator()(uint32_t& v) { v = Raw(4); }
  void operator()(int32_t& v) { v = static_cast<int32_t>(Raw(4)); }
  void operator()(float& v) {
    v = std::bit_cast<float>(Raw(4));
    if (!std::isfinite(v)) ok = false;  // no NaN or infinity crosses the network
  }
  void operator()(Target& v) {
    uint32_t t = Raw(1);
    // Relies on Master being the last target; one added after it would be refused here until the
    // bound moves.
    if (t > static_cast<uint32_t>(Target::Master)) return void(ok = false);
    v = static_cast<Target>(t);
  }
  void operator()(std::string& s) { Chars(s, kMaxText); }
  void operator()(Bytes& b) {
    size_t n = Raw(2);
    if (n > kMaxBlob || !Take(n)) return void(ok = false);
    b.assign(in.begin() + at, in.begin() + at + n);
    at += n;
  }
  void Chars(std::string& s, size_t max) {
    size_t n = Raw(2);
    if (n > max || !Take(n)) return void(ok = false);
    s.assign(reinterpret_cast<const char*>(in.data() + at), n);
    at += n;
  }
  // A list's length, refused above `max`.
  size_t Count(size_t max) {
    // Gives 0 on failure, so that List sizes its vector to nothing instead of to a refused count.
    size_t n = Raw(2);
    if (n > max) ok = false;
    return ok ? n : 0;
  }
};

// A name field: checked as a name when read.
struct Name {
  std::string& s;
};
// Names are checked on reading only: one that breaks the rules is written as it is, and the
// receiver then refuses the whole message.
void Io(Writer& w, Name n) { w(n.s); }
void Io(Reader& r, Name n) {
  r.Chars(n.s, kMaxName);
  if (r.ok && !IsPlainName(n.s)) r.ok = false;
}
// A name that may be empty (a room without a scene yet).
struct OptName {
  std::string& s;
};
void Io(Writer& w, OptName n) { w(n.s); }
void Io(Reader& r, OptName n) {
  r.Chars(n.s, kMaxName);
  if (r.ok && !n.s.empty() && !IsPlainName(n.s)) r.ok = false;
}
// Free text such as display names and property values, which unlike a Name may be empty or hold
// spaces and non-ASCII characters. These wrappers hold a reference and exist to select the
// matching Io overload.
struct Text {
  std::string& s;
};
void Io(Writer& w, Text t) { w(t.s); }
void Io(Reader& r, Text t) {
  r(t.s);
  if (r.ok && !IsPlainText(t.s)) r.ok = false;
}
template <class IO>
void Io(IO& io, Pose& p) {
  for (float& f : p.position) io(f);
  for (float& f : p.rotation) io(f);
}
template <class IO, class T, class F>
void List(IO& io, std::vector<T>& v, size_t max, F each) {
  // Writing sends the count and reading resizes to it, after which both walk the elements with the
  // same `each`. `max` is enforced on reading only and bounds the memory that a short packet can
  // claim.
  if constexpr (std::is_same_v<IO, Writer>) {
    io.Length(v.size());
  } else {
    v.resize(io.Count(max));
  }
  for (auto& e : v) each(e);
}

// The leading byte is the index of the held type, so the cases of the reading overload must follow
// the order of Value's alternatives.
void Io(Writer& w, Value& v) {
  w(static_cast<uint8_t>(v.index()));
  std::visit([&](auto& x) { w(x); }, v);
}
void Io(Reader& r, Value& v) {
  uint8_t kind = 0;
  r(kind);
  switch (kind) {
    case 0:
      // The assignment has to come first: it makes this alternative the active one, without which
      // std::get would throw.
      v = int32_t{}, r(std::get<0>(v));
      break;
    case 1:
      v = float{}, r(std::get<1>(v));
      break;
    case 2:
      v = bool{}, r(std::get<2>(v));
      break;
    case 3:
      v = std::string{}, Io(r, Text{std::get<3>(v)});
      break;
    default:
      r.ok = false;
  }
}

template <class IO>
void Io(IO& io, Participant& p) {
  io(p.no), Io(io, Text{p.name});
}
template <class IO>
void Io(IO& io, ObjectRecord& o) {
  io(o.instance), Io(io, Name{o.templ}), io(o.creator), Io(io, o.pose);
}
template <class IO>
void Io(IO& io, OwnerRecord& o) {
  io(o.view), io(o.owner);
}

// clang-format off
template <class IO> void Fields(IO& io, Hello& m) { io(m.protocol), Io(io, Text{m.name}); }
template <class IO> void Fields(IO& io, CreateRoom& m) { Io(io, Name{m.room}); }
template <class IO> void Fields(IO& io, JoinRoom& m) { Io(io, Name{m.room}); }
// No fields, so the whole message is its kind byte; anything after it makes decoding fail.
template <class IO> void Fields(IO&, LeaveRoom&) {}
template <class IO> void Fields(IO& io, SetProperty& m) { Io(io, Name{m.key}), Io(io, Text{m.value}); }
template <class IO> void Fields(IO& io, LoadScene& m) { Io(io, Name{m.scene}); }
template <class IO> void Fields(IO& io, Instantiate& m) { io(m.instance), Io(io, Name{m.templ}), Io(io, m.pose), io(m.roomObject); }
template <class IO> void Fields(IO& io, Destroy& m) { io(m.instance); }
template <class IO> void Fields(IO& io, TakeOwnership& m) { io(m.view); }
template <class IO> void Fields(IO& io, Call& m) {
  io(m.view), Io(io, Name{m.name}), io(m.target), io(m.kept);
  List(io, m.args, kMaxArgs, [&](Value& v) { Io(io, v); });
  List(io, m.path, kMaxPath, [&](uint16_t& i) { io(i); });
}
template <class IO> void Fields(IO& io, State& m) { io(m.view), io(m.seq), io(m.data); }
template <class IO> void Fields(IO& io, Voice& m) { io(m.seq), io(m.data); }
template <class IO> void Fields(IO& io, Ping& m) { io(m.stamp); }

template <class IO> void Fields(IO&, Welcome&) {}
template <class IO> void Fields(IO& io, Joined& m) {
  // The scene is an OptName because a room may not have loaded one yet; a plain Name would make
  // such a snapshot undecodable.
  Io(io, Name{m.room}), io(m.you), io(m.master), Io(io, OptName{m.scene});
  List(io, m.participants, 1024, [&](Participant& p) { Io(io, p); });
  // The limits apply to the list as a whole: with 65 properties the entire snapshot is refused,
  // not just the last entry.
  List(io, m.properties, 64, [&](auto& p) { Io(io, Name{p.first}), Io(io, Text{p.second}); });
  List(io, m.objects, 4096, [&](ObjectRecord& o) { Io(io, o); });
  List(io, m.owners, 65535, [&](OwnerRecord& o) { Io(io, o); });
}
template <class IO> void Fields(IO& io, JoinFailed& m) { Io(io, Text{m.reason}); }
template <class IO> void Fields(IO& io, PeerEntered& m) { Io(io, m.who); }
template <class IO> void Fields(IO& io, PeerLeft& m) { io(m.no); }
template <class IO> void Fields(IO& io, MasterChanged& m) { io(m.no); }
template <class IO> void Fields(IO& io, PropertyChanged& m) { Io(io, Name{m.key}), Io(io, Text{m.value}); }
template <class IO> void Fields(IO& io, SceneChanged& m) { Io(io, Name{m.scene}); }
template <class IO> void Fields(IO& io, Created& m) { Io(io, m.object); }
template <class IO> void Fields(IO& io, Destroyed& m) { io(m.instance); }
template <class IO> void Fields(IO& io, OwnerChanged& m) { Io(io, m.record); }
// Call as the receivers see it: the sender takes the lead, and target and kept are not passed on.
template <class IO> void Fields(IO& io, CallFrom& m) {
  io(m.sender), io(m.view), Io(io, Name{m.name});
  List(io, m.args, kMaxArgs, [&](Value& v) { Io(io, v); });
  List(io, m.path, kMaxPath, [&](uint16_t& i) { io(i); });
}
template <class IO> void Fields(IO& io, StateFrom& m) { io(m.sender), io(m.view), io(m.seq), io(m.data); }
template <class IO> void Fields(IO& io, VoiceFrom& m) { io(m.sender), io(m.seq), io(m.data); }
template <class IO> void Fields(IO& io, Pong& m) { io(m.stamp); }
// clang-format on

template <class V>
Bytes EncodeAny(const V& m) {
  Bytes out;
  out.reserve(64);
  Writer w{out};
  w(static_cast<uint8_t>(m.index()));
  // Fields takes its message by non-const reference because a Reader fills it. With a Writer
  // nothing is modified, so casting the const away is sound.
  std::visit([&](const auto& x) { Fields(w, const_cast<std::remove_cvref_t<decltype(x)>&>(x)); }, m);
  return out;
}

template <class V, size_t I = 0>
std::optional<V> DecodeKind(size_t kind, Reader& r) {
  // Turns the run-time kind into a type by trying each alternative in turn: kind 2 passes 0 and 1,
  // then builds and reads the third. A kind past the last one ends in nullopt.
  if constexpr (I < std::variant_size_v<V>) {
    if (kind == I) {
      std::variant_alternative_t<I, V> m;
      Fields(r, m);
      // Leftover bytes are refused as well, so a message must fill its packet exactly.
      if (!r.ok || r.at != r.in.size()) return std::nullopt;
      return V(std::move(m));
    }
    return DecodeKind<V, I + 1>(kind, r);
  } else {
    return std::nullopt;
  }
}

template <class V>
std::optional<V> DecodeAny(std::span<const uint8_t> b) {
  if (b.empty() || b.size() > kMaxSnapshot) return std::nullopt;
  Reader r{b};
  uint8_t kind = 0;
  r(kind);
  return DecodeKind<V>(kind, r);
}

}  // namespace

Bytes Encode(const ToServer& m) { return EncodeAny(m); }
Bytes Encode(const ToDevice& m) { return EncodeAny(m); }
std::optional<ToServer> DecodeToServer(std::span<const uint8_t> b) {
  // Devices send no snapshots, so this direction has the tighter limit, tested before anything is
  // parsed.
  if (b.size() > kMaxPacket) return std::nullopt;
  return DecodeAny<ToServer>(b);
}
// A room's snapshot for a joiner may run past one packet; the transports fragment it.
std::optional<ToDevice> DecodeToDevice(std::span<const uint8_t> b) { return DecodeAny<ToDevice>(b); }

// Both kinds carry their own sequence number, by which a receiver can tell a late or missing one.
bool IsUnreliable(const ToServer& m) { return std::holds_alternative<State>(m) || std::holds_alternative<Voice>(m); }
bool IsUnreliable(const ToDevice& m) {
  return std::holds_alternative<StateFrom>(m) || std::holds_alternative<VoiceFrom>(m);
}

// Printable ASCII without the space, 1 to kMaxName bytes: "main-hall" passes, "main hall" does
// not. Bytes from 0x80 up fail whether char is signed or not.
bool IsPlainName(std::string_view s) {
  if (s.empty() || s.size() > kMaxName) return false;
  for (char c : s)
    if (c < 0x21 || c > 0x7e) return false;
  return true;
}

// Accepts well-formed UTF-8 without control characters, so tabs and line breaks are refused too.
// The limit counts bytes, not characters, and empty text passes.
bool IsPlainText(std::string_view s) {
  if (s.size() > kMaxText) return false;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or an
    // impossible lead.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    if (n == 1 && (c < 0x20 || c == 0x7f)) return false;
    // Keeps the lead byte's payload bits, and each continuation byte adds six: E2 82 AC gives 2,
    // then 0x82, then 0x20AC.
    uint32_t cp = n == 1 ? c : c & (0x7f >> n);
    for (size_t k = 1; k < n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d >> 6) != 2) return false;
      cp = (cp << 6) | (d & 0x3f);
    }
    // Overlong forms, surrogates and C1 controls are refused too.
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin holds the smallest code point that needs n bytes: C0 AF decodes to 0x2F, below 0x80, so
    // this second spelling of a slash is refused.
    if (cp < kMin[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff) || (cp >= 0x80 && cp < 0xa0)) return false;
    i += n;
  }
  return true;
}

}  // namespace mw::net
