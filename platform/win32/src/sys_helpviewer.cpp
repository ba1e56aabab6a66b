// The help viewer stand-in: reads help files of our own text format (README.md, "The
// help viewer"), shows their topics in top-level windows, embeds library windows and
// calls library routines from buttons, hotspots and window and topic macros.
//
// It runs on the thread that calls WinHelp. A routine may call back into WinHelp (the
// add-in answering a tutorial code): what such a call does to the windows is put off
// until the outermost macro has returned, so that no window disappears under the macro
// that runs in it.
//
// Macros that jump run the next topic's macro at once, on this stack: a topic whose
// macro jumps back to a topic still being shown in that window is shown once, and a
// chain of macros nested deeper than kMacroNestingLimit is refused as a damaged file.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "windows.h"
#include "win_testing_help.h"
#include "win_testing_system.h"

namespace {

// The help viewer's query of an embedded window's size: lParam points to two 32-bit
// fields, width and height; a non-zero answer means they were filled.
constexpr UINT kEmbeddedSizeQuery = 0x706B;
constexpr char kViewerClass[] = "QvHelpViewer";
constexpr int kEmbeddedLeft = 8, kEmbeddedTop = 8;
// Macros run nested at most this deep (a topic's macro jumping to a topic whose macro
// jumps on ...); a deeper one is refused, so that a damaged file cannot exhaust the stack.
constexpr int kMacroNestingLimit = 16;

enum class RoutineResult { kVoid, kLong };
enum class RoutineArgument { kNone, kLong, kWindow };

struct Routine {
  std::string name, library, exportName;
  RoutineResult result = RoutineResult::kLong;
  RoutineArgument argument = RoutineArgument::kNone;
};

// jump CONTEXT [WINDOW] | call ROUTINE [NUMBER | window] | close
struct Macro {
  enum Kind { kNone, kJump, kCall, kClose } kind = kNone;
  int32_t context = 0;
  std::string window;   // jump: the target window, empty for the same one
  std::string routine;  // call
  bool passWindow = false;
  int32_t number = 0;
};

struct Hotspot {
  bool button = true;
  std::string label;
  Macro macro;
};

struct Topic {
  int32_t context = 0;
  std::string title;
  std::vector<std::string> texts;
  std::vector<Hotspot> hotspots;
  std::string embedLibrary, embedClass;
  Macro onShow;
};

struct WindowDecl {
  std::string name, caption;
  int x = 0, y = 0, width = 0, height = 0;
  Macro onOpen;
};

struct HelpDoc {
  std::map<std::string, std::string> libraries;  // upper-case name -> file
  std::map<std::string, Routine> routines;       // upper-case name
  std::vector<WindowDecl> windows;               // the first is the default one
  std::vector<Topic> topics;
  int32_t contents = 0;
  bool haveContents = false;

  const WindowDecl* FindWindow(const std::string& name) const;
  const Topic* FindTopic(int32_t context) const {
    for (const Topic& t : topics)
      if (t.context == context) return &t;
    return nullptr;
  }
};

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

const WindowDecl* HelpDoc::FindWindow(const std::string& name) const {
  if (name.empty()) return windows.empty() ? nullptr : &windows.front();
  for (const WindowDecl& w : windows)
    if (Upper(w.name) == Upper(name)) return &w;
  return nullptr;
}

// ---- reading a help file ---------------------------------------------------------

// Splits a line into words: bare words and "quoted" texts (without the quotes; "" inside
// a quoted text is one quote). Answers false for an unterminated quote.
bool SplitWords(const std::string& line, std::vector<std::string>* words) {
  words->clear();
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            word += '"';
            i += 2;
            continue;
          }
          closed = true;
          ++i;
          break;
        }
        word += line[i++];
      }
      if (!closed) return false;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
    }
    words->push_back(word);
  }
  return true;
}

