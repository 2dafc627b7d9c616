#include "platform/win32/win32_cleanup.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace prtupg {

namespace {

constexpr int kTemporarySlots = 16;
constexpr size_t kMaxTemporaryPath = 4096;
// The status of a process that Ctrl-C ended (STATUS_CONTROL_C_EXIT).
constexpr UINT kControlCExit = 0xC000013A;

struct TemporarySlot {
  std::atomic<bool> used{false};
  wchar_t path[kMaxTemporaryPath] = {};
};

TemporarySlot temporaries[kTemporarySlots];

struct SavedMode {
  std::atomic<bool> saved{false};
  HANDLE console = INVALID_HANDLE_VALUE;
  DWORD mode = 0;
};

SavedMode input_mode;
SavedMode output_mode;
HANDLE main_thread = nullptr;

void restore(SavedMode& saved) {
  if (saved.saved.load(std::memory_order_acquire)) SetConsoleMode(saved.console, saved.mode);
}

void remove_temporaries() {
  for (TemporarySlot& slot : temporaries) {
    if (!slot.used.load(std::memory_order_acquire)) continue;
    // Open with FILE_SHARE_DELETE: the file goes once the process's handle
    // to it is closed, as ending the process does.
    DeleteFileW(slot.path);
  }
}

BOOL WINAPI on_control(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  if (main_thread != nullptr) SuspendThread(main_thread);
  restore_console();
  remove_temporaries();
  TerminateProcess(GetCurrentProcess(), kControlCExit);
  return TRUE;
}

void restore_console_at_exit() { restore_console(); }

}  // namespace

void install_exit_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &main_thread,
                  THREAD_SUSPEND_RESUME, FALSE, 0);
  std::atexit(restore_console_at_exit);
  SetConsoleCtrlHandler(on_control, TRUE);
}

void remember_console_mode(HANDLE console, DWORD mode, bool input) {
  SavedMode& saved = input ? input_mode : output_mode;
  saved.saved.store(false, std::memory_order_release);
  saved.console = console;
  saved.mode = mode;
  saved.saved.store(true, std::memory_order_release);
}

void restore_console() {
  restore(input_mode);
  restore(output_mode);
}

void forget_console() {
  restore_console();
  input_mode.saved.store(false, std::memory_order_release);
  output_mode.saved.store(false, std::memory_order_release);
}

int register_temporary(const std::wstring& path) {
  if (path.size() >= kMaxTemporaryPath) return -1;
  for (int i = 0; i < kTemporarySlots; ++i) {
    TemporarySlot& slot = temporaries[i];
    if (slot.used.load(std::memory_order_relaxed)) continue;
    std::memcpy(slot.path, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    slot.used.store(true, std::memory_order_release);
    return i;
  }
  return -1;
}

void unregister_temporary(int slot) {
  if (slot >= 0 && slot < kTemporarySlots) {
    temporaries[slot].used.store(false, std::memory_order_release);
  }
}

}  // namespace prtupg
