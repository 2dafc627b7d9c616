#include "platform/group_commit.h"

#include <algorithm>
#include <utility>

namespace prtupg {

namespace {

// The key of an entry of a folder, spelled as it is, made in *key (whose
// storage a lookup reuses).
void make_entry_key(const std::string& folder, std::string_view name, std::string* key) {
  key->assign(folder);
  *key += '\n';
  *key += name;
}

std::string entry_key(const std::string& folder, std::string_view name) {
  std::string key;
  make_entry_key(folder, name, &key);
  return key;
}

// The key of a name in a folder whatever its case.
void make_name_key(const std::string& folder, std::string_view name, std::string* key) {
  make_entry_key(folder, name, key);
  for (size_t i = folder.size(); i < key->size(); ++i) {
    char& c = (*key)[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

std::string name_key(const std::string& folder, std::string_view name) {
  std::string key;
  make_name_key(folder, name, &key);
  return key;
}

// A removal taken once the renames of the files before it took effect.
BarrierPlan::Removal removal_after(std::string folder, std::string name, size_t after_files) {
  BarrierPlan::Removal removal;
  removal.folder = std::move(folder);
  removal.name = std::move(name);
  removal.after_files = after_files;
  return removal;
}

}  // namespace

GroupCommit::~GroupCommit() {
  settle();
  discard_batch();
}

bool GroupCommit::add(PendingFile file) {
  if (!grouping_) return name_now(file);
  bytes_ += file.bytes;
  ++files_;
  newest_[entry_key(file.folder, file.dos_name)] = steps_.size();
  steps_.push_back(Step{true, std::move(file)});
  return true;
}

bool GroupCommit::name_now(const PendingFile& file) {
  settle();
  std::vector<Step> steps;
  steps.push_back(Step{true, file});
  std::unique_ptr<Barrier> barrier = prepare(std::move(steps), false, false);
  run(*barrier);
  if (barrier->named != 0) changed(file.folder);
  return take_in(*barrier);
}

void GroupCommit::remove_after(const std::string& folder, const std::string& name) {
  if (files_ != 0) {
    PendingFile removal;
    removal.folder = folder;
    removal.dos_name = name;
    steps_.push_back(Step{false, std::move(removal)});
    return;
  }
  if (in_flight(folder, name)) settle();
  if (!names_.regular_file(folder, name)) return;
  BarrierPlan::Removal removal = removal_after(folder, name, 0);
  executor_.remove({&removal});
  if (!removal.done) return;
  names_.removed(folder, name);
  changed(folder);
}

void GroupCommit::changed(const std::string& folder) {
  if (grouping_) changed_.insert(folder);
}

std::optional<std::string> GroupCommit::pending_path(const std::string& folder,
                                                     const std::string& dos_name) const {
  if (newest_.empty()) return std::nullopt;
  make_entry_key(folder, dos_name, &lookup_key_);
  auto newest = newest_.find(lookup_key_);
  if (newest == newest_.end()) return std::nullopt;
  return steps_[newest->second].file.temporary;
}

bool GroupCommit::in_flight(const std::string& folder, std::string_view name) const {
  if (!background_) return false;
  make_name_key(folder, name, &lookup_key_);
  return background_->names_in_flight.contains(lookup_key_);
}

std::unique_ptr<GroupCommit::Barrier> GroupCommit::prepare(std::vector<Step> steps, bool sync_data,
                                                           bool sync_changed) {
  auto barrier = std::make_unique<Barrier>();
  BarrierPlan& plan = barrier->plan;
  plan.sync_data = sync_data;
  std::set<std::string> data_folders;
  std::set<std::string> folders;
  if (sync_changed) folders = std::move(changed_);
  changed_.clear();
  std::unordered_set<std::string> targets;  // entry keys the renames give
  for (Step& step : steps) {
    PendingFile& file = step.file;
    barrier->names_in_flight.insert(name_key(file.folder, file.dos_name));
    if (!step.is_file) {
      // A regular file, or one the renames before it give that name.
      if (names_.regular_file(file.folder, file.dos_name) ||
          targets.contains(entry_key(file.folder, file.dos_name))) {
        plan.removals.push_back(removal_after(file.folder, file.dos_name, plan.files.size()));
      }
      continue;
    }
    if (data_folders.insert(file.folder).second) plan.data_folders.push_back(file.folder);
    folders.insert(file.folder);
    std::string name = names_.spelling_taken(file.folder, file.dos_name);
    targets.insert(entry_key(file.folder, name));
    // The other spellings go once the file has the name: one file carries it.
    for (std::string& other : names_.spellings(file.folder, file.dos_name)) {
      if (other != name) {
        plan.removals.push_back(
            removal_after(file.folder, std::move(other), plan.files.size() + 1));
      }
    }
    plan.files.push_back(std::move(file));
    plan.names.push_back(std::move(name));
  }
  plan.folders.assign(folders.begin(), folders.end());
  // Every removal waits for the folder syncs; by the sync of its own folder.
  for (BarrierPlan::Removal& removal : plan.removals) {
    auto own = std::find(plan.folders.begin(), plan.folders.end(), removal.folder);
    if (own != plan.folders.end()) {
      removal.after_sync = static_cast<size_t>(own - plan.folders.begin());
    } else if (!plan.folders.empty()) {
      removal.after_sync = plan.folders.size() - 1;
    }
  }
  if (plan_hook) plan_hook(plan);
  CommitFailure failure;
  if (!executor_.prepare(plan, &failure)) barrier->failure = std::move(failure);
  return barrier;
}

void GroupCommit::run(Barrier& barrier) {
  BarrierPlan& plan = barrier.plan;
  CommitFailure failure;
  auto failed = [&barrier, &failure] {
    if (!barrier.failure) barrier.failure = failure;
    barrier.done = false;
  };
  // The removals of each kind (those that wait for the folder syncs, and
  // those that do not) by the renames they wait for; a cursor each passes
  // over those already taken, so that each rename looks only at the
  // removals it lets go.
  std::vector<size_t> order[2];
  for (size_t i = 0; i < plan.removals.size(); ++i) {
    order[plan.removals[i].after_sync.has_value() ? 1 : 0].push_back(i);
  }
  for (std::vector<size_t>& kind : order) {
    std::stable_sort(kind.begin(), kind.end(), [&plan](size_t a, size_t b) {
      return plan.removals[a].after_files < plan.removals[b].after_files;
    });
  }
  size_t taken[2] = {0, 0};
  std::vector<size_t> ready_indexes;
  std::vector<BarrierPlan::Removal*> ready;
  // The removals whose renames took effect, of those that wait for the
  // folder syncs or of those that do not, in the plan's order.
  auto remove_ready = [&](bool after_syncs) {
    const std::vector<size_t>& kind = order[after_syncs ? 1 : 0];
    size_t& next = taken[after_syncs ? 1 : 0];
    ready_indexes.clear();
    while (next < kind.size() && plan.removals[kind[next]].after_files <= barrier.named) {
      ready_indexes.push_back(kind[next++]);
    }
    if (ready_indexes.empty()) return;
    std::sort(ready_indexes.begin(), ready_indexes.end());
    ready.clear();
    for (size_t i : ready_indexes) ready.push_back(&plan.removals[i]);
    executor_.remove(ready);
  };
  barrier.done = !barrier.failure;
  barrier.named = 0;
  if (barrier.done && plan.sync_data && !executor_.sync_data(plan, &failure)) failed();
  // The renames in order; the files up to the first that fails take effect.
  remove_ready(false);
  while (barrier.done && barrier.named < plan.files.size()) {
    if (!executor_.rename(plan.files[barrier.named], plan.names[barrier.named], &failure)) {
      failed();
      break;
    }
    ++barrier.named;
    remove_ready(false);
  }
  // A folder sync that fails fails the barrier: the names stay in place, but
  // may not survive a power loss, so nothing they replace is removed (a sync
  // tried again and succeeding would prove nothing: a system may report a
  // lost write once).
  bool synced = true;
  for (const std::string& folder : plan.folders) {
    if (executor_.sync_folder(folder, &failure)) continue;
    failed();
    synced = false;
  }
  if (synced) remove_ready(true);
}

bool GroupCommit::take_in(Barrier& barrier) {
  const BarrierPlan& plan = barrier.plan;
  for (size_t i = 0; i < plan.files.size(); ++i) {
    if (i < barrier.named) {
      names_.named(plan.files[i], plan.names[i]);
    } else {
      names_.discard(plan.files[i]);
    }
  }
  for (const BarrierPlan::Removal& removal : plan.removals) {
    if (!removal.done) continue;
    names_.removed(removal.folder, removal.name);
    changed(removal.folder);
  }
  if (barrier.failure) names_.failed(*barrier.failure);
  return barrier.done;
}

bool GroupCommit::settle() {
  if (!background_) return true;
  executor_.finish();
  std::unique_ptr<Barrier> barrier = std::move(background_);
  if (take_in(*barrier)) return true;
  background_failure_ = barrier->failure.value_or(CommitFailure{"sync", "", 0});
  return false;
}

std::vector<GroupCommit::Step> GroupCommit::take_batch() {
  std::vector<Step> steps = std::move(steps_);
  steps_.clear();
  newest_.clear();
  files_ = bytes_ = 0;
  return steps;
}

void GroupCommit::discard_batch() {
  for (const Step& step : take_batch()) {
    if (step.is_file) names_.discard(step.file);
  }
}

bool GroupCommit::failed_before() {
  settle();
  if (!background_failure_) return false;
  // Told once, as the cause of the commit's failure: what waited behind the
  // failed barrier is given up.
  names_.failed(*background_failure_);
  background_failure_.reset();
  discard_batch();
  return true;
}

bool GroupCommit::commit() {
  if (failed_before()) return false;
  if (steps_.empty() && changed_.empty()) return true;
  std::unique_ptr<Barrier> barrier = prepare(take_batch(), true, true);
  run(*barrier);
  return take_in(*barrier);
}

bool GroupCommit::commit_in_background() {
  if (failed_before()) return false;
  if (steps_.empty() && changed_.empty()) return true;
  background_ = prepare(take_batch(), true, true);
  Barrier* barrier = background_.get();
  if (!executor_.begin([this, barrier] { run(*barrier); })) run(*barrier);
  return true;
}

}  // namespace prtupg
