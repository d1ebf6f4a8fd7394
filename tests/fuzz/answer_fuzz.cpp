// Fuzz target for the readers of the platform's answers: any bytes must read as an answer or
// be refused, never crash or loop.
//   build/<preset>/bin/answer_fuzz [corpus folder]
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "session/answers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(bytes), size);
  (void)mw::ReadLoginAnswer(body);
  (void)mw::ReadTokenCheckAnswer(body);
  (void)mw::ReadRoles(body);
  (void)mw::ReadMessage(body);
  (void)mw::ReadPinAnswer(body);
  mw::CmsData data;
  (void)mw::ReadCmsAnswer(body, data);
  for (auto& [module, steps] : data)
    for (auto& [step, record] : steps) (void)record.LogContent();
  return 0;
}
