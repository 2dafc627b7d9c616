// The steps of an atomic file replacement on Windows, shared by prtupg's
// replacement files and the extractor's members: a fresh temporary name,
// a step that Windows refuses on a read-only file, and the move of a new
// file over its target. Paths are as the file system functions take them;
// each step fails as the system call did, with GetLastError telling why.
#ifndef PRTUPG_PLATFORM_WIN32_ATOMIC_FILE_H_
#define PRTUPG_PLATFORM_WIN32_ATOMIC_FILE_H_

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace prtupg {

// The prefix and six random capitals and digits (Windows ignores case).
std::wstring temporary_file_name(std::wstring_view prefix);

// True when the error says that a file of the name exists already.
bool name_taken(DWORD error);

// Runs the step on the target with its read-only attribute taken off for
// the moment, when it has one (Windows will not replace or delete such a
// file, POSIX will); the attribute is put back if the step fails. The
// step's error is left as the last error.
bool despite_read_only(const std::wstring& target, const std::function<bool()>& step);

// Puts the file `from` in place of `to`, writing the move through to the
// disk. Windows refuses two cases that POSIX allows: a read-only target
// (see despite_read_only), and a target that is open (prtupg holds
// PRINTER.MFG open while the extractor replaces it). A file that its
// holders opened with FILE_SHARE_DELETE may still be renamed: it is moved
// aside in its folder under a name with the prefix, the new file put in its
// place and the old one deleted, which the system completes once its
// holders close it. A process ended between the two moves leaves the name
// missing, never a partial file; the temporary files are removed later.
bool move_file_over(const std::wstring& from, const std::wstring& to,
                    std::wstring_view aside_prefix);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_ATOMIC_FILE_H_
