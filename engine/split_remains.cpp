/*
 * Builds the one or two sentences that tell a user what a stopped split left behind. remainsWords
 * chooses a sentence on replaced files, or else on kept earlier files, then adds one on new files,
 * joined by a space. Names are shown without their folder, four at most.
 */
#include "split_remains.h"

namespace pelk {

namespace {

// Names this many files at most; the rest are counted.
constexpr std::size_t kNamesShown = 4;

// Splits at either slash or backslash, so paths in both styles give their last part.
std::string nameOf(const std::string& path) {
  std::size_t separator = path.find_last_of("/\\");
  return printable(separator == std::string::npos ? path : path.substr(separator + 1));
}

// "A", "A and B", "A, B and C", "A, B, C and 9 more files".
std::string listOf(const std::vector<std::string>& paths) {
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < paths.size() && i < kNamesShown; ++i)
    shown.push_back(nameOf(paths[i]));
  // The fourth name gives way to the count of all the rest: with 9 paths, 3 names stay and "6 more
  // files" follows.
  if (paths.size() > kNamesShown) {
    shown.pop_back();
    shown.push_back(std::to_string(paths.size() - shown.size()) + " more files");
  }
  std::string list;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (i > 0) list += i + 1 == shown.size() ? " and " : ", ";
    list += shown[i];
  }
  return list;
}

// The files counted are those the split had begun to replace: it never
// touched the others.
std::string kept(std::uint64_t count) {
  return "Every file there from an earlier split was kept as it was; this split had begun to "
         "replace " +
         std::to_string(count) + " of them.";
}

std::string replaced(const std::vector<std::string>& paths) {
  return listOf(paths) + (paths.size() == 1 ? " was" : " were") +
         " replaced with this split's complete content; the other files there from an earlier "
         "split were kept as they were.";
}

std::string made(const SplitRemains& remains) {
  const bool one = remains.made.size() == 1;
  std::string text = listOf(remains.made) + (one ? " is new and " : " are new and ");
  if (remains.allBlocksCopied) return text + "complete.";
  return text + (one ? "holds" : "hold") + " only the blocks before line " +
         groupedDigits(remains.before.line) + ".";
}

}  // namespace

std::string remainsWords(const SplitRemains& remains) {
  if (!remains.stopped) return "";
  std::vector<std::string> sentences;
  // When files were replaced, the kept count is not told at all.
  if (!remains.replaced.empty()) {
    sentences.push_back(replaced(remains.replaced));
  } else if (remains.keptEarlier > 0) {
    sentences.push_back(kept(remains.keptEarlier));
  }
  if (!remains.made.empty()) sentences.push_back(made(remains));
  // Only a stopped split gets here, so the user is still told something even when no file was
  // touched.
  if (sentences.empty()) return "Nothing was written.";
  std::string words;
  for (const std::string& sentence : sentences)
    words += (words.empty() ? "" : " ") + sentence;
  return words;
}

}  // namespace pelk
