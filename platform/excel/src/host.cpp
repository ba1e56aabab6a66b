// The running host: C API dispatch, the handler registry, answer memory, the call log,
// fault injection and the active-sheet notification.
#include "simexcel/host.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

#include "internal.h"
#include "text_util.h"

namespace simexcel {

namespace {

// Set by the most recently constructed Host, and cleared by a destructor only while it still
// points at that host.
Host* theRunningHost = nullptr;

// Created on first use, so Add works at any time, including during the static initialization of
// other units.
std::map<int, HandlerInfo>& Registry() {
  static std::map<int, HandlerInfo> registry;
  return registry;
}

}  // namespace

// ---- registry ----

void HandlerRegistry::Add(const HandlerInfo& info) { Registry()[info.function] = info; }

const HandlerInfo* HandlerRegistry::Find(int function) {
  auto it = Registry().find(function);
  return it == Registry().end() ? nullptr : &it->second;
}

// A linear scan, case-insensitive, that returns the first match in ascending function-number
// order.
const HandlerInfo* HandlerRegistry::FindByName(std::string_view name) {
  for (const auto& [fn, info] : Registry())
    if (EqualsNoCase(info.name, name)) return &info;
  return nullptr;
}

std::string HandlerRegistry::NameOf(int function) {
  if (const HandlerInfo* info = Find(function)) return info->name;
  // An unregistered number still gets a log name, for example 42 gives "fn42".
  return "fn" + std::to_string(function);
}

// ---- call context ----

const Value& CallContext::Arg(int index) const {
  static const Value missing = Value::Missing();
  // Out-of-range indexes share one Missing value, so handlers can read optional arguments without
  // checking Count.
  if (index < 0 || index >= Count()) return missing;
  return args[size_t(index)];
}

int CallContext::Answer(Value v) {
  answer = std::move(v);
  return xlretSuccess;
}

std::string CallRecord::Text() const {
  std::string s = name + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) s += ", ";
    // A missing argument leaves an empty slot between its commas.
    if (!args[i].IsMissing()) s += args[i].DebugText();
  }
  s += ") -> " + answer.DebugText();
  if (returnCode != xlretSuccess) s += " [rc=" + std::to_string(returnCode) + "]";
  if (outsideAddinCall) s += " [outside]";
  if (injected) s += " [injected]";
  return s;
}

// ---- answer memory ----

// Every answer that needs memory gets one block, keyed by the pointer the XLOPER
// carries (string, area list or element array). The block owns every piece of memory
// of the answer, so one xlFree gives back all of it.
struct Host::AnswerBlocks {
  // Keyed by the XLOPER's string, area-list or element-array pointer. The vector owns every
  // allocation made for that answer.
  std::unordered_map<const void*, std::vector<std::unique_ptr<char[]>>> blocks;
};

size_t Host::OutstandingBlocks() const { return blocks_->blocks.size(); }

// Every allocation is zero-filled and collected. If the result has no key (a number, bool, nil and
// so on), the vector goes out of scope here and its memory is released at once. A reused key
// replaces the older block.
void Host::WriteAnswer(const Value& v, XLOPER* result) {
  std::vector<std::unique_ptr<char[]>> memory;
  auto alloc = [&memory](size_t n) {
    memory.push_back(std::make_unique<char[]>(n));
    std::memset(memory.back().get(), 0, n);
    return memory.back().get();
  };
  BuildXloper(*result, v, alloc);
  const void* key = nullptr;
  switch (result->xltype) {
    case xltypeStr:
      key = result->val.str;
      break;
    case xltypeRef:
      key = result->val.mref.lpmref;
      break;
    case xltypeMulti:
      key = result->val.array.lparray;
      break;
    default:
      break;
  }
  if (key) blocks_->blocks[key] = std::move(memory);
}

// The key of the answer block behind a value: its string, area list or element array.
static const void* AnswerKey(const XLOPER* x) {
  // The xlbitXLFree and xlbitDLLFree bits are masked off so a flagged value still finds its block.
  switch (x->xltype & static_cast<WORD>(~(xlbitXLFree | xlbitDLLFree))) {
    case xltypeStr:
      return x->val.str;
    case xltypeRef:
      return x->val.mref.lpmref;
    case xltypeMulti:
      return x->val.array.lparray;
    default:
      return nullptr;
  }
}

bool Host::IsOutstanding(const XLOPER* x) const {
  const void* key = AnswerKey(x);
  // Values that carry no pointer count as outstanding, so xlFree decodes them normally.
  return !key || blocks_->blocks.count(key) != 0;
}

