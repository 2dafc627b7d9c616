#include "arc_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "test_encoders.h"

namespace pkxarc {
namespace {

using test::Bytes;
using test::Member;

Bytes read_corpus_file(const std::string& name) {
  std::ifstream in(std::string(PKXARC_CORPUS_DIR) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Decoded {
  Status status = Status::ok;
  std::vector<MemberHeader> headers;
  std::vector<Status> member_status;
  std::vector<Bytes> contents;
};

Decoded decode_all(std::span<const std::uint8_t> archive) {
  Decoded result;
  ArchiveReader reader(archive);
  for (;;) {
    ArchiveEntry entry;
    result.status = reader.next(entry);
    if (result.status != Status::ok || entry.header.method == 0) {
      return result;
    }
    VectorSink out;
    result.headers.push_back(entry.header);
    result.member_status.push_back(decode_member(entry.header, entry.data, out));
    result.contents.push_back(out.data);
  }
}

Bytes text_sample() {
  Bytes text;
  for (int i = 0; i < 2000; ++i) {
    const std::string line =
        "PRINTER" + std::to_string(i % 37) + ".MFG entry " + std::to_string(i) + "\n";
    text.insert(text.end(), line.begin(), line.end());
  }
  return text;
}

TEST(ArchiveReader, RoundTripsEveryMethodTheTestsCanEncode) {
  Bytes runs(3000, 'x');
  runs.insert(runs.end(), 700, 0x90);
  runs.insert(runs.end(), {0x90, 1, 2, 0x90});
  const std::vector<Bytes> samples = {
      {}, test::to_bytes("hello"), runs, test::pseudo_random(5000, 9), text_sample()};
  for (const std::uint8_t method : std::initializer_list<std::uint8_t>{1, 2, 3, 5, 6, 7, 8, 9}) {
    std::vector<Member> members;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      members.push_back(test::make_member(method, "FILE" + std::to_string(i) + ".DAT", samples[i]));
    }
    SCOPED_TRACE("method " + std::to_string(method));
    const Decoded decoded = decode_all(test::archive_of(members));
    EXPECT_EQ(decoded.status, Status::ok);
    ASSERT_EQ(decoded.contents.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
      EXPECT_EQ(decoded.member_status[i], Status::ok) << i;
      EXPECT_EQ(decoded.contents[i], samples[i]) << i;
      EXPECT_EQ(decoded.headers[i].name, members[i].name);
    }
  }
}

TEST(ArchiveReader, DecodesArchivesMadeByTheArchiver) {
  struct Seed {
    const char* file;
    std::set<std::uint8_t> methods;
  };
  const std::vector<Seed> seeds = {
      {"stored.arc", {2}},     {"packed.arc", {3}},     {"squeezed.arc", {4}},
      {"crunched.arc", {8}},   {"squashed.arc", {9}},   {"mixed.arc", {2, 3, 4, 8}},
      {"method1.arc", {1}},    {"method5.arc", {5}},    {"method6.arc", {6}},
      {"method7.arc", {7}},    {"tablefull5.arc", {5}}, {"tablefull8.arc", {8}},
      {"tablefull9.arc", {9}},
  };
  for (const Seed& seed : seeds) {
    SCOPED_TRACE(seed.file);
    const Bytes archive = read_corpus_file(seed.file);
    ASSERT_FALSE(archive.empty());
    const Decoded decoded = decode_all(archive);
    EXPECT_EQ(decoded.status, Status::ok);
    std::set<std::uint8_t> methods;
    for (std::size_t i = 0; i < decoded.headers.size(); ++i) {
      methods.insert(decoded.headers[i].method);
      EXPECT_EQ(decoded.member_status[i], Status::ok) << decoded.headers[i].name;
      EXPECT_EQ(decoded.contents[i].size(), decoded.headers[i].original_size);
    }
    EXPECT_EQ(methods, seed.methods);
  }
}

TEST(ArchiveReader, ParsesBothHeaderLayouts) {
  const Bytes data = test::to_bytes("stored data");
  Member old_style = test::make_member(1, "OLD.TXT", data);
  Member new_style = test::make_member(2, "NEW.TXT", data);
  const Bytes archive = test::archive_of({old_style, new_style});
  ASSERT_EQ(archive.size(), 25 + data.size() + 29 + data.size() + 2);
  const Decoded decoded = decode_all(archive);
  ASSERT_EQ(decoded.headers.size(), 2U);
  EXPECT_EQ(decoded.headers[0].original_size, data.size());
  EXPECT_EQ(decoded.headers[0].dos_date, 0x5A21);
  EXPECT_EQ(decoded.headers[0].dos_time, 0x6000);
  EXPECT_EQ(decoded.contents[0], data);
  EXPECT_EQ(decoded.contents[1], data);
}

TEST(ArchiveReader, NameWithoutTerminatorKeepsAllThirteenBytes) {
  Member member = test::make_member(2, "ABCDEFGHIJKLM", test::to_bytes("x"));
  const Decoded decoded = decode_all(test::archive_of({member}));
  ASSERT_EQ(decoded.headers.size(), 1U);
  EXPECT_EQ(decoded.headers[0].name, "ABCDEFGHIJKLM");
}

TEST(ArchiveReader, StructuralErrorsStopTheWalk) {
  const Bytes good = test::member_bytes(test::make_member(2, "A.TXT", test::to_bytes("abc")));
  const auto with = [&](std::initializer_list<std::uint8_t> tail) {
    Bytes archive = good;
    archive.insert(archive.end(), tail);
    return archive;
  };
  struct Case {
    const char* label;
    Bytes archive;
    std::size_t members;
    Status status;
  };
  Bytes oversized = test::archive_of({test::make_member(2, "B.TXT", test::to_bytes("abc"))});
  oversized[15] = 0xFF;  // compressed size far past the end
  const std::vector<Case> cases = {
      {"empty file", {}, 0, Status::truncated},
      {"no header mark", test::to_bytes("PK\3\4"), 0, Status::corrupt},
      {"mark alone", {0x1A}, 0, Status::truncated},
      {"end marker only", {0x1A, 0}, 0, Status::ok},
      {"end marker missing", good, 1, Status::truncated},
      {"garbage after a member", with({'x', 'y'}), 1, Status::corrupt},
      {"header cut short", with({0x1A, 2, 'B'}), 1, Status::truncated},
      {"data past the end", oversized, 0, Status::truncated},
      {"trailing bytes after the end", with({0x1A, 0, 0x1A, 0x1A}), 1, Status::ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Decoded decoded = decode_all(c.archive);
    EXPECT_EQ(decoded.headers.size(), c.members);
    EXPECT_EQ(decoded.status, c.status);
  }
}

TEST(ArchiveReader, StaysOnEndAndOnError) {
  const Bytes end_only = {0x1A, 0};
  ArchiveReader at_end(end_only);
  ArchiveEntry entry;
  EXPECT_EQ(at_end.next(entry), Status::ok);
  EXPECT_EQ(at_end.next(entry), Status::ok);
  EXPECT_EQ(entry.header.method, 0);

  const Bytes bad = {0x00, 0x1A, 0};
  ArchiveReader broken(bad);
  EXPECT_EQ(broken.next(entry), Status::corrupt);
  EXPECT_EQ(broken.next(entry), Status::corrupt);
}

TEST(ArchiveReader, UnknownMethodsAreSkippedBySize) {
  Member unknown = test::make_member(2, "NEW.XYZ", test::to_bytes("whatever"));
  unknown.method = 11;
  Member comment = unknown;
  comment.method = 20;
  const Member after = test::make_member(2, "AFTER.TXT", test::to_bytes("still read"));
  const Decoded decoded = decode_all(test::archive_of({unknown, comment, after}));
  EXPECT_EQ(decoded.status, Status::ok);
  ASSERT_EQ(decoded.headers.size(), 3U);
  EXPECT_EQ(decoded.member_status[0], Status::unsupported_method);
  EXPECT_EQ(decoded.contents[2], test::to_bytes("still read"));
}

TEST(ArchiveReader, ClassifiesHeaderTypes) {
  // Only comments (20 to 29) may be passed over as holding no file: control
  // items such as subdirectories (30 to 39) and reserved types hold files.
  const std::vector<std::pair<std::uint8_t, MethodKind>> cases = {
      {0, MethodKind::end},          {1, MethodKind::member},    {9, MethodKind::member},
      {10, MethodKind::unknown},     {19, MethodKind::unknown},  {20, MethodKind::information},
      {29, MethodKind::information}, {30, MethodKind::unknown},  {39, MethodKind::unknown},
      {40, MethodKind::unknown},     {255, MethodKind::unknown},
  };
  for (const auto& [method, kind] : cases) {
    EXPECT_EQ(classify_method(method), kind) << static_cast<int>(method);
  }
}

TEST(DecodeMember, ChecksCrcAndDeclaredSize) {
  const Bytes data = text_sample();
  struct Case {
    const char* label;
    std::uint8_t method;
    int size_delta;
    bool flip_data;
    bool flip_crc;
    Status status;
  };
  const std::vector<Case> cases = {
      {"stored bad crc", 2, 0, false, true, Status::crc_mismatch},
      {"stored flipped data", 2, 0, true, false, Status::crc_mismatch},
      {"squashed declared too small", 9, -1, false, false, Status::too_long},
      {"packed declared too large", 3, +1, false, false, Status::length_mismatch},
      {"old crunch declared too small", 6, -100, false, false, Status::too_long},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Member member = test::make_member(c.method, "A.TXT", data);
    member.original_size =
        static_cast<std::uint32_t>(static_cast<int>(member.original_size) + c.size_delta);
    if (c.flip_data) {
      member.data[member.data.size() / 2] ^= 0x01;
    }
    if (c.flip_crc) {
      member.crc ^= 0x8000;
    }
    const Decoded decoded = decode_all(test::archive_of({member}));
    ASSERT_EQ(decoded.member_status.size(), 1U);
    EXPECT_EQ(decoded.member_status[0], c.status);
    EXPECT_LE(decoded.contents[0].size(), member.original_size);
  }
}

TEST(DecodeMember, RefusesExpansionPastTheDeclaredSize) {
  Member run;  // one run of 255 claiming to be 10 bytes
  run.method = 3;
  run.name = "BOMB.TXT";
  run.original_size = 10;
  run.data = {'A', 0x90, 0xFF};
  Member runs = run;  // far more coded data than 10 bytes can need
  runs.data = {'A'};
  for (int i = 0; i < 10000; ++i) {
    runs.data.insert(runs.data.end(), {0x90, 0xFF});
  }
  Member silent = runs;  // runs that add nothing must not run on either
  silent.data = {'A'};
  for (int i = 0; i < 10000; ++i) {
    silent.data.insert(silent.data.end(), {0x90, 0x01});
  }
  for (const Member& member : {run, runs, silent}) {
    const Decoded decoded = decode_all(test::archive_of({member}));
    ASSERT_EQ(decoded.member_status.size(), 1U);
    EXPECT_EQ(decoded.member_status[0], Status::too_long);
    EXPECT_LE(decoded.contents[0].size(), member.original_size);
  }
}

TEST(DecodeMember, CrunchNeedsItsWidthByte) {
  Member member = test::make_member(8, "A.TXT", test::to_bytes("abc"));
  member.data[0] = 13;
  EXPECT_EQ(decode_all(test::archive_of({member})).member_status.at(0), Status::corrupt);
  member.data.clear();
  EXPECT_EQ(decode_all(test::archive_of({member})).member_status.at(0), Status::truncated);
}

}  // namespace
}  // namespace pkxarc
