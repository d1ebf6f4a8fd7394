#pragma once
// Session codes: the names of rooms that trainees type. Six characters, each drawn uniformly from
// an alphabet without O and 0, from libsodium's cryptographic random source.
#include <string>

namespace mw::net {

inline constexpr const char* kCodeAlphabet = "ABCDEFGHIJKLMNPQRSTUVWXYZ123456789";
inline constexpr int kCodeLength = 6;

std::string NewSessionCode();
// A code as the trainee typed it, in the alphabet's case: codes are taken without regard to case.
std::string TypedSessionCode(std::string typed);

}  // namespace mw::net
