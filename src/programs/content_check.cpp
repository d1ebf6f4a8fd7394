// content-check [dir]: reports every error of a content folder as `file:line: what is wrong`,
// then a summary; exit status 1 on any error.
#include "engine/content/content_check.h"

#include <cstdio>

#include "engine/scene/log.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: content-check [dir]\n");
    return 2;
  }
  mw::Log::SetDefaultEcho(false);
  const char* dir = argc > 1 ? argv[1] : "content";
  mw::CheckReport report = mw::CheckContent(dir);
  for (const std::string& e : report.errors) std::printf("%s\n", e.c_str());
  std::printf("content-check: %s\n", report.Summary().c_str());
  return report.errors.empty() ? 0 : 1;
}
