/*
 * Gives each test its own temporary root, with helpers to write content, scan it for clips, build
 * them and count the results.
 */
#pragma once
// A scratch content folder and clip cache, removed afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/clip_builder.h"
#include "engine/audio/clip_files.h"

namespace mw::test {

class ClipFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetDefaultEcho(false);
    std::string tmpl = (std::filesystem::temp_directory_path() / "clips-XXXXXX").string();
    // mkdtemp fills in the X characters in place and creates the folder, so it needs the string's
    // writable buffer, and the root is read from it afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
    content = root / "content";
    cache = root / "cache";
    // Only the content folder is made, so a test starts with no cache folder.
    std::filesystem::create_directories(content);
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  void Write(const std::string& relative, const std::string& bytes) {
    const auto path = content / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::vector<DeclaredClip> Scan() {
    std::vector<std::string> errors;
    auto clips = FindDeclaredClips(content, errors);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    return clips;
  }
  ClipBuildReport Build() { return BuildClips(Scan(), {content, cache, 0}); }
  size_t CachedFiles() const {
    size_t n = 0;
    std::error_code ec;
    // With an error code, a missing cache folder gives an empty walk and a count of 0 instead of
    // an exception.
    for (auto& e : std::filesystem::directory_iterator(cache, ec)) n += e.path().extension() == ".wav";
    return n;
  }

  std::filesystem::path root, content, cache;
};

}  // namespace mw::test
