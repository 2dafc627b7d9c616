/*
 * Turns log bytes into an explanation while holding only a few lines at a time. add() gathers
 * bytes into lines of bounded length, end_line() closes each and queues it, and explain_next()
 * words the oldest one with the two after it as context. Since the log's length is unknown until
 * the end, early lines feed both a line-by-line text and a tally by kind, and finish() picks
 * between them. Nothing is reset afterwards, so one object serves one log and finish() comes last.
 */
#include "commands/log_explanation.h"

#include <algorithm>

#include "commands/text_wrap.h"

namespace prtupg {

namespace {

constexpr size_t kWidth = 78;

// The key of a line's kind: a run line's label, a driver's code.
std::string kind_key(const LogLine& line, const LineWords& words) {
  switch (words.group) {
    case LineGroup::kRunLine:
      return "run " + line.label;
    case LineGroup::kDriver:
      return "driver " + std::to_string(words.code);
    case LineGroup::kOtherCode:
      return "other code";
    case LineGroup::kFontFailure:
      return "font";
    case LineGroup::kFontSource:
      return "";  // told with its font
    case LineGroup::kForeign:
      return "foreign";
  }
  return "";
}

}  // namespace

void LogExplanation::add(std::string_view bytes) {
  while (!bytes.empty()) {
    size_t end = bytes.find('\n');
    std::string_view piece = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    line_open_ = true;
    // The bytes kept, and one more for the CR of a CR LF line end.
    size_t room = kLogLineBytes + 1 - std::min(line_.size(), kLogLineBytes + 1);
    size_t kept = std::min(room, piece.size());
    line_.append(piece.substr(0, kept));
    line_cut_ += piece.size() - kept;
    // Remembered apart from line_, because a CR may be among the bytes cut. When a piece starts
    // with the LF, the CR from the piece before must survive, so an empty piece leaves this alone.
    if (!piece.empty()) last_byte_ = piece.back();
    if (end != std::string_view::npos) end_line();
  }
}

// With kLogLineBytes at 256, a line of 256 bytes and a CR is held whole, loses the CR and counts
// nothing as cut. With 300 bytes and a CR, 257 are held and 44 cut; the CR lowers that to 43, and
// trimming to 256 raises it to 44, the bytes really missing.
void LogExplanation::end_line() {
  // A CR before the line feed is the line end's; it is the last byte left
  // out when any is.
  if (last_byte_ == '\r') {
    if (line_cut_ > 0) {
      --line_cut_;
    } else {
      line_.pop_back();
    }
  }
  if (line_.size() > kLogLineBytes) {
    line_cut_ += line_.size() - kLogLineBytes;
    line_.resize(kLogLineBytes);
  }
  waiting_.push_back(parse_log_line(std::move(line_), line_cut_));
  line_.clear();
  line_cut_ = 0;
  last_byte_ = 0;
  line_open_ = false;
  if (waiting_.size() == 3) explain_next();
}

void LogExplanation::explain_next() {
  const LogLine& line = waiting_[0];
  const LogLine* next = waiting_.size() > 1 ? &waiting_[1] : nullptr;
  const LogLine* driver_after = waiting_.size() > 2 ? &waiting_[2] : nullptr;
  LineWords words = explain_log_line(line, next, driver_after, after_font_failure_, facts_);
  // Set after the call above, which needs to know about the line before this one.
  after_font_failure_ = line.label == "Font name failure on" && line.number == 0;
  size_t number = ++lines_;
  bool one_by_one = number <= kLinesOneByOne;
  if (!one_by_one) one_by_one_.clear();
  Kind* kind = kind_of(line, words);
  // The count goes up for every line of a kind, shown or not; by_kind() needs the full number.
  bool shown = kind && kind->count++ < kLinesShownOfAKind;
  // A run line is shown of its kind as it is explained; the lines of the
  // other kinds are named under the kind's heading.
  if (shown && words.group != LineGroup::kRunLine) {
    kind->shown.push_back("    line " + std::to_string(number) + ": " + words.item + "\n");
  }
  if (one_by_one || (shown && words.group == LineGroup::kRunLine)) {
    std::string block = std::to_string(number) + ": " + shown_line(line) + "\n";
    append_wrapped(block, words.words, 4, kWidth);
    if (one_by_one) one_by_one_ += block;
    if (shown && words.group == LineGroup::kRunLine) kind->shown.push_back(std::move(block));
  }
  waiting_.pop_front();
}

LogExplanation::Kind* LogExplanation::kind_of(const LogLine& line, const LineWords& words) {
  std::string key = kind_key(line, words);
  if (key.empty()) return nullptr;
  // Pointers to map entries stay valid as others are added. The map sorts by key, so kind_order_
  // keeps the order in which kinds first appeared.
  auto [it, added] = kinds_.try_emplace(std::move(key));
  if (added) {
    it->second.group = words.group;
    it->second.code = words.code;
    kind_order_.push_back(it->first);
  }
  return &it->second;
}

std::string LogExplanation::by_kind() const {
  std::string out;
  for (const std::string& key : kind_order_) {
    const Kind& kind = kinds_.at(key);
    out += "\n";
    // Run lines get no heading, as their stored blocks already carry the explanation.
    if (kind.group != LineGroup::kRunLine) {
      append_wrapped(out, group_heading(kind.group, kind.code, static_cast<long>(kind.count)), 0,
                     kWidth);
    }
    for (const std::string& shown : kind.shown) out += shown;
    // A kind met 100000 times has 5 lines stored, giving "and 99995 more".
    if (kind.count > kind.shown.size()) {
      size_t more = kind.count - kind.shown.size();
      out += "    and " + std::to_string(more) + " more" +
             (kind.group == LineGroup::kRunLine ? (more == 1 ? " line like it" : " lines like it")
                                                : "") +
             "\n";
    }
  }
  return out;
}

std::string LogExplanation::finish(std::string_view path) {
  // A last line without a line end is closed first; then the queue is drained, its final lines
  // being explained with one or no line after them.
  if (line_open_) end_line();
  while (!waiting_.empty()) explain_next();
  std::string out;
  if (lines_ <= kLinesOneByOne) {
    out = "The log " + std::string(path) + ", line by line:\n\n" + one_by_one_;
    if (lines_ == 0) out += "The log is empty.\n";
  } else {
    append_wrapped(out,
                   "The log " + std::string(path) + " holds " + std::to_string(lines_) +
                       " lines, too many to explain one by one; here they are by kind, with "
                       "the first " +
                       std::to_string(kLinesShownOfAKind) + " lines of each kind:",
                   0, kWidth);
    out += by_kind();
  }
  out += "\n";
  append_wrapped(out, run_summary(facts_), 0, kWidth);
  return out;
}

std::string explain_log(std::string_view path, std::string_view log_text) {
  LogExplanation explanation;
  explanation.add(log_text);
  return explanation.finish(path);
}

}  // namespace prtupg