void Host::FreeAnswer(const XLOPER* x) {
  if (!x) return;
  const void* key = nullptr;
  switch (x->xltype & static_cast<WORD>(~(xlbitXLFree | xlbitDLLFree))) {
    case xltypeStr:
      key = x->val.str;
      break;
    case xltypeRef:
      key = x->val.mref.lpmref;
      if (!key) return;  // a sheet id alone owns no memory
      break;
    case xltypeMulti:
      key = x->val.array.lparray;
      break;
    default:
      return;  // values without memory: nothing to give back
  }
  auto it = blocks_->blocks.find(key);
  if (it == blocks_->blocks.end()) {
    // A key with no block is counted as a bad free. Freeing one string twice erases its block the
    // first time and increments badFrees_ the second.
    ++badFrees_;
    return;
  }
  blocks_->blocks.erase(it);
}

// ---- host ----

Host::Host(int version) : version_(version), blocks_(std::make_unique<AnswerBlocks>()) {
  // The model is handed this host, and this host becomes the one Running() answers.
  model_ = std::make_unique<Model>(*this);
  theRunningHost = this;
}

Host::~Host() {
  if (theRunningHost == this) theRunningHost = nullptr;
  // Listeners are dropped before the model is destroyed, both before the remaining members go.
  listeners_.clear();
  model_.reset();
}

Host* Host::Running() { return theRunningHost; }

Host::AddinCall::AddinCall(Host& host) : host_(host) { ++host_.addinDepth_; }

Host::AddinCall::~AddinCall() {
  // Only the outermost add-in call triggers the active-sheet check when it ends.
  if (--host_.addinDepth_ == 0) host_.CheckActiveSheet();
}

static bool IsValidCount(int count) { return count >= 0 && count <= 30; }

int Host::Call(int xlfn, XLOPER* result, int count, XLOPER* opers[]) {
  // For xlSpecial functions the flag bits remain part of the function number. Otherwise xlIntl and
  // xlPrompt are split off into flags.
  const int flags = (xlfn & xlSpecial) ? 0 : (xlfn & (xlIntl | xlPrompt));
  const int function = xlfn & ~flags;
  // The sequence advances even when logging is off.
  ++sequence_;
  ++callDepth_;
  int rc;
  if (logging_) {
    CallRecord record;
    record.sequence = sequence_;
    record.function = function;
    record.flags = flags;
    record.name = HandlerRegistry::NameOf(function);
    record.outsideAddinCall = addinDepth_ == 0;
    rc = Dispatch(function, flags, result, count, opers, &record);
    record.returnCode = rc;
    log_.push_back(std::move(record));
  } else {
    rc = Dispatch(function, flags, result, count, opers, nullptr);
  }
  --callDepth_;
  // Listeners are notified only after the outermost call, and only when no add-in call is open.
  // Otherwise the AddinCall destructor does it.
  if (addinDepth_ == 0 && callDepth_ == 0) CheckActiveSheet();
  return rc;
}

int Host::Dispatch(int function, int flags, XLOPER* result, int count, XLOPER* opers[], CallRecord* record) {
  if (!IsValidCount(count)) return xlretInvCount;
  if (count > 0 && !opers) return xlretInvXloper;
  // Calls nest (a handler may run add-in code that calls Excel): each depth decodes into
  // values of its own.
  if (argumentsByDepth_.size() < size_t(callDepth_)) argumentsByDepth_.resize(size_t(callDepth_));
  // Each depth's vector sits behind a unique_ptr, so a nested call that resizes argumentsByDepth_
  // does not move the arguments an outer handler still holds.
  std::unique_ptr<std::vector<Value>>& slot = argumentsByDepth_[size_t(callDepth_) - 1];
  if (!slot) slot = std::make_unique<std::vector<Value>>();
  std::vector<Value>& args = *slot;
  args.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    // xlFree may be given memory that was already given back (a double free, which is
    // counted): only values whose memory is still outstanding are read for the log.
    if (function == xlFree && opers[i] && !IsOutstanding(opers[i])) {
      args[size_t(i)] = Value();
      continue;
    }
    if (!DecodeXloper(opers[i], args[size_t(i)])) return xlretInvXloper;
  }
  if (record) record->args = args;

  const HandlerInfo* info = HandlerRegistry::Find(function);
  if (!info || !info->handler) return xlretInvXlfn;

  // Every matching fault counts down on each call, and the first to reach zero fires and is
  // removed. With nth 3, calls one and two run normally and call three returns the code. Faults
  // are checked after decoding but before the argument-count check.
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->function != function) continue;
    if (--it->remaining > 0) continue;
    int code = it->returnCode;
    faults_.erase(it);
    if (record) record->injected = true;
    return code;
  }

  if (count < info->minArgs || count > info->maxArgs) return xlretInvCount;

  CallContext ctx(*this, function, flags, args, opers);
  int rc;
  // Any exception from a handler becomes xlretFailed.
  try {
    rc = info->handler(ctx);
  } catch (...) {
    // A handler never lets an exception reach the add-in.
    rc = xlretFailed;
  }
  // On failure, result is left untouched and no memory block is created.
  if (rc == xlretSuccess) {
    if (result) WriteAnswer(ctx.answer, result);
    if (record) record->answer = std::move(ctx.answer);
  }
  return rc;
}