bool ParseNumber(const std::string& word, int32_t* value) {
  if (word.empty() || word.size() > 11) return false;
  char* end = nullptr;
  long long n = std::strtoll(word.c_str(), &end, 10);
  if (*end != '\0' || n < INT32_MIN || n > INT32_MAX) return false;
  *value = static_cast<int32_t>(n);
  return true;
}

class Reader {
 public:
  explicit Reader(HelpDoc* doc) : doc_(doc) {}

  bool Read(std::istream& in, std::string* error) {
    std::string line;
    std::vector<std::string> words;
    int number = 0;
    bool header = false;
    while (std::getline(in, line)) {
      ++number;
      if (!SplitWords(line, &words)) return Fail(number, "a quoted text is not closed", error);
      if (words.empty()) continue;
      if (!header) {
        if (words.size() != 2 || words[0] != "QVHELP" || words[1] != "1")
          return Fail(number, "the file does not begin with QVHELP 1", error);
        header = true;
        continue;
      }
      std::string reason;
      if (!Line(words, &reason)) return Fail(number, reason, error);
    }
    if (!header) return Fail(number, "the file does not begin with QVHELP 1", error);
    for (const auto& [name, routine] : doc_->routines)
      if (!doc_->libraries.count(Upper(routine.library)))
        return Fail(number, "routine " + routine.name + " names an undeclared library", error);
    return true;
  }

 private:
  static bool Fail(int line, const std::string& reason, std::string* error) {
    *error = "line " + std::to_string(line) + ": " + reason;
    return false;
  }

  bool ParseMacro(const std::vector<std::string>& words, size_t first, Macro* macro, std::string* reason) {
    if (first >= words.size()) {
      *reason = "a macro is missing";
      return false;
    }
    const std::string& verb = words[first];
    size_t count = words.size() - first;
    if (verb == "jump" && (count == 2 || count == 3) && ParseNumber(words[first + 1], &macro->context)) {
      macro->kind = Macro::kJump;
      if (count == 3) macro->window = words[first + 2];
      return true;
    }
    if (verb == "call" && (count == 2 || count == 3)) {
      macro->kind = Macro::kCall;
      macro->routine = words[first + 1];
      auto routine = doc_->routines.find(Upper(macro->routine));
      if (routine == doc_->routines.end()) {
        *reason = "call of an undeclared routine " + macro->routine;
        return false;
      }
      RoutineArgument wanted = count == 2                     ? RoutineArgument::kNone
                               : words[first + 2] == "window" ? RoutineArgument::kWindow
                                                              : RoutineArgument::kLong;
      if (wanted != routine->second.argument) {
        *reason = "call of " + macro->routine + " with the wrong argument";
        return false;
      }
      macro->passWindow = wanted == RoutineArgument::kWindow;
      if (wanted == RoutineArgument::kLong && !ParseNumber(words[first + 2], &macro->number)) {
        *reason = "call of " + macro->routine + " with a bad number";
        return false;
      }
      return true;
    }
    if (verb == "close" && count == 1) {
      macro->kind = Macro::kClose;
      return true;
    }
    *reason = "unknown macro \"" + verb + "\"";
    return false;
  }

