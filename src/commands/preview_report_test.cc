#include "commands/preview_report.h"

#include <gtest/gtest.h>

#include "commands/json_text.h"

namespace prtupg {
namespace {

PreviewReport sample_report() {
  PreviewReport report;
  report.driver_directory = "C:\\QUILLDIR";
  report.diskette_drive = "A:";
  DriverPreview converted;
  converted.name = "EPSONX.DRV";
  converted.code = 0;
  converted.printer = "Epson";
  converted.model = "FX-80";
  converted.second_pass = true;
  converted.strings = {{"MFG", "Epson X", "Epson"}, {"DOWN", std::nullopt, "EPSDOWN"}};
  converted.fonts = {{"Courier 10", "Courier 10cpi"}, {"Roman \"Old\"", std::nullopt}};
  converted.ends_as = "EPSONX.DRV";
  DriverPreview failed;
  failed.name = "ZETA.DRV";
  failed.code = -122;
  failed.printer = "Zeta";
  failed.model = "Z9";
  failed.ends_as = "ZETA.OLD";
  DriverPreview untried;
  untried.name = "ZULU.DRV";
  untried.ends_as = "ZULU.OLD";
  DriverPreview replaced;  // a fetch later unpacks a file of its name over it
  replaced.name = "OMEGA.DRV";
  replaced.code = -122;
  report.drivers = {converted, failed, untried, replaced};
  report.fetches = {{"EPSF.FFF", false, "1", "DISK1.ARC", "unpacked", {"EPSF.FFF", "PRINTER.MFG"}},
                    {"ACMEF.FFF", true, "2", "DISK2.ARC", "diskette not in drive", {}}};
  report.old_drivers = {"ZETA.OLD", "ZULU.OLD"};
  report.run_code = -122;
  report.exit_status = 2;
  return report;
}

TEST(PreviewReportTest, TheTextHasABlockPerDriverThenTheFetchesTheOldDriversAndTheStatus) {
  std::string text = format_preview_text(sample_report());
  EXPECT_NE(text.find("EPSONX.DRV: 0, converted in two passes\n"
                      "  printer Epson, model FX-80\n"
                      "  MFG: Epson X -> Epson\n"
                      "  DOWN: (none) -> EPSDOWN\n"
                      "  font Courier 10 -> Courier 10cpi\n"
                      "  font Roman \"Old\" -> no replacement\n"
                      "  ends as EPSONX.DRV\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("ZETA.DRV: -122, the printer's model is not in PRINTER.MFG\n"),
            std::string::npos);
  EXPECT_NE(text.find("ZULU.DRV: not reached: the run would end before it\n  ends as ZULU.OLD\n"),
            std::string::npos);
  EXPECT_NE(text.find("  ends as nothing: a file unpacked from a diskette replaces it\n"),
            std::string::npos);
  EXPECT_NE(text.find("  EPSF.FFF (missing): diskette 1, archive DISK1.ARC: unpacked "
                      "(EPSF.FFF PRINTER.MFG)\n"),
            std::string::npos);
  EXPECT_NE(text.find("  ACMEF.FFF (stale): diskette 2, archive DISK2.ARC: diskette not in "
                      "drive (the run would ask for it"),
            std::string::npos);
  EXPECT_NE(text.find("Drivers that would end as .OLD: ZETA.OLD ZULU.OLD\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("Exit status: 2 (the upgrade failed, or STANDARD.DRV is absent)\n"));
}

TEST(PreviewReportTest, TheJsonObjectHoldsTheSameFacts) {
  std::string json = format_preview_json(sample_report());
  EXPECT_NE(json.find("{\"name\": \"EPSONX.DRV\", \"code\": 0, \"meaning\": \"converted\", "
                      "\"ends_run\": false, \"printer\": \"Epson\", \"model\": \"FX-80\", "
                      "\"second_pass\": true, \"strings\": [{\"keyword\": \"MFG\", \"old\": "
                      "\"Epson X\", \"new\": \"Epson\"}, {\"keyword\": \"DOWN\", \"old\": null, "
                      "\"new\": \"EPSDOWN\"}], \"fonts\": [{\"old\": \"Courier 10\", \"new\": "
                      "\"Courier 10cpi\"}, {\"old\": \"Roman \\\"Old\\\"\", \"new\": null}], "
                      "\"ends_as\": \"EPSONX.DRV\"}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"name\": \"ZULU.DRV\", \"code\": null, \"meaning\": null"),
            std::string::npos);
  EXPECT_NE(json.find("\"fonts\": [], \"ends_as\": null}"), std::string::npos);
  EXPECT_NE(json.find("\"old_drivers\": [\"ZETA.OLD\", \"ZULU.OLD\"], \"run_code\": -122, "
                      "\"exit_status\": 2, \"notes\": []}\n"),
            std::string::npos);
  EXPECT_EQ(json_string("a\\b\"c\r\n\t\x01\x82"), "\"a\\\\b\\\"c\\r\\n\\t\x01\x82\"");
}

}  // namespace
}  // namespace prtupg
