// The replacement of a host file's contents under a temporary name, as
// every system writes it (see the systems' create_host_replacement): the
// bytes counted as they are written; at the commit the file made ready by
// the system (written out, perhaps to the disk, closed, its permissions
// taken) and handed to the batch (group_commit.h), or named at once without
// group commit; the temporary file removed when that failed or the
// replacement is given up.
#ifndef PRTUPG_PLATFORM_HOST_REPLACEMENT_H_
#define PRTUPG_PLATFORM_HOST_REPLACEMENT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/group_commit.h"
#include "platform/host_path.h"
#include "platform/platform.h"
#include "platform/stream_buffer.h"

namespace prtupg {

template <typename File>
class HostReplacement : public FileStream<ReplacementFile, File> {
 public:
  bool write(std::string_view bytes) override {
    bytes_ += bytes.size();
    return this->file_.write(bytes);
  }
  bool commit() override { return finish(batch_.grouping()); }
  bool commit_now() override { return finish(false); }

 protected:
  // The file of the temporary (registered for removal on a signal under
  // `slot`) replaces `dos_name` in the folder; `file` is what the system's
  // file buffer is made of.
  template <typename... FileParts>
  HostReplacement(GroupCommit& batch, HostPath folder, std::string dos_name, HostPath temporary,
                  int slot, FileParts&&... file)
      : FileStream<ReplacementFile, File>(std::forward<FileParts>(file)...),
        batch_(batch),
        folder_(std::move(folder)),
        dos_name_(std::move(dos_name)),
        temporary_(std::move(temporary)),
        slot_(slot) {}
  ~HostReplacement() override = default;

  // Makes the file ready to take its name, to join a batch or not: written
  // out, and closed however that went. *synced tells whether its data is on
  // the disk already (it is without a batch). False when any of it failed.
  virtual bool make_ready(bool join_batch, bool* synced) = 0;
  // Removes the temporary file and forgets it for the exit handlers.
  virtual void remove_temporary() = 0;

  // Gives the file up, removed, unless it was handed on: the system's
  // destructor calls it.
  void discard() {
    if (done_) return;
    this->file_.abandon();
    remove_temporary();
    done_ = true;
  }

  GroupCommit& batch_;
  HostPath folder_;
  std::string dos_name_;
  HostPath temporary_;
  int slot_;
  size_t bytes_ = 0;
  bool done_ = false;  // handed to the batch, or discarded

 private:
  bool finish(bool join_batch) {
    if (done_) return false;
    bool synced = !join_batch;
    if (!make_ready(join_batch, &synced)) {
      discard();
      return false;
    }
    done_ = true;
    PendingFile file{host_utf8(folder_), dos_name_, host_utf8(temporary_), slot_, bytes_, synced};
    return join_batch ? batch_.add(std::move(file)) : batch_.name_now(file);
  }
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_HOST_REPLACEMENT_H_
