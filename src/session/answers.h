#pragma once
// Readers of the training platform's answers. Pure functions over the body text, so that the
// session, the tests and the fuzzer read answers the same way.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace mw {

// The content record of one step: three texts (unset: empty optional).
class VandryStepCmsData {
 public:
  std::optional<std::string> content0, content1, content2;
  // The three texts joined by " | " (unset ones as empty text).
  std::string LogContent() const;
};

using CmsModuleData = std::map<int32_t, VandryStepCmsData>;
using CmsData = std::map<int32_t, CmsModuleData>;

// Answer of the user-name login: status 200 with `user.userName` and `token`.
struct LoginAnswer {
  std::string userName, token;
};
std::optional<LoginAnswer> ReadLoginAnswer(std::string_view body);

// Answer of the token check: `user.userName` and `user.roles` (absent roles: empty).
struct TokenUser {
  std::string userName, roles;
};
std::optional<TokenUser> ReadTokenCheckAnswer(std::string_view body);

// `roles` of the device registration's answer: empty when absent. None when the answer cannot
// be read: not a JSON object, or `roles` is there but not text.
std::optional<std::string> ReadRoles(std::string_view body);
// `message` of an error answer; absent, not text or not JSON: empty.
std::string ReadMessage(std::string_view body);
// `token` of the PIN login's answer; none when absent, empty or not text.
std::optional<std::string> ReadPinAnswer(std::string_view body);

// Reads the content answer into `into`, merging with what it holds. Entries read before a
// failure stay. Returns the failure's description, or none when the whole answer was read.
std::optional<std::string> ReadCmsAnswer(std::string_view body, CmsData& into);

}  // namespace mw
