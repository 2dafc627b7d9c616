// Test helper for the end-to-end script.
//   pkxarc_testpack pack METHOD ARCHIVE FILE...   archive the files with METHOD
//                                                (1-9), dated by mtime
//   pkxarc_testpack random SIZE SEED FILE         write deterministic noise
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dos_names.h"
#include "test_encoders.h"

namespace {

using pkxarc::test::Bytes;

bool read_file(const char* path, Bytes& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool write_file(const char* path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

int pack(int argc, char** argv) {
  const long method = std::strtol(argv[2], nullptr, 10);
  if (method < 1 || method > 9) {
    std::fprintf(stderr, "unsupported method %s\n", argv[2]);
    return 2;
  }
  std::vector<pkxarc::test::Member> members;
  for (int i = 4; i < argc; ++i) {
    Bytes data;
    struct stat info {};
    if (!read_file(argv[i], data) || ::stat(argv[i], &info) != 0) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 2;
    }
    std::string name = argv[i];
    if (const auto slash = name.rfind('/'); slash != std::string::npos) {
      name.erase(0, slash + 1);
    }
    auto member =
        pkxarc::test::make_member(static_cast<std::uint8_t>(method), prtupg::dos_upper(name), data);
    std::tm local{};
    localtime_r(&info.st_mtime, &local);
    member.dos_date = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) |
                                                 ((local.tm_mon + 1) << 5) | local.tm_mday);
    member.dos_time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) |
                                                 (local.tm_sec / 2));
    members.push_back(std::move(member));
  }
  return write_file(argv[3], pkxarc::test::archive_of(members)) ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "pack" && argc >= 5) {
    return pack(argc, argv);
  }
  if (command == "random" && argc == 5) {
    const auto size = std::strtoul(argv[2], nullptr, 10);
    const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    return write_file(argv[4], pkxarc::test::pseudo_random(size, seed)) ? 0 : 2;
  }
  std::fprintf(stderr,
               "usage: pkxarc_testpack pack METHOD ARCHIVE FILE... | random SIZE SEED FILE\n");
  return 2;
}