// The arguments are built into XLOPERs by the holder. result starts as nil, and answer is reset
// before a successful result is decoded into it. The answer block is freed right after decoding,
// so this call leaves no outstanding memory.
int Host::CallValues(int xlfn, Value* answer, const std::vector<Value>& args) {
  XloperHolder holder;
  std::vector<XLOPER*> opers;
  for (const Value& v : args) opers.push_back(holder.Build(v));
  XLOPER result;
  std::memset(&result, 0, sizeof result);
  result.xltype = xltypeNil;
  int rc = Call(xlfn, &result, int(opers.size()), opers.data());
  if (answer) {
    *answer = Value();
    if (rc == xlretSuccess) DecodeXloper(&result, *answer);
  }
  if (rc == xlretSuccess) FreeAnswer(&result);
  return rc;
}

// The function number -1 marks a record that did not come through Call. The sequence and the
// returned ticket advance even when nothing is logged.
uint64_t Host::BeginRecord(std::string name, std::vector<Value> args) {
  CallRecord record;
  record.sequence = ++sequence_;
  record.function = -1;
  record.name = std::move(name);
  record.args = std::move(args);
  if (logging_) log_.push_back(std::move(record));
  return sequence_;
}

void Host::FinishRecord(uint64_t ticket, Value answer, int returnCode) {
  // The search starts from the newest record. A ticket not in the log, as when logging is off,
  // changes nothing.
  for (auto it = log_.rbegin(); it != log_.rend(); ++it) {
    if (it->sequence != ticket) continue;
    it->answer = std::move(answer);
    it->returnCode = returnCode;
    return;
  }
}

std::vector<std::string> Host::LogTexts() const {
  std::vector<std::string> texts;
  for (const CallRecord& r : log_) texts.push_back(r.Text());
  return texts;
}

// ---- faults ----

void Host::InjectEscapeAtPoll(int k) { escapeCountdown_ = k; }

void Host::InjectReturnCode(int function, int nth, int returnCode) {
  faults_.push_back(Fault{function, nth, returnCode});
}

void Host::ClearFaults() {
  faults_.clear();
  escapeCountdown_ = 0;
}

bool Host::PollEscape() {
  // With a countdown of k, the k-th poll sets escape pending, and it then stays set. For example,
  // k = 2 answers false on the first poll and true on the second. A countdown of 0 never fires.
  if (escapeCountdown_ > 0 && --escapeCountdown_ == 0) app_.escapePending = true;
  return app_.escapePending;
}

// ---- notifications ----

int Host::AddActiveSheetListener(SheetListener listener) {
  // Handles only increase, so a removed handle is not reused here.
  int handle = nextListener_++;
  listeners_.emplace_back(handle, std::move(listener));
  return handle;
}

void Host::RemoveActiveSheetListener(int handle) {
  std::erase_if(listeners_, [handle](const auto& l) { return l.first == handle; });
}

void Host::CheckActiveSheet() {
  Sheet* active = model_ ? model_->ActiveSheet() : nullptr;
  // No active sheet is reported as id 0.
  uint32_t id = active ? active->id() : 0;
  if (id == notifiedSheet_) return;
  uint32_t previous = notifiedSheet_;
  // notifiedSheet_ is updated before any listener runs, so a check made from inside a listener
  // does not report the same change again.
  notifiedSheet_ = id;
  // Listeners may add or remove listeners; walk a copy.
  auto listeners = listeners_;
  for (auto& [handle, listener] : listeners) listener(previous, id);
}

void Host::Alert(std::string text) {
  alerts_.push_back(text);
  if (alertSink_) alertSink_(alerts_.back());
}

std::string Host::MapPath(const std::string& path) const {
  if (pathMapper_) return pathMapper_(path);
  struct stat st;
  // A path that exists is kept as given. Otherwise, backslashes become slashes, so a\b.xls becomes
  // a/b.xls.
  if (::stat(path.c_str(), &st) == 0) return path;
  if (path.find('\\') == std::string::npos) return path;
  std::string slashed = path;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  return slashed;
}

}  // namespace simexcel
