// A platform that forwards every operation to another one: the base of a
// platform that changes a few operations of the one below (the preview's
// view, the tests' fault injection) and takes the others as they are. A
// method added to Platform is forwarded here once, so no wrapper leaves
// one out and falls back on another behaviour unnoticed.
#ifndef PRTUPG_PLATFORM_PLATFORM_WRAPPER_H_
#define PRTUPG_PLATFORM_PLATFORM_WRAPPER_H_

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace prtupg {

// Holds nothing but a reference to the platform below, so results and errors come from there. A
// derived class overrides the operations it changes and can reach the platform below through
// base(). Calls that platform makes on itself do not come back through the wrapper: an override is
// seen only by callers that hold the wrapper.
class PlatformWrapper : public Platform {
 public:
  // The wrapper does not own the platform it is given, which must outlive it.
  explicit PlatformWrapper(Platform& base) : base_(base) {}

  int current_drive() override { return base_.current_drive(); }
  bool select_drive(int drive) override { return base_.select_drive(drive); }
  std::string current_directory(int drive) override { return base_.current_directory(drive); }
  bool change_directory(std::string_view dos_path) override {
    return base_.change_directory(dos_path);
  }
  int dos_major_version() override { return base_.dos_major_version(); }
  std::optional<std::string> program_path() override { return base_.program_path(); }
  DriveMapping drive_mapping(int drive) override { return base_.drive_mapping(drive); }

  // The stream comes straight from the platform below, so reads and writes on it do not pass
  // through the wrapper; a derived class that wants to change them has to return a stream of its
  // own.
  std::unique_ptr<Stream> open_file(std::string_view dos_path, OpenMode mode,
                                    FileMode file_mode) override {
    return base_.open_file(dos_path, mode, file_mode);
  }
  using Platform::create_replacement;
  // This override would hide Platform's other create_replacement overloads by name; the
  // using-declaration above keeps them callable on a wrapper.
  std::unique_ptr<ReplacementFile> create_replacement(std::string_view dos_path,
                                                      std::string_view permissions_of) override {
    return base_.create_replacement(dos_path, permissions_of);
  }
  // Renaming and replacing are forwarded apart: a derived class that overrides one leaves the
  // other as the platform below does it.
  bool rename_file(std::string_view from, std::string_view to) override {
    return base_.rename_file(from, to);
  }
  bool replace_file(std::string_view from, std::string_view to) override {
    return base_.replace_file(from, to);
  }
  bool remove_file(std::string_view dos_path) override { return base_.remove_file(dos_path); }
  bool remove_file_after_commit(std::string_view dos_path) override {
    return base_.remove_file_after_commit(dos_path);
  }
  bool sync_directory(std::string_view dos_path) override { return base_.sync_directory(dos_path); }
  std::vector<std::string> find_files(std::string_view pattern) override {
    return base_.find_files(pattern);
  }
  void keep_access_times() override { base_.keep_access_times(); }
  bool file_writable(std::string_view dos_path) override { return base_.file_writable(dos_path); }
  std::vector<NameEntry> entries_named(std::string_view dos_path) override {
    return base_.entries_named(dos_path);
  }
  bool folder_writable(std::string_view dos_path) override {
    return base_.folder_writable(dos_path);
  }
  void remove_stale_temporaries() override { base_.remove_stale_temporaries(); }
  size_t count_stale_temporaries() override { return base_.count_stale_temporaries(); }

  // The wrapper keeps no record of the group: a derived class that answers one of these calls
  // itself must keep its answer in step with the platform below.
  void start_group_commit() override { base_.start_group_commit(); }
  BatchFill batch_fill() override { return base_.batch_fill(); }
  bool commit_pending() override { return base_.commit_pending(); }
  bool begin_commit() override { return base_.begin_commit(); }

  bool lock_current_directory() override { return base_.lock_current_directory(); }
  // A derived class that makes an operation fail without calling down must override this too, or
  // callers read an error that has nothing to do with that failure.
  PlatformError last_error() override { return base_.last_error(); }
  long initial_free_memory() override { return base_.initial_free_memory(); }

  void console_set_cursor(int column, int row) override { base_.console_set_cursor(column, row); }
  void console_print(std::string_view text) override { base_.console_print(text); }
  void console_put_char_repeat(uint8_t character, int count) override {
    base_.console_put_char_repeat(character, count);
  }
  // The edges come row first here, while console_set_cursor takes the column first.
  void console_blank(int top, int left, int bottom, int right) override {
    base_.console_blank(top, left, bottom, right);
  }
  int console_last_row() override { return base_.console_last_row(); }
  void console_flush() override { base_.console_flush(); }
  void console_note(std::string_view text) override { base_.console_note(text); }
  void report(std::string_view line) override { base_.report(line); }
  bool reports_wait() override { return base_.reports_wait(); }
  void print_text(std::string_view text) override { base_.print_text(text); }

  bool key_waiting() override { return base_.key_waiting(); }
  // Any echo is made by the platform below, so it does not pass through a console_print overridden
  // in a derived class.
  std::optional<uint8_t> read_key(bool echo) override { return base_.read_key(echo); }

  ChildOutcome run_silenced(std::string_view program,
                            const std::vector<ChildArgument>& argv) override {
    return base_.run_silenced(program, argv);
  }
  std::unique_ptr<PrivateFolder> create_private_folder() override {
    return base_.create_private_folder();
  }

  void set_interruption_note(std::string_view lines) override {
    base_.set_interruption_note(lines);
  }
  // Returning from a [[noreturn]] function is undefined behaviour, so the abort keeps control from
  // leaving here whatever the forwarded call does.
  [[noreturn]] void exit_process(int status) override {
    base_.exit_process(status);
    std::abort();  // exit_process does not return
  }

 protected:
  // The platform below.
  Platform& base() { return base_; }

 private:
  Platform& base_;
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_PLATFORM_WRAPPER_H_
