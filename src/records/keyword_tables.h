// The vocabulary of every data file: constant keyword tables. Slot i of a
// record belongs to keyword i of its table; the table order is also the
// order in which the writer emits the keywords.
#ifndef PRTUPG_RECORDS_KEYWORD_TABLES_H_
#define PRTUPG_RECORDS_KEYWORD_TABLES_H_

#include <array>
#include <span>
#include <string_view>

namespace prtupg {

using KeywordTable = std::span<const std::string_view>;

// Driver main section.
inline constexpr std::array<std::string_view, 7> driver_string_keywords = {
    "MFG", "MOD", "TBL", "DOWN", "CLST", "SLST", "FF"};
inline constexpr std::array<std::string_view, 8> driver_value_keywords = {
    "PORT", "ACC", "WHERE", "OR", "CART", "RESFNT", "LOAD", "FONTID"};

// Symbol-set section.
inline constexpr std::array<std::string_view, 1> symbol_set_string_keywords = {"TSN"};
inline constexpr std::array<std::string_view, 3> symbol_set_value_keywords = {"TSI", "TSA", "TSC"};

// Font section (of a driver and of a font file).
inline constexpr std::array<std::string_view, 9> font_string_keywords = {
    "TF", "FS", "SMAP", "SRCF", "MAP", "KRN", "XLT", "SRCN", "SS"};
inline constexpr std::array<std::string_view, 13> font_value_keywords = {
    "OR", "SS", "WD", "HT", "ST", "WT", "RE", "DL", "SCI", "SC", "SSC", "USED", "PT"};

// Manufacturers file: a manufacturer section, then its model sections.
inline constexpr std::array<std::string_view, 1> maker_string_keywords = {"MFG"};
inline constexpr std::array<std::string_view, 0> maker_value_keywords = {};
inline constexpr std::array<std::string_view, 6> model_string_keywords = {"MOD",  "TBL", "CLST",
                                                                          "SLST", "FF",  "DOWN"};
inline constexpr std::array<std::string_view, 1> model_value_keywords = {"CART"};

// Font-name list section.
inline constexpr std::array<std::string_view, 2> font_list_string_keywords = {"NAM", "FF"};
inline constexpr std::array<std::string_view, 0> font_list_value_keywords = {};

// The first character of a flag record's value spells yes or no.
inline constexpr std::string_view yes_letters = "1YyTt";
inline constexpr std::string_view no_letters = "0NnFf";

// Slot positions, named by their keywords.
enum DriverString { kMFG = 0, kMOD, kTBL, kDOWN, kCLST, kSLST, kDriverFF };
enum DriverValue { kPORT = 0, kACC, kWHERE, kDriverOR, kCART, kRESFNT, kLOAD, kFONTID };
enum SymbolSetString { kTSN = 0 };
enum SymbolSetValue { kTSI = 0, kTSA, kTSC };
enum FontString { kTF = 0, kFS, kSMAP, kSRCF, kMAP, kKRN, kXLT, kSRCN, kStringSS };
enum FontValue { kOR = 0, kValueSS, kWD, kHT, kST, kWT, kRE, kDL, kSCI, kSC, kSSC, kUSED, kPT };
enum ModelString { kModelMOD = 0, kModelTBL, kModelCLST, kModelSLST, kModelFF, kModelDOWN };
enum FontListString { kNAM = 0, kListFF };

}  // namespace prtupg

#endif  // PRTUPG_RECORDS_KEYWORD_TABLES_H_
