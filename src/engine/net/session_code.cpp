/*
 * Draws room codes at random and brings typed ones to upper case so that they match.
 */
#include "engine/net/session_code.h"

#include <sodium.h>

#include <cstring>
#include <stdexcept>

namespace mw::net {

std::string NewSessionCode() {
  // sodium_init returns 1 when already initialised, so calling it each time is harmless.
  if (sodium_init() < 0) throw std::runtime_error("the random source is not available");
  const auto n = static_cast<uint32_t>(std::strlen(kCodeAlphabet));
  std::string code(kCodeLength, ' ');
  for (char& c : code) c = kCodeAlphabet[randombytes_uniform(n)];
  return code;
}

std::string TypedSessionCode(std::string typed) {
  for (char& c : typed)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return typed;
}

}  // namespace mw::net
