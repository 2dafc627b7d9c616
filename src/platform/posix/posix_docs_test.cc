// The figures the documents give for the group commit are the platform's
// own: each document that tells the bound of a batch says the same as
// GroupCommit, so that a change of the bound shows up here.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/group_commit.h"
#include "support/source_text.h"

namespace prtupg {
namespace {

// The document as running text: troff's font requests and escapes left
// out, every run of blanks and line ends one blank.
std::string document_text(const std::string& path) {
  std::string flowed =
      std::regex_replace(source_file(path), std::regex(R"(\\f[BIRP]|\n\.[A-Z]+ ?)"), " ");
  return std::regex_replace(flowed, std::regex(R"(\s+)"), " ");
}

TEST(DocumentedFigures, TheBoundOfABatchIsThePlatformsInEveryDocument) {
  const std::regex bound(R"(batch(?:es of up to| holds) (\d[\d,]*) files or (\d+) MiB)");
  for (const char* path : {"README.md", "man/prtupg.1", "docs/recovery.md"}) {
    std::string text = document_text(path);
    auto found = std::sregex_iterator(text.begin(), text.end(), bound);
    ASSERT_NE(found, std::sregex_iterator()) << path << " tells no bound of a batch";
    for (auto it = found; it != std::sregex_iterator(); ++it) {
      std::string files = std::regex_replace((*it)[1].str(), std::regex(","), "");
      EXPECT_EQ(std::stoul(files), GroupCommit::kMaxFiles) << path << ": " << it->str();
      EXPECT_EQ(std::stoul((*it)[2].str()) << 20, GroupCommit::kMaxBytes)
          << path << ": " << it->str();
    }
    // No other figure for the batch's size anywhere in it.
    const std::regex any_size(R"(batch(?:es)? of (?:up to )?(\d[\d,]*))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), any_size);
         it != std::sregex_iterator(); ++it) {
      std::string files = std::regex_replace((*it)[1].str(), std::regex(","), "");
      EXPECT_EQ(std::stoul(files), GroupCommit::kMaxFiles) << path << ": " << it->str();
    }
  }
}

}  // namespace
}  // namespace prtupg
