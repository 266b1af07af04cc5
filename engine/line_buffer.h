// Fixed-width character fields, blank padded.
//
// Receiver files are read through fields of a fixed width: a line is seen as
// its first 512 characters, padded with blanks. A blank is the space
// character only; a tab is not blank.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace pelk {

constexpr char kBlank = ' ';
constexpr std::size_t kLineLength = 512;

// `text` without its trailing blanks.
inline std::string_view trimmed(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == kBlank)
    --end;
  return text.substr(0, end);
}

// `text` with its leading blanks moved to its end, then trimmed: what is left
// is the text between its first and last non-blank character.
inline std::string_view leftAdjustedTrimmed(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && text[begin] == kBlank)
    ++begin;
  return trimmed(text.substr(begin));
}

// A field also knows how far the characters put into it reach: everything
// after that is blank, so trimming looks only at what was put in, not at a
// line buffer's hundreds of padding blanks.
template <std::size_t N>
class Field {
 public:
  std::array<char, N> chars;  // writers keep every character past the content blank

  Field() { chars.fill(kBlank); }
  explicit Field(std::string_view text) : Field() { assign(text); }

  // The first N characters of `text`, padded with blanks.
  void assign(std::string_view text) {
    std::size_t n = std::min(text.size(), N);
    std::copy_n(text.data(), n, chars.data());
    setUsed(n);
  }

  // For readers that copy straight into `chars`: its first `n` characters
  // are now the content; blank whatever an earlier, longer content left.
  // The reader itself leaves nothing but blanks from `n` on.
  void setUsed(std::size_t n) {
    if (n < used_) std::fill(chars.begin() + n, chars.begin() + used_, kBlank);
    used_ = n;
  }

  std::string_view view() const { return std::string_view(chars.data(), N); }
  std::string_view trimmedView() const { return trimmed(view().substr(0, used_)); }
  bool isBlank() const { return trimmedView().empty(); }

  // Columns `first` to `last`, counted from 1.
  std::string_view columns(std::size_t first, std::size_t last) const {
    return view().substr(first - 1, last - first + 1);
  }
  char column(std::size_t n) const { return chars[n - 1]; }

  bool operator==(const Field& other) const { return chars == other.chars; }
  bool operator!=(const Field& other) const { return chars != other.chars; }

 private:
  std::size_t used_ = 0;
};

using LineBuffer = Field<kLineLength>;

}  // namespace pelk