  bool Line(const std::vector<std::string>& w, std::string* reason) {
    const std::string& key = w[0];
    if (key == "library") {
      if (w.size() != 3) return Refuse("usage: library NAME FILE", reason);
      doc_->libraries[Upper(w[1])] = w[2];
      return true;
    }
    if (key == "routine") {
      Routine r;
      if (w.size() != 5 || (w[3] != "void" && w[3] != "long") ||
          (w[4] != "none" && w[4] != "long" && w[4] != "window"))
        return Refuse("usage: routine NAME LIBRARY void|long none|long|window", reason);
      r.name = r.exportName = w[1];
      r.library = w[2];
      r.result = w[3] == "void" ? RoutineResult::kVoid : RoutineResult::kLong;
      r.argument = w[4] == "none"   ? RoutineArgument::kNone
                   : w[4] == "long" ? RoutineArgument::kLong
                                    : RoutineArgument::kWindow;
      doc_->routines[Upper(r.name)] = r;
      return true;
    }
    if (key == "window") {
      WindowDecl d;
      int32_t n[4];
      if (w.size() < 7 || !ParseNumber(w[3], &n[0]) || !ParseNumber(w[4], &n[1]) || !ParseNumber(w[5], &n[2]) ||
          !ParseNumber(w[6], &n[3]) || n[2] <= 0 || n[3] <= 0)
        return Refuse("usage: window NAME CAPTION X Y WIDTH HEIGHT [MACRO]", reason);
      d.name = w[1];
      d.caption = w[2];
      d.x = n[0], d.y = n[1], d.width = n[2], d.height = n[3];
      if (w.size() > 7 && !ParseMacro(w, 7, &d.onOpen, reason)) return false;
      for (const WindowDecl& old : doc_->windows)
        if (Upper(old.name) == Upper(d.name)) return Refuse("window " + d.name + " declared twice", reason);
      doc_->windows.push_back(d);
      return true;
    }
    if (key == "contents") {
      if (w.size() != 2 || !ParseNumber(w[1], &doc_->contents)) return Refuse("usage: contents CONTEXT", reason);
      doc_->haveContents = true;
      return true;
    }
    if (key == "topic") {
      Topic t;
      if (w.size() != 3 || !ParseNumber(w[1], &t.context)) return Refuse("usage: topic CONTEXT TITLE", reason);
      if (doc_->FindTopic(t.context) != nullptr) return Refuse("topic " + w[1] + " declared twice", reason);
      t.title = w[2];
      doc_->topics.push_back(t);
      return true;
    }
    if (doc_->topics.empty()) return Refuse("\"" + key + "\" outside a topic", reason);
    Topic& topic = doc_->topics.back();
    if (key == "text") {
      if (w.size() != 2) return Refuse("usage: text TEXT", reason);
      topic.texts.push_back(w[1]);
      return true;
    }
    if (key == "button" || key == "hotspot") {
      Hotspot h;
      h.button = key == "button";
      if (w.size() < 3) return Refuse("usage: " + key + " LABEL MACRO", reason);
      h.label = w[1];
      if (!ParseMacro(w, 2, &h.macro, reason)) return false;
      topic.hotspots.push_back(h);
      return true;
    }
    if (key == "embed") {
      if (w.size() != 3 || !doc_->libraries.count(Upper(w[1]))) return Refuse("usage: embed LIBRARY CLASS", reason);
      topic.embedLibrary = w[1];
      topic.embedClass = w[2];
      return true;
    }
    if (key == "show") return ParseMacro(w, 1, &topic.onShow, reason);
    return Refuse("unknown line \"" + key + "\"", reason);
  }

  static bool Refuse(const std::string& text, std::string* reason) {
    *reason = text;
    return false;
  }

  HelpDoc* doc_;
};

// ---- the viewer ------------------------------------------------------------------

struct OpenWindow {
  std::string fileKey;  // upper-case Windows path
  std::string file;     // as the call gave it
  std::shared_ptr<const HelpDoc> doc;
  const WindowDecl* decl = nullptr;
  HWND hwnd = nullptr;
  const Topic* topic = nullptr;
  HWND embedded = nullptr;
  std::map<std::string, HMODULE> modules;  // upper-case library name -> its module
};

struct Library {
  std::string key;  // upper-case path it was loaded from
  HMODULE module = nullptr;
  std::set<std::string> files;  // file keys that use it
};

// A topic whose showing (its macro included) has not finished in a window.
struct Showing {
  const OpenWindow* window;
  const Topic* topic;
};

