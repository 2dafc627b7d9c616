#include "platform/win32/win32_private_folder.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include "platform/win32/win32_cleanup.h"
#include "platform/win32/win32_errors.h"
#include "support/win32_testing.h"

namespace prtupg {
namespace {

using testing::read_file;
using testing::read_rest;
using testing::ScratchDirectory;
using testing::write_file;

// A descriptor's access list: protected from the parent's, one entry,
// which lets the process's user in.
bool only_the_user_may_open(PSECURITY_DESCRIPTOR descriptor) {
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL acl = nullptr;
  void* entry = nullptr;
  HANDLE token = nullptr;
  unsigned char user[256];
  DWORD size = sizeof user;
  bool only = GetSecurityDescriptorControl(descriptor, &control, &revision) &&
              (control & SE_DACL_PROTECTED) != 0 &&
              GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted) && present &&
              acl != nullptr && acl->AceCount == 1 && GetAce(acl, 0, &entry) &&
              static_cast<ACE_HEADER*>(entry)->AceType == ACCESS_ALLOWED_ACE_TYPE &&
              static_cast<ACCESS_ALLOWED_ACE*>(entry)->Mask == FILE_ALL_ACCESS &&
              OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
              GetTokenInformation(token, TokenUser, user, size, &size) &&
              EqualSid(&static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart,
                       reinterpret_cast<TOKEN_USER*>(user)->User.Sid);
  if (token != nullptr) CloseHandle(token);
  return only;
}

// The folder is made with the descriptor; where the file system keeps
// descriptors (not Wine's on a POSIX file system), the folder has it.
TEST(Win32PrivateFolder, OnlyTheUserMayOpenIt) {
  std::optional<std::wstring> text = user_only_descriptor();
  ASSERT_TRUE(text);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(text->c_str(), SDDL_REVISION_1,
                                                                   &descriptor, nullptr));
  EXPECT_TRUE(only_the_user_may_open(descriptor));
  LocalFree(descriptor);

  ScratchDirectory scratch;
  std::unique_ptr<Win32PrivateFolder> folder =
      Win32PrivateFolder::create({scratch.path()}, {}, nullptr);
  ASSERT_TRUE(folder);
  PSECURITY_DESCRIPTOR kept = nullptr;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_EQ(GetNamedSecurityInfoW(folder->path().c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                  nullptr, nullptr, nullptr, nullptr, &kept),
            ERROR_SUCCESS);
  if (GetSecurityDescriptorControl(kept, &control, &revision) &&
      (control & SE_DACL_PROTECTED) != 0) {
    EXPECT_TRUE(only_the_user_may_open(kept));
  }
  LocalFree(kept);
}

TEST(Win32PrivateFolder, TheProgramRunsInsideItAndItGoesWithItsFiles) {
  ScratchDirectory scratch;
  std::filesystem::create_directories(scratch / L"C\\QUILLDIR");
  std::filesystem::create_directories(scratch / L"tmp");
  std::wstring private_path;
  std::wstring seen_folder;
  {
    // The first candidate lies inside drive C's folder and is passed over.
    std::unique_ptr<Win32PrivateFolder> folder = Win32PrivateFolder::create(
        {scratch / L"C\\QUILLDIR", scratch / L"missing", scratch / L"tmp"}, {scratch / L"C"},
        [&](std::string_view, const std::vector<ChildArgument>&, const std::wstring& where) {
          seen_folder = where;
          write_file(where + L"\\EPSF.FFF", "fonts\r\n");
          write_file(where + L"\\hpsoft.lst", "list\r\n");
          write_file(where + L"\\long_name.txt", "not an 8.3 name");
          return ChildOutcome{ChildOutcome::Kind::kExited, 0};
        });
    ASSERT_TRUE(folder);
    private_path = folder->path();
    EXPECT_TRUE(private_path.starts_with(scratch / L"tmp\\prtupg-view.")) << utf8(private_path);

    EXPECT_EQ(folder->run_silenced("pkxarc", {{"pkxarc.exe"}}).kind, ChildOutcome::Kind::kExited);
    EXPECT_EQ(seen_folder, private_path);
    EXPECT_EQ(folder->find_files(), (std::vector<std::string>{"EPSF.FFF", "HPSOFT.LST"}));
    std::unique_ptr<Stream> list = folder->open_file("HPSOFT.LST");
    ASSERT_TRUE(list);
    EXPECT_EQ(read_rest(*list), "list\r\n");
    list.reset();
    EXPECT_FALSE(folder->open_file("NONE.LST"));
    // A copy is found by the argument it gives, in the folder, and by no
    // search.
    std::optional<std::string> copy = folder->put_copy("archive bytes");
    ASSERT_TRUE(copy);
    EXPECT_EQ(read_file(join_host_path(private_path, std::wstring(copy->begin(), copy->end()))),
              "archive bytes");
    EXPECT_EQ(folder->find_files().size(), 2u);
  }
  EXPECT_EQ(host_attributes(private_path), INVALID_FILE_ATTRIBUTES);

  // No candidate outside the drives: none, with the cause.
  EXPECT_FALSE(Win32PrivateFolder::create({scratch / L"C"}, {scratch / L"C"}, nullptr));
  EXPECT_EQ(last_failure().reason, "no temporary folder outside the drives");
}

// What the control handler does when Ctrl-C or the closing of the console
// ends a preview during an extraction.
TEST(Win32PrivateFolder, AnEndedProcessLeavesNoFolder) {
  ScratchDirectory scratch;
  std::unique_ptr<Win32PrivateFolder> folder =
      Win32PrivateFolder::create({scratch.path()}, {}, nullptr);
  ASSERT_TRUE(folder);
  write_file(folder->path() + L"\\PRINTER.MFG", "unpacked");
  ASSERT_TRUE(folder->put_copy("archive"));
  remove_private_folder();
  EXPECT_EQ(host_attributes(folder->path()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace prtupg
