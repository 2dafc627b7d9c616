// What the conversion of a driver tells a watcher of it, pass by pass: the
// driver as read, its printer looked up, the model's strings copied in and
// its fonts matched. The record is the conversion's own, read only.
#ifndef PRTUPG_CONVERT_CONVERSION_OBSERVER_H_
#define PRTUPG_CONVERT_CONVERSION_OBSERVER_H_

#include "records/driver_record.h"

namespace prtupg {

class ConversionObserver {
 public:
  virtual ~ConversionObserver() = default;

  // The pass has read the driver file completely.
  virtual void driver_read(const DriverRecord& record, bool first_pass) = 0;
  // The manufacturer and model names canonicalised and looked up.
  virtual void printer_looked_up(const DriverRecord& record, bool found) = 0;
  // The model's strings copied into the record.
  virtual void model_copied(const DriverRecord& record) = 0;
  // Every font matched: a font's matched flag tells whether it took a
  // replacement in this pass. The record is as the pass writes it.
  virtual void fonts_matched(const DriverRecord& record, bool first_pass) = 0;
};

}  // namespace prtupg

#endif  // PRTUPG_CONVERT_CONVERSION_OBSERVER_H_