struct Viewer {
  bool running = false;
  std::vector<std::unique_ptr<OpenWindow>> windows;
  std::vector<Library> libraries;
  int macroDepth = 0;    // macros running since WinHelp calls were last acted on
  int macroNesting = 0;  // macros running on the stack, the put-off calls' ones included
  std::vector<Showing> showing;
  int refusedChains = 0;  // macros refused for nesting too deep, ever
  std::deque<qvwin::WinHelpCall> putOff;
  std::string problem;
  ATOM viewerClass = 0;
};

Viewer& TheViewer() {
  static Viewer* viewer = new Viewer;
  return *viewer;
}

// Refuses a WinHelp call: the reason for HelpViewerProblem, and the last error its
// caller reads (README.md, "The help viewer").
bool Refuse(DWORD error, const std::string& problem) {
  TheViewer().problem = problem;
  SetLastError(error);
  return false;
}

// A context the file does not hold: a topic asked for by its number is missing
// (ERROR_NOT_FOUND); the file's own contents topic missing makes the file damaged.
bool RefuseContext(UINT command, int32_t context) {
  return Refuse(command == HELP_CONTEXT ? ERROR_NOT_FOUND : ERROR_BAD_FORMAT,
                "the help file has no topic " + std::to_string(context));
}

LRESULT CALLBACK ViewerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

bool EnsureViewerClass() {
  Viewer& v = TheViewer();
  if (v.viewerClass != 0) return true;
  WNDCLASSA wc{};
  wc.lpfnWndProc = ViewerProc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kViewerClass;
  v.viewerClass = RegisterClassA(&wc);
  return v.viewerClass != 0;
}

std::string FolderOf(const std::string& windowsPath) {
  size_t cut = windowsPath.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : windowsPath.substr(0, cut + 1);
}

OpenWindow* FindOpen(const std::string& fileKey, const std::string& name) {
  for (auto& w : TheViewer().windows)
    if (w->fileKey == fileKey && Upper(w->decl->name) == Upper(name)) return w.get();
  return nullptr;
}

OpenWindow* FindByHandle(HWND hwnd) {
  for (auto& w : TheViewer().windows)
    if (w->hwnd == hwnd) return w.get();
  return nullptr;
}

// The loaded library a file names: from the help file's folder, else as LoadLibrary
// searches. Loaded the first time a window of a file that declares it opens.
HMODULE LibraryModule(const OpenWindow& w, const std::string& name) {
  auto found = w.modules.find(Upper(name));
  return found == w.modules.end() ? nullptr : found->second;
}

bool LoadLibrariesOf(const std::string& fileKey, const std::string& file, const HelpDoc& doc,
                     std::map<std::string, HMODULE>* modules) {
  Viewer& v = TheViewer();
  for (const auto& [name, libraryFile] : doc.libraries) {
    std::string beside = FolderOf(file) + libraryFile;
    std::string host;
    bool there = qvwin::HostPath(beside, &host) && std::ifstream(host).good();
    std::string path = there ? beside : libraryFile;
    std::string key = Upper(there ? beside : libraryFile);
    auto lib = std::find_if(v.libraries.begin(), v.libraries.end(), [&](const Library& l) { return l.key == key; });
    if (lib == v.libraries.end()) {
      HMODULE module = LoadLibraryA(path.c_str());
      if (module == nullptr) return Refuse(ERROR_MOD_NOT_FOUND, "the library " + libraryFile + " does not load");
      v.libraries.push_back({key, module, {}});
      lib = v.libraries.end() - 1;
    }
    lib->files.insert(fileKey);
    (*modules)[name] = lib->module;
  }
  return true;
}

// Frees every library none of whose files has a window open any more.
void FreeUnusedLibraries() {
  Viewer& v = TheViewer();
  for (size_t i = v.libraries.size(); i-- > 0;) {
    Library& lib = v.libraries[i];
    bool used = std::any_of(v.windows.begin(), v.windows.end(),
                            [&](const std::unique_ptr<OpenWindow>& w) { return lib.files.count(w->fileKey) != 0; });
    if (used) continue;
    HMODULE module = lib.module;
    v.libraries.erase(v.libraries.begin() + static_cast<std::ptrdiff_t>(i));
    FreeLibrary(module);
  }
}

