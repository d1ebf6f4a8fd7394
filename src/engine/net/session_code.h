#pragma once
// Session codes: the names of rooms that trainees type. Six characters, each drawn uniformly from
// an alphabet without O and 0, from libsodium's cryptographic random source.
#include <string>

namespace mw::net {

inline constexpr const char* kCodeAlphabet = "ABCDEFGHIJKLMNPQRSTUVWXYZ123456789";
inline constexpr int kCodeLength = 6;

std::string NewSessionCode();

}  // namespace mw::net
