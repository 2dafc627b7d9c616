#include "platform/win32/win32_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "platform/cp437.h"

namespace prtupg {

namespace {

// The table of cp437.h turned round: (character, byte) sorted by character.
class ReverseTable {
 public:
  ReverseTable() {
    for (int byte = 0x01; byte <= 0xFF; ++byte) {
      entries_[static_cast<size_t>(byte - 1)] = {
          static_cast<wchar_t>(cp437_to_unicode(static_cast<uint8_t>(byte))),
          static_cast<char>(byte)};
    }
    std::sort(entries_.begin(), entries_.end());
  }
  std::optional<char> find(wchar_t c) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), c,
                               [](const auto& entry, wchar_t key) { return entry.first < key; });
    if (it == entries_.end() || it->first != c) return std::nullopt;
    return it->second;
  }

 private:
  std::array<std::pair<wchar_t, char>, 255> entries_{};
};

}  // namespace

std::wstring cp437_to_wide(std::string_view bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    text.push_back(static_cast<wchar_t>(cp437_to_unicode(static_cast<uint8_t>(c))));
  }
  return text;
}

std::optional<std::string> wide_to_cp437(std::wstring_view text) {
  static const ReverseTable table;
  std::string bytes;
  bytes.reserve(text.size());
  for (wchar_t c : text) {
    std::optional<char> byte = table.find(c);
    if (!byte) return std::nullopt;
    bytes.push_back(*byte);
  }
  return bytes;
}

}  // namespace prtupg