void RunMacro(OpenWindow* w, const Macro& macro);
void RunPutOff();

// Shows a topic in a window: the previous topic's embedded window goes, the new one is
// made, sized by its answer to the size query, and the topic's macro runs. A topic whose
// showing in this window has not finished (its macro led back to it) is left as it is.
void ShowTopic(OpenWindow* w, const Topic* topic) {
  Viewer& v = TheViewer();
  for (const Showing& s : v.showing)
    if (s.window == w && s.topic == topic) return;
  v.showing.push_back({w, topic});
  if (w->embedded != nullptr) {
    HWND old = w->embedded;
    w->embedded = nullptr;
    DestroyWindow(old);
  }
  w->topic = topic;
  if (!topic->embedClass.empty()) {
    HMODULE module = LibraryModule(*w, topic->embedLibrary);
    HWND child = CreateWindowExA(0, topic->embedClass.c_str(), "", WS_CHILD | WS_VISIBLE, kEmbeddedLeft, kEmbeddedTop,
                                 0, 0, w->hwnd, nullptr, module, nullptr);
    if (child != nullptr) {
      int32_t size[2] = {0, 0};
      if (SendMessageA(child, kEmbeddedSizeQuery, 0, reinterpret_cast<LPARAM>(size)) != 0)
        MoveWindow(child, kEmbeddedLeft, kEmbeddedTop, size[0], size[1], TRUE);
      w->embedded = child;
    }
  }
  RunMacro(w, topic->onShow);
  v.showing.pop_back();
}

void CloseOpenWindow(OpenWindow* w) {
  Viewer& v = TheViewer();
  auto it = std::find_if(v.windows.begin(), v.windows.end(),
                         [&](const std::unique_ptr<OpenWindow>& p) { return p.get() == w; });
  if (it == v.windows.end()) return;
  std::unique_ptr<OpenWindow> owned = std::move(*it);
  v.windows.erase(it);
  if (owned->embedded != nullptr) DestroyWindow(owned->embedded);
  owned->embedded = nullptr;
  if (IsWindow(owned->hwnd)) DestroyWindow(owned->hwnd);
  FreeUnusedLibraries();
}

// Opens (or finds) a window of a file and shows a topic in it.
bool ShowContext(const std::string& file, const std::string& windowName, std::shared_ptr<const HelpDoc> doc,
                 const Topic* topic) {
  Viewer& v = TheViewer();
  std::string fileKey = Upper(file);
  const WindowDecl* decl = doc->FindWindow(windowName);
  if (decl == nullptr) return Refuse(ERROR_BAD_FORMAT, "the help file has no window " + windowName);
  OpenWindow* w = FindOpen(fileKey, decl->name);
  if (w == nullptr) {
    auto created = std::make_unique<OpenWindow>();
    if (!EnsureViewerClass() || !LoadLibrariesOf(fileKey, file, *doc, &created->modules)) {
      FreeUnusedLibraries();
      return false;
    }
    created->fileKey = fileKey;
    created->file = file;
    created->doc = doc;
    created->decl = decl;
    created->hwnd = CreateWindowExA(0, kViewerClass, decl->caption.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, decl->x,
                                    decl->y, decl->width, decl->height, nullptr, nullptr, nullptr, nullptr);
    if (created->hwnd == nullptr) {
      FreeUnusedLibraries();
      return Refuse(ERROR_NOT_ENOUGH_MEMORY, "the help window could not be made");
    }
    w = created.get();
    v.windows.push_back(std::move(created));
    RunMacro(w, decl->onOpen);
    if (FindByHandle(w->hwnd) != w) return true;  // its own macro closed it
  }
  ShowTopic(w, topic);
  return true;
}

