// The indexes over the support files change nothing but speed: whole runs
// with and without them leave the same files, log (its memory figures
// included) and screen output.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "run/run_state.h"
#include "run/run_upgrade.h"
#include "support/dos_text.h"
#include "support/sample_world.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

struct Outcome {
  int status = -1;
  std::map<std::string, std::string> files;  // the driver directory
  std::string log;
  std::string log_without_memory;
  std::string printed;
  size_t extractor_runs = 0;
};

// Runs the program on a world made by `make` and records what it left.
Outcome run_world(const std::function<void(FakePlatform&)>& make, bool indexes) {
  TestWorld world;
  make(world.platform);
  world.platform.type("n");
  Run run(world.platform);
  run.conversion.indexes.enabled = indexes;
  Outcome outcome;
  outcome.status = world.exit_status_of([&] {
                          run_upgrade(run, {"PRTUPG", "C:", "A:"});
                        })
                       .value_or(-1);
  for (const std::string& name : world.platform.list_files("C:\\QUILLDIR")) {
    outcome.files[name] = world.driver_file(name);
  }
  outcome.log = outcome.files["DRVERR.LST"];
  outcome.log_without_memory =
      outcome.log.substr(0, outcome.log.find("        starting free memory"));
  outcome.files.erase("DRVERR.LST");
  outcome.printed = world.platform.printed();
  outcome.extractor_runs = world.platform.child_runs.size();
  return outcome;
}

void expect_same_with_and_without_indexes(const std::function<void(FakePlatform&)>& make) {
  Outcome plain = run_world(make, false);
  Outcome indexed = run_world(make, true);
  EXPECT_EQ(plain.status, indexed.status);
  EXPECT_EQ(plain.files, indexed.files);
  EXPECT_EQ(plain.log, indexed.log);
  EXPECT_EQ(plain.printed, indexed.printed);
  EXPECT_EQ(plain.extractor_runs, indexed.extractor_runs);
}

TEST(IndexEquivalenceTest, SampleDrives) {
  expect_same_with_and_without_indexes(load_sample_world);
}

// Lookups that stop early, repeat names and meet the same font file in two
// roles, on a world the run changes through a fetch half-way.
void tricky_world(FakePlatform& platform) {
  load_sample_world(platform);
  platform.put_file("C:\\QUILLDIR\\PRINTER.MFG",
                    dos_text({"S-MFG: :\"Epson\"",
                              "-",
                              "S-MOD: :\"FX-80\"",
                              "S-TBL: :\"FIRST\"",
                              "S-FF: :\"EPSFONT\"",
                              "S-CLST: :\"EPSLIST\"",
                              "#",
                              "S-MFG: :\"Epson\"",
                              "-",
                              "S-MOD: :\"FX-80\"",
                              "S-TBL: :\"SECOND\"",
                              "-",
                              "S-MOD: :\"LQ-1500\"",
                              "S-FF: :\"EPSFONT\"",
                              "#",
                              "S-MFG: :{none}",
                              "-",
                              "S-MOD: :\"292/293/294 IBM\"",
                              "S-FF: :\"IBMFONT\"",
                              "#",
                              "S-MFG: :\"IBM\"",
                              "-",
                              "S-MOD: :\"292/293/294 IBM\"",
                              "S-FF: :\"IBMFONT\"",
                              "#",
                              "-",
                              "S-MFG: :\"Hewlett-Packard\"",
                              "-",
                              "S-MOD: :\"LaserJet II\"",
                              "S-FF: :\"HPFONT\"",
                              "END"}),
                    kSampleTime);
  // A list whose names repeat and which sends fonts to the default font
  // file itself, and to a font file the catalogue holds a newer version of.
  platform.put_file("C:\\QUILLDIR\\EPSLIST.LST",
                    dos_text({"S-NAM: :\"Courier source\"", "S-FF: :\"EPSFONT\"", "-",
                              "S-NAM: :\"Courier source\"", "S-FF: :\"OTHER\"", "-",
                              "S-NAM: :\"Roman source\"", "S-FF: :\"NEWFONT\"", "#",
                              "S-NAM: :\"Hidden source\"", "S-FF: :\"EPSFONT\"", "END"}));
  platform.put_file("C:\\QUILLDIR\\NEWFONT.FFF",
                    dos_text({"S-TF: :\"Roman\"", "S-FS: :\"Old Roman\"", "V-HT: :12", "END"}));
  platform.put_file("A:\\PRTUPG.001", dos_text({"#", "DISK1.ARC", "1", "PRINTER.MFG 76C1",
                                                "EPSFONT.FFF 76C1", "NEWFONT.FFF 76C1", "END"}));
  auto unpack = platform.child;
  platform.child = [unpack](FakePlatform& p, const std::vector<ChildArgument>& argv) {
    p.put_file(
        ".\\NEWFONT.FFF",
        dos_text({"S-TF: :\"Roman\"", "S-FS: :\"New Roman\"", "V-HT: :12", "-", "S-TF: :\"Roman\"",
                  "S-FS: :\"New Roman Bold\"", "V-HT: :12", "V-WT: :3", "END"}),
        kSampleTime);
    return unpack(p, argv);
  };
  const char* driver_head =
      "S-MFG: :\"Epson X\"\r\nS-MOD: :\"FX-80\"\r\nS-TBL: :\"T\"\r\n######\r\n"
      "S-TSN: :\"A\"\r\nV-TSI: :2\r\n";
  auto font = [](const char* tf, const char* fs, const char* source, int ht) {
    std::string text = std::string("S-TF: :\"") + tf + "\"\r\nS-FS: :\"" + fs + "\"\r\n";
    if (source) text += std::string("S-SRCN: :\"") + source + "\"\r\n";
    return text + "V-HT: :" + std::to_string(ht) + "\r\n";
  };
  for (int i = 0; i < 3; ++i) {
    std::string driver = driver_head;
    driver += "#1####\r\n" + font("Courier", "Courier 10 cpi", "Courier source", 12);
    driver += "-2----\r\n" + font("Courier", "Courier 10 cpi", nullptr, 12);
    driver += "#3####\r\n" + font("Roman", "Roman X", "Roman source", 11 + i);
    driver += "-4----\r\n" + font("Roman", "Roman Y", "Roman source", 12);
    driver += "#5####\r\n" + font("Sans", "Sans Z", nullptr, 10);
    driver += "\r\nEND\r\n";
    platform.put_file("C:\\QUILLDIR\\EPS" + std::to_string(i) + ".DRV", driver);
  }
  platform.put_file("C:\\QUILLDIR\\HIDDEN.DRV",
                    std::string(driver_head) + "#1####\r\n" +
                        font("Courier", "Courier 10 cpi", "Hidden source", 12) + "END\r\n");
}

