/*
 * Runs the workshop untouched for three seconds; any log line not at Info level fails it.
 */
#include "workshop_fixture.h"

namespace mw::test {
namespace {

TEST(Workshop, OpensAndRunsOnItsOwn) {
  Workshop s;
  s.Seconds(3);
  for (auto& l : s.w.log().lines())
    if (l.level != LogLevel::Info) ADD_FAILURE() << l.text;
}

}  // namespace
}  // namespace mw::test