std::shared_ptr<const HelpDoc> DocOf(const std::string& file) {
  Viewer& v = TheViewer();
  std::string fileKey = Upper(file);
  for (auto& w : v.windows)
    if (w->fileKey == fileKey) return w->doc;  // a file with open windows is read once
  std::string host;
  std::ifstream in;
  if (qvwin::HostPath(file, &host)) in.open(host, std::ios::binary);
  if (!in) {
    Refuse(ERROR_FILE_NOT_FOUND, "the help file " + file + " cannot be found");
    return nullptr;
  }
  auto doc = std::make_shared<HelpDoc>();
  std::string error;
  if (!Reader(doc.get()).Read(in, &error)) {
    Refuse(ERROR_BAD_FORMAT, file + ": " + error);
    return nullptr;
  }
  return doc;
}

// "CloseWindow(name)" or CloseWindow("name"), blanks allowed around the name.
bool ParseCloseWindow(const std::string& text, std::string* name) {
  const std::string verb = "CLOSEWINDOW(";
  std::string upper = Upper(text);
  if (upper.compare(0, verb.size(), verb) != 0 || upper.back() != ')') return false;
  std::string inner = text.substr(verb.size(), text.size() - verb.size() - 1);
  inner.erase(0, inner.find_first_not_of(" \t"));
  inner.erase(inner.find_last_not_of(" \t") + 1);
  if (inner.size() >= 2 && inner.front() == '"' && inner.back() == '"') inner = inner.substr(1, inner.size() - 2);
  *name = inner;
  return !inner.empty();
}

bool Act(const qvwin::WinHelpCall& call) {
  Viewer& v = TheViewer();
  v.problem.clear();
  switch (call.command) {
    case HELP_CONTEXT:
    case HELP_FINDER: {
      std::shared_ptr<const HelpDoc> doc = DocOf(call.file);
      if (!doc) return false;
      int32_t context = call.command == HELP_CONTEXT ? static_cast<int32_t>(call.data)
                        : doc->haveContents          ? doc->contents
                        : doc->topics.empty()        ? 0
                                                     : doc->topics.front().context;
      const Topic* topic = doc->FindTopic(context);
      if (topic == nullptr) return RefuseContext(call.command, context);
      return ShowContext(call.file, call.helpWindow, doc, topic);
    }
    case HELP_COMMAND: {
      std::string name;
      if (!ParseCloseWindow(call.text, &name))
        return Refuse(ERROR_INVALID_PARAMETER, "unknown help macro \"" + call.text + "\"");
      if (OpenWindow* w = FindOpen(Upper(call.file), name)) CloseOpenWindow(w);
      return true;
    }
    case HELP_QUIT: {
      std::string fileKey = Upper(call.file);
      for (size_t i = v.windows.size(); i-- > 0;)
        if (i < v.windows.size() && (fileKey.empty() || v.windows[i]->fileKey == fileKey))
          CloseOpenWindow(v.windows[i].get());
      return true;
    }
    case HELP_CONTEXTMENU:
    case HELP_WM_HELP:
    case HELP_CONTEXTPOPUP:
      // A control's pop-up is not shown; the call succeeds when the file can be read.
      return DocOf(call.file) != nullptr;
    default:
      return Refuse(ERROR_INVALID_PARAMETER, "help command " + std::to_string(call.command) + " is not offered");
  }
}

// Checks what can be checked at once (the file, the topic) and puts the rest off.
bool PutOff(const qvwin::WinHelpCall& call) {
  Viewer& v = TheViewer();
  if (call.command == HELP_CONTEXT || call.command == HELP_FINDER) {
    std::shared_ptr<const HelpDoc> doc = DocOf(call.file);
    if (!doc) return false;
    if (call.command == HELP_CONTEXT && doc->FindTopic(static_cast<int32_t>(call.data)) == nullptr)
      return RefuseContext(call.command, static_cast<int32_t>(call.data));
  } else if (call.command != HELP_COMMAND && call.command != HELP_QUIT) {
    return Act(call);
  }
  v.putOff.push_back(call);
  return true;
}

