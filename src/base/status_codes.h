// Every status code of the program: 0 for success, a negative value names a
// failure. A code is returned to the caller (one that ends the run goes
// up to the run layer with the result, status.h), raised through the end of
// the run where memory runs short (end_of_run.h), or logged with a driver's
// file name while the driver loop goes on.
#ifndef PRTUPG_BASE_STATUS_CODES_H_
#define PRTUPG_BASE_STATUS_CODES_H_

#include <cstdint>

namespace prtupg {
// The table is aligned by hand.
// clang-format off

using StatusCode = int16_t;

inline constexpr StatusCode kOk = 0;

// Writing an output file or closing it failed; also: no memory for a model
// string copy (turned into kModelStringNoMemory), and the user quit at the
// diskette retry prompt.
inline constexpr StatusCode kWriteFailed = -1;
inline constexpr StatusCode kNoMemoryForModelCopy = -1;
inline constexpr StatusCode kUserQuit = -1;

// Driver reader.
inline constexpr StatusCode kDriverNoTable = -3;            // no TBL string after the main section
inline constexpr StatusCode kSymbolSetNoKeyword = -11;      // a symbol-set section without known keyword
inline constexpr StatusCode kDriverCannotOpen = -16;        // the driver file cannot be opened
inline constexpr StatusCode kDriverMainSectionOnly = -17;   // nothing follows the main section
inline constexpr StatusCode kDriverMainNoKeyword = -18;     // the main section holds no known keyword
inline constexpr StatusCode kNoMemoryForSymbolSet = -32;
inline constexpr StatusCode kNoMemoryForFont = -33;
inline constexpr StatusCode kNoMemoryForFontGroup = -34;

// Start-up.
inline constexpr StatusCode kCatalogueMissing = -98;        // PRTUPG.001 cannot be opened
inline constexpr StatusCode kNoDrivers = -104;              // no *.drv file in the driver directory
inline constexpr StatusCode kNoMemoryForDriverRecord = -105;

// Conversion.
inline constexpr StatusCode kFontFileUnavailable = -107;    // a .FFF file cannot be had
inline constexpr StatusCode kClstListUnavailable = -109;
inline constexpr StatusCode kSlstListUnavailable = -110;
inline constexpr StatusCode kDefaultFontFileFailed = -111;
inline constexpr StatusCode kCatalogueNoEndLine = -112;
inline constexpr StatusCode kNameListNotOpen = -114;
inline constexpr StatusCode kNoMemoryForNameCopy = -115;
inline constexpr StatusCode kFontNameNotInList = -116;
inline constexpr StatusCode kNoCandidateFont = -117;        // not a failure: asks for a second pass
inline constexpr StatusCode kMemoryShort = -118;            // free memory below request + 4096
inline constexpr StatusCode kOutputCannotBeCreated = -120;
inline constexpr StatusCode kMfgFileUnavailable = -121;     // PRINTER.MFG cannot be had
inline constexpr StatusCode kPrinterModelNotFound = -122;
inline constexpr StatusCode kModelStringNoMemory = -123;
inline constexpr StatusCode kSectionNoKeyword = -124;       // a section without known keyword
inline constexpr StatusCode kExtractorFailed = -125;
inline constexpr StatusCode kFinalWriteFailed = -129;       // NAME.$$$ not written completely
inline constexpr StatusCode kFreeOfNullBlock = -999;
inline constexpr StatusCode kNullDeviceUnavailable = -9998;

// Exit statuses of the process (not status codes).
inline constexpr int kExitCompleted = 0;
inline constexpr int kExitFailed = 2;
inline constexpr int kExitUsage = 255;

// clang-format on
}  // namespace prtupg

#endif  // PRTUPG_BASE_STATUS_CODES_H_
