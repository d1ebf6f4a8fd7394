/*
 * Checks JSON bodies and extracts the few fields callers need, reporting bad input through the
 * return value rather than by exception. The readers share Parse and TextAt, whose null result
 * covers a missing key, a wrong type and a non-object alike. ReadCmsAnswer goes further: it
 * unwraps the array and hands its elements to ReadEntry, which decodes module, step and slot and
 * writes into the caller's map.
 */
#include "session/answers.h"

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>

namespace mw {

namespace {
using json = nlohmann::json;

// With exceptions switched off, malformed text gives a discarded value, which is neither object
// nor array, so the callers' type checks reject it.
json Parse(std::string_view body) { return json::parse(body.begin(), body.end(), nullptr, false); }

// The pointer refers into j, so it holds only while j lives unchanged; callers copy the text
// before their parsed value goes.
const std::string* TextAt(const json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// A whole decimal number in 32 bits, with an optional sign and nothing else around it.
std::optional<int32_t> Decimal(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return std::nullopt;
  int32_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Leftover characters or a value beyond 32 bits fail: "7a" and "2147483648" both give none.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<int32_t> ModuleNumber(const json& m) {
  if (m.is_number_integer()) {
    // Unsigned values are range-checked before any signed conversion: 18446744073709551615 read as
    // int64_t would turn into -1 and pass the test below.
    if (m.is_number_unsigned()) {
      auto u = m.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
      return static_cast<int32_t>(u);
    }
    auto i = m.get<int64_t>();
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(i);
  }
  if (m.is_string()) return Decimal(m.get_ref<const std::string&>());
  return std::nullopt;
}

// One entry; a failure names what was wrong with it.
std::optional<std::string> ReadEntry(const json& e, CmsData& into) {
  if (!e.is_object()) return "an entry is not an object";
  auto m = e.find("module");
  if (m == e.end()) return "an entry has no module";
  auto module = ModuleNumber(*m);
  if (!module) return "an entry's module is not a whole number";
  const std::string* nameText = TextAt(e, "name");
  if (!nameText) return "an entry has no name";
  std::string name = *nameText;
  if (name.find("Step") == std::string::npos) return std::nullopt;  // not a step's text
  // Erasing can join a new "Step", so the search restarts until none is left. "Step12-1" becomes
  // "12-1": step 12, slot 1, stored in content1.
  for (size_t at; (at = name.find("Step")) != std::string::npos;) name.erase(at, 4);
  // The step number is every digit up to the separator, so a module may have more than ten steps.
  size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
  if (digits == 0) return "a step name has no step digit: " + *nameText;
  auto step = Decimal(std::string_view(name).substr(0, digits));
  if (!step) return "a step name's step is not a number: " + *nameText;
  // One separator character and at least one more must follow the digits: "12-" has size 3, less
  // than 4, and fails.
  if (name.size() < digits + 2) return "a step name has no slot: " + *nameText;
  auto slot = Decimal(std::string_view(name).substr(digits + 1));
  if (!slot) return "a step name's slot is not a number: " + *nameText;
  // Indexing creates the record before slot and text are checked, so an entry with slot 5 can
  // leave a step with unset texts, and is then skipped without a failure.
  VandryStepCmsData& record = into[*module][*step];
  if (*slot < 0 || *slot > 2) return std::nullopt;
  const std::string* text = TextAt(e, "moduleCategory");
  if (!text) return "an entry has no text: " + *nameText;
  (*slot == 0 ? record.content0 : *slot == 1 ? record.content1 : record.content2) = *text;
  return std::nullopt;
}
}  // namespace

std::string VandryStepCmsData::LogContent() const {
  return content0.value_or("") + " | " + content1.value_or("") + " | " + content2.value_or("");
}

std::optional<LoginAnswer> ReadLoginAnswer(std::string_view body) {
  json j = Parse(body);
  const std::string* token = TextAt(j, "token");
  // The contains test comes first because operator[] on a mutable object would insert a null for a
  // missing key.
  const std::string* name = j.is_object() && j.contains("user") ? TextAt(j["user"], "userName") : nullptr;
  if (!token || token->empty() || !name) return std::nullopt;
  return LoginAnswer{*name, *token};
}

std::optional<TokenUser> ReadTokenCheckAnswer(std::string_view body) {
  json j = Parse(body);
  if (!j.is_object() || !j.contains("user")) return std::nullopt;
  const json& user = j["user"];
  const std::string* name = TextAt(user, "userName");
  if (!name) return std::nullopt;
  // Roles of a wrong type count as absent here, whereas ReadRoles refuses them.
  const std::string* roles = TextAt(user, "roles");
  return TokenUser{*name, roles ? *roles : std::string()};
}

std::optional<std::string> ReadRoles(std::string_view body) {
  const json j = Parse(body);
  if (!j.is_object()) return std::nullopt;
  if (!j.contains("roles")) return std::string();
  const std::string* r = TextAt(j, "roles");
  if (!r) return std::nullopt;
  return *r;
}

std::string ReadMessage(std::string_view body) {
  const json j = Parse(body);
  const std::string* m = TextAt(j, "message");
  return m ? *m : std::string();
}

std::optional<std::string> ReadPinAnswer(std::string_view body) {
  const json j = Parse(body);
  const std::string* t = TextAt(j, "token");
  if (!t || t->empty()) return std::nullopt;
  return *t;
}

std::optional<std::string> ReadCmsAnswer(std::string_view body, CmsData& into) {
  json outer = Parse(body);
  if (!outer.is_array()) return std::string("the answer is not a JSON array");
  if (outer.empty() || !outer[0].is_object() || !outer[0].contains("data"))
    return std::string("the answer's first element has no data");
  const json& data = outer[0]["data"];
  // The data may be an array or a string that itself holds JSON, which needs a second parse.
  json entries = data.is_string() ? Parse(data.get_ref<const std::string&>()) : data;
  if (!entries.is_array()) return std::string("the answer's data is not an array");
  // The first failure ends the reading; a later entry for the same module, step and slot
  // overwrites the earlier text.
  for (const json& e : entries)
    if (auto failure = ReadEntry(e, into)) return failure;
  return std::nullopt;
}

}  // namespace mw