std::string TooDeepProblem(const std::string& file) {
  return file + ": macros run more than " + std::to_string(kMacroNestingLimit) + " deep";
}

bool Handle(const qvwin::WinHelpCall& call) {
  Viewer& v = TheViewer();
  if (v.macroDepth > 0) return PutOff(call);
  // A chain of macros cut short anywhere in this call makes the file damaged; what the
  // chain showed until then stays.
  const int refusedBefore = v.refusedChains;
  const bool acted = Act(call);
  if (v.refusedChains != refusedBefore) return Refuse(ERROR_BAD_FORMAT, TooDeepProblem(call.file));
  return acted;
}

using LongOfNone = int32_t(WINAPI*)();
using LongOfLong = int32_t(WINAPI*)(int32_t);
using LongOfWindow = int32_t(WINAPI*)(HWND);
using VoidOfNone = void(WINAPI*)();
using VoidOfLong = void(WINAPI*)(int32_t);
using VoidOfWindow = void(WINAPI*)(HWND);

void CallRoutine(OpenWindow* w, const Macro& macro) {
  const Routine& routine = w->doc->routines.at(Upper(macro.routine));
  HMODULE module = LibraryModule(*w, routine.library);
  FARPROC proc = module != nullptr ? GetProcAddress(module, routine.exportName.c_str()) : nullptr;
  if (proc == nullptr) {
    TheViewer().problem = "the routine " + routine.name + " is not in its library";
    return;
  }
  HWND window = w->embedded;
  bool isLong = routine.result == RoutineResult::kLong;
  switch (routine.argument) {
    case RoutineArgument::kNone:
      if (isLong)
        reinterpret_cast<LongOfNone>(proc)();
      else
        reinterpret_cast<VoidOfNone>(proc)();
      break;
    case RoutineArgument::kLong:
      if (isLong)
        reinterpret_cast<LongOfLong>(proc)(macro.number);
      else
        reinterpret_cast<VoidOfLong>(proc)(macro.number);
      break;
    case RoutineArgument::kWindow:
      if (isLong)
        reinterpret_cast<LongOfWindow>(proc)(window);
      else
        reinterpret_cast<VoidOfWindow>(proc)(window);
      break;
  }
}

void RunMacro(OpenWindow* w, const Macro& macro) {
  Viewer& v = TheViewer();
  if (macro.kind == Macro::kNone) return;
  if (v.macroNesting >= kMacroNestingLimit) {
    ++v.refusedChains;
    v.problem = TooDeepProblem(w->file);
    return;
  }
  ++v.macroNesting;
  ++v.macroDepth;
  switch (macro.kind) {
    case Macro::kCall:
      CallRoutine(w, macro);
      break;
    case Macro::kJump:
      if (const Topic* topic = w->doc->FindTopic(macro.context)) {
        if (macro.window.empty() || Upper(macro.window) == Upper(w->decl->name))
          ShowTopic(w, topic);
        else
          ShowContext(w->file, macro.window, w->doc, topic);
      }
      break;
    case Macro::kClose: {
      qvwin::WinHelpCall call;
      call.file = w->file;
      call.command = HELP_COMMAND;
      call.text = "CloseWindow(" + w->decl->name + ")";
      v.putOff.push_back(call);
      break;
    }
    case Macro::kNone:
      break;
  }
  --v.macroDepth;
  if (v.macroDepth == 0) RunPutOff();
  --v.macroNesting;
}

void RunPutOff() {
  Viewer& v = TheViewer();
  while (!v.putOff.empty() && v.macroDepth == 0) {
    qvwin::WinHelpCall call = v.putOff.front();
    v.putOff.pop_front();
    Act(call);
  }
}