TEST(IndexEquivalenceTest, TrickyWorld) {
  expect_same_with_and_without_indexes(tricky_world);
  // The world does reach what it is made for: the hidden source is not
  // found, the section without keyword hides the last manufacturer, and the
  // stale font file is fetched once, then used in its new version.
  Outcome indexed = run_world(tricky_world, true);
  EXPECT_EQ(indexed.log_without_memory,
            "DIABLO.DRV : -122\r\nFont name failure on  : 0\r\n\"Hidden source\" : 0\r\n"
            "HIDDEN.DRV : -116\r\nLASERJET.DRV : -122\r\n_was_good returned : 3\r\n"
            "MYEXIT =  : 0\r\n");
  EXPECT_EQ(indexed.extractor_runs, 1u);
  EXPECT_NE(indexed.files["EPS0.DRV"].find("S-FS: :\"New Roman\""), std::string::npos);
  EXPECT_NE(indexed.files["EPS0.DRV"].find("S-TBL: :\"FIRST\""), std::string::npos);
}

// A generated world of many drivers, names and candidates, as the
// benchmark makes them. PRTUPG_INDEX_WORLD may give the generator's options
// instead ("--drivers 2000" for the benchmark's own size); the run's memory
// figures are then shown.
TEST(IndexEquivalenceTest, GeneratedWorld) {
  namespace fs = std::filesystem;
  fs::path folder =
      fs::temp_directory_path() / ("prtupg-index-world-" + std::to_string(::getpid()));
  const char* options = std::getenv("PRTUPG_INDEX_WORLD");
  std::string command = std::string("python3 ") + PRTUPG_SOURCE_DIR + "/bench/generate_world.py " +
                        (options != nullptr ? options
                                            : "--drivers 60 --fonts 12 --makers 20 --models 5 "
                                              "--candidates 30 --list-entries 20 --seed 7") +
                        " " + folder.string() + " >/dev/null";
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3 is not installed: the world cannot be generated";
  }
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  auto make = [&folder](FakePlatform& platform) {
    platform.add_drive('C');
    platform.add_drive('A');
    load_host_tree(platform, (folder / "C").string(), "C:\\", DosDateTime{});
    load_host_tree(platform, (folder / "A").string(), "A:\\", DosDateTime{});
    platform.select_drive(2);
    platform.change_directory("C:\\");
  };
  expect_same_with_and_without_indexes(make);
  Outcome indexed = run_world(make, true);
  EXPECT_EQ(indexed.status, 0);
  if (options != nullptr) {
    std::cout << options << ":\n"
              << indexed.log.substr(indexed.log_without_memory.size()) << std::flush;
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace prtupg
