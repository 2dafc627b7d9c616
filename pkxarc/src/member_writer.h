// Writes one member into the current directory so that the target name only
// ever refers to a complete file: the data goes to a new temporary file named
// ".pkxarc-XXXXXX" (never a valid DOS name, so never a member's name), which
// is stamped, synced and then renamed over the target; the directory is
// synced after. Until commit() succeeds the target is untouched, and a failed
// or abandoned member leaves no temporary file behind.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "byte_sink.h"

namespace pkxarc {

class MemberWriter final : public ByteSink {
 public:
  MemberWriter() = default;
  ~MemberWriter() override;
  MemberWriter(const MemberWriter&) = delete;
  MemberWriter& operator=(const MemberWriter&) = delete;

  // Creates the temporary file, mode 0666 less the umask.
  [[nodiscard]] Status open();

  [[nodiscard]] Status write(std::span<const std::uint8_t> bytes) override;

  // Finishes the file and renames it to `name`, replacing what is there (a
  // symbolic link is replaced, not followed). `mtime`, when given, becomes
  // the access and modification time. Afterwards, once the directory is
  // synced, other entries whose names differ from `name` only in case are
  // removed, so that exactly one remains (and the directory synced again).
  // When the first sync fails, they stay.
  [[nodiscard]] Status commit(const std::string& name, const std::time_t* mtime);

  // Closes and removes the temporary file, if any.
  void abandon();

  // The failing call and its errno after an error.
  const char* failed_call() const { return failed_call_; }
  int error_number() const { return error_number_; }

 private:
  Status fail(const char* call, int error_number);
  [[nodiscard]] Status flush();
  // Removes the entries whose names differ from `name` only in case; sets
  // *removed when it removed one.
  [[nodiscard]] Status remove_other_case(const std::string& name, bool* removed);

  int fd_ = -1;
  std::string temp_name_;
  const char* failed_call_ = "";
  int error_number_ = 0;
  std::size_t used_ = 0;
  std::array<std::uint8_t, 65536> buffer_{};
};

}  // namespace pkxarc