LRESULT CALLBACK ViewerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    if (OpenWindow* w = FindByHandle(hwnd)) {
      CloseOpenWindow(w);
      return 0;
    }
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

OpenWindow* FindNamed(const std::string& name, std::string* error) {
  auto& windows = TheViewer().windows;
  for (size_t i = windows.size(); i-- > 0;)
    if (Upper(windows[i]->decl->name) == Upper(name)) return windows[i].get();
  *error = "no help window " + name + " is open";
  return nullptr;
}

}  // namespace

namespace qvwin {

void StartHelpViewer() {
  TheViewer().running = true;
  SetWinHelpHandler(Handle);
}

void StopHelpViewer() {
  Viewer& v = TheViewer();
  SetWinHelpHandler(nullptr);
  v.putOff.clear();
  while (!v.windows.empty()) CloseOpenWindow(v.windows.back().get());
  FreeUnusedLibraries();
  v.running = false;
}

std::vector<HelpWindowState> HelpWindows() {
  std::vector<HelpWindowState> states;
  for (const auto& w : TheViewer().windows)
    states.push_back({w->file, w->decl->name, w->hwnd, w->topic ? w->topic->context : 0,
                      w->topic ? w->topic->title : std::string(), w->embedded});
  return states;
}

std::string DescribeHelpWindows() {
  std::ostringstream out;
  for (const auto& w : TheViewer().windows) {
    RECT r{};
    GetWindowRect(w->hwnd, &r);
    char caption[256] = "";
    GetWindowTextA(w->hwnd, caption, sizeof caption);
    out << "help window " << w->decl->name << " \"" << caption << "\" at " << r.left << "," << r.top << " "
        << (r.right - r.left) << "x" << (r.bottom - r.top) << " file " << w->file << "\n";
    if (w->topic == nullptr) continue;
    out << "  topic " << w->topic->context << " \"" << w->topic->title << "\"\n";
    for (const std::string& text : w->topic->texts) out << "  text \"" << text << "\"\n";
    for (const Hotspot& h : w->topic->hotspots)
      out << "  " << (h.button ? "button" : "hotspot") << " \"" << h.label << "\"\n";
    if (w->embedded != nullptr) {
      GetWindowRect(w->embedded, &r);
      out << "  embedded " << w->topic->embedClass << " " << (r.right - r.left) << "x" << (r.bottom - r.top);
      if (HWND box = GetWindow(w->embedded, GW_CHILD))
        out << " box " << (SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED ? "ticked" : "clear");
      out << "\n";
    }
  }
  return out.str();
}

bool PressHelpButton(const std::string& window, const std::string& label, std::string* error) {
  OpenWindow* w = FindNamed(window, error);
  if (w == nullptr) return false;
  if (w->topic != nullptr)
    for (const Hotspot& h : w->topic->hotspots)
      if (h.label == label) {
        Macro macro = h.macro;  // the topic may be replaced while it runs
        RunMacro(w, macro);
        return true;
      }
  *error = "help window " + window + " shows no button \"" + label + "\"";
  return false;
}

bool ClickHelpBox(const std::string& window, std::string* error) {
  OpenWindow* w = FindNamed(window, error);
  if (w == nullptr) return false;
  HWND box = w->embedded != nullptr ? GetWindow(w->embedded, GW_CHILD) : nullptr;
  if (box == nullptr) {
    *error = "help window " + window + " shows no check box";
    return false;
  }
  SendMessageA(box, BM_CLICK, 0, 0);
  return true;
}

bool CloseHelpWindow(const std::string& window, std::string* error) {
  OpenWindow* w = FindNamed(window, error);
  if (w == nullptr) return false;
  SendMessageA(w->hwnd, WM_CLOSE, 0, 0);
  return true;
}

std::string HelpViewerProblem() { return TheViewer().problem; }

}  // namespace qvwin
