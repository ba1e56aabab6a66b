// The statements of an .rc script: STRINGTABLE, MENU, DIALOG, DIALOGEX and file
// resources (BITMAP, ICON, RCDATA and named types such as AVI).
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "source.h"

namespace qvrc {

namespace fs = std::filesystem;

namespace {

// Values shared with rcdata.h.
constexpr uint32_t kMenuGrayed = 0x0001, kMenuInactive = 0x0002, kMenuChecked = 0x0008, kMenuPopup = 0x0010,
                   kMenuBarBreak = 0x0020, kMenuBreak = 0x0040, kMenuSeparator = 0x0800, kMenuHelp = 0x4000;
// Numeric resource types the parser assigns itself: BITMAP, ICON (stored as a group icon), RCDATA
// and DLGINIT. Any other type word becomes a named type or its number.
constexpr uint32_t kTypeBitmap = 2, kTypeRcData = 10, kTypeGroupIcon = 14, kTypeDlgInit = 240;

// Window and dialog style bits used below to build the default styles of dialogs and controls.
constexpr uint32_t WS_POPUP = 0x80000000, WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000, WS_CAPTION = 0x00C00000,
                   WS_BORDER = 0x00800000, WS_SYSMENU = 0x00080000, WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000,
                   DS_SETFONT = 0x40;

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// One row per shorthand control keyword: its predefined class number, the style bits it adds, and
// whether a text comes before the id.
struct ControlKind {
  const char* keyword;
  uint32_t cls;    // predefined class
  uint32_t style;  // default style, before WS_CHILD | WS_VISIBLE
  bool hasText;
};

// The shorthand control statements and what each stands for.
const ControlKind kControlKinds[] = {
    {"LTEXT", 0x82, 0x0000 | WS_GROUP, true},
    {"CTEXT", 0x82, 0x0001 | WS_GROUP, true},
    {"RTEXT", 0x82, 0x0002 | WS_GROUP, true},
    {"PUSHBUTTON", 0x80, 0x0000 | WS_TABSTOP, true},
    {"DEFPUSHBUTTON", 0x80, 0x0001 | WS_TABSTOP, true},
    {"PUSHBOX", 0x80, 0x000A | WS_TABSTOP, true},
    {"CHECKBOX", 0x80, 0x0002 | WS_TABSTOP, true},
    {"AUTOCHECKBOX", 0x80, 0x0003 | WS_TABSTOP, true},
    {"STATE3", 0x80, 0x0005 | WS_TABSTOP, true},
    {"AUTO3STATE", 0x80, 0x0006 | WS_TABSTOP, true},
    {"RADIOBUTTON", 0x80, 0x0004 | WS_TABSTOP, true},
    {"AUTORADIOBUTTON", 0x80, 0x0009 | WS_TABSTOP, true},
    {"GROUPBOX", 0x80, 0x0007, true},
    {"EDITTEXT", 0x81, 0x0000 | WS_BORDER | WS_TABSTOP, false},
    {"LISTBOX", 0x83, 0x0001 | WS_BORDER, false},
    {"COMBOBOX", 0x85, 0x0001 | WS_TABSTOP, false},
    {"SCROLLBAR", 0x84, 0x0000, false},
};

// Predefined class names, as CONTROL statements may give them.
int PredefinedClass(const std::string& name) {
  // Matched through Upper, so case is ignored. Callers keep any other class name exactly as
  // written.
  static const std::pair<const char*, int> kClasses[] = {{"BUTTON", 0x80},  {"EDIT", 0x81},      {"STATIC", 0x82},
                                                         {"LISTBOX", 0x83}, {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85}};
  const std::string u = Upper(name);
  for (const auto& [n, v] : kClasses)
    if (u == n) return v;
  return -1;
}

// Statements the subset leaves out, rejected by name rather than read as file types.
bool IsUnsupportedType(const std::string& u) {
  // Compared with an upper-cased word. Without this list these words would fall through to
  // Resource's last branch and be read as named file types.
  static const char* const kTypes[] = {"ACCELERATORS", "VERSIONINFO",  "MENUEX",     "CURSOR",
                                       "FONT",         "MESSAGETABLE", "DLGINCLUDE", "TOOLBAR",
                                       "TEXTINCLUDE",  "DESIGNINFO",   "HTML"};
  for (const char* t : kTypes)
    if (u == t) return true;
  return false;
}

bool IsMemoryFlag(const std::string& u) {
  static const char* const kFlags[] = {"PRELOAD", "LOADONCALL", "FIXED",  "MOVEABLE", "DISCARDABLE",
                                       "PURE",    "IMPURE",     "SHARED", "NONSHARED"};
  for (const char* f : kFlags)
    if (u == f) return true;
  return false;
}

class Parser {
 public:
  Parser(Preprocessor& pp, Script& script) : pp_(pp), script_(script) {}

  // Reads top-level statements until the End token. Each is a STRINGTABLE, a LANGUAGE whose two
  // numbers are read and dropped, or else the name that starts a resource.
  void Run() {
    for (;;) {
      const Token t = pp_.Next();
      if (t.kind == TokenKind::End) break;
      if (IsWord(t, "STRINGTABLE")) {
        StringTable();
      } else if (IsWord(t, "LANGUAGE")) {
        Expression();
        Comma();
        Expression();
      } else {
        Resource(t);
      }
    }
    // Strings come out sorted by id whatever the order of the STRINGTABLE blocks. StringTable
    // rejects repeated ids, so no two entries compare equal.
    std::sort(script_.strings.begin(), script_.strings.end(),
              [](const StringItem& a, const StringItem& b) { return a.id < b.id; });
  }

 private:
  static bool IsWord(const Token& t, const char* word) {
    return t.kind == TokenKind::Identifier && Upper(t.text) == word;
  }
  static bool IsPunct(const Token& t, const char* p) { return t.kind == TokenKind::Punct && t.text == p; }
  // Names strings and the end of input by kind and quotes any other token, for error texts such as
  // "expected ',', found 'BEGIN'".
  static std::string Describe(const Token& t) {
    switch (t.kind) {
      case TokenKind::End:
        return "the end of the script";
      case TokenKind::String:
        return "a string";
      default:
        return "'" + t.text + "'";
    }
  }
  [[noreturn]] void Fail(const Token& t, const std::string& message) { pp_.Fail(t, message); }
  // Reports the next token without consuming it, so the error points where the expected item
  // should have been.
  [[noreturn]] void Expected(const char* what) {
    const Token& t = pp_.Peek();
    Fail(t, std::string("expected ") + what + ", found " + Describe(t));
  }

  void Comma() {
    if (!IsPunct(pp_.Peek(), ",")) Expected("','");
    pp_.Next();
  }
  bool TakeComma() {
    if (!IsPunct(pp_.Peek(), ",")) return false;
    pp_.Next();
    return true;
  }
  // The keyword and brace forms are tested separately, so a block may open with BEGIN and close
  // with '}'.
  bool AtBegin() { return IsWord(pp_.Peek(), "BEGIN") || IsPunct(pp_.Peek(), "{"); }
  bool AtEnd() { return IsWord(pp_.Peek(), "END") || IsPunct(pp_.Peek(), "}"); }
  void Begin() {
    if (!AtBegin()) Expected("BEGIN");
    pp_.Next();
  }
  // ---- numeric expressions: | & + - * / unary - ~, parentheses --------------------
  uint32_t Expression() { return Or(); }
  // Precedence runs from loosest to tightest: Or, And, Sum, Product, Unary. Each loop is
  // left-associative and wraps modulo 2^32; for example, 1 | 2 & 3 reads as 1 | (2 & 3) = 3.
  uint32_t Or() {
    uint32_t v = And();
    while (IsPunct(pp_.Peek(), "|")) {
      pp_.Next();
      v |= And();
    }
    return v;
  }
  uint32_t And() {
    uint32_t v = Sum();
    while (IsPunct(pp_.Peek(), "&")) {
      pp_.Next();
      v &= Sum();
    }
    return v;
  }
  uint32_t Sum() {
    uint32_t v = Product();
    for (;;) {
      if (IsPunct(pp_.Peek(), "+")) {
        pp_.Next();
        v += Product();
      } else if (IsPunct(pp_.Peek(), "-")) {
        pp_.Next();
        v -= Product();
      } else {
        return v;
      }
    }
  }
  uint32_t Product() {
    uint32_t v = Unary();
    for (;;) {
      if (IsPunct(pp_.Peek(), "*")) {
        pp_.Next();
        v *= Unary();
      } else if (IsPunct(pp_.Peek(), "/")) {
        const Token op = pp_.Next();
        const uint32_t d = Unary();
        if (d == 0) Fail(op, "division by zero");
        // Divides as signed values, so negatives truncate as in C: -6 / 4 gives 0xFFFFFFFF (-1),
        // not a huge unsigned quotient.
        v = static_cast<uint32_t>(static_cast<int32_t>(v) / static_cast<int32_t>(d));
      } else {
        return v;
      }
    }
  }
  uint32_t Unary() {
    const Token t = pp_.Next();
    // Negation wraps in unsigned arithmetic: -1 reads as 0xFFFFFFFF.
    if (IsPunct(t, "-")) return 0u - Unary();
    if (IsPunct(t, "+")) return Unary();
    if (IsPunct(t, "~")) return ~Unary();
    if (IsPunct(t, "(")) {
      const uint32_t v = Expression();
      if (!IsPunct(pp_.Peek(), ")")) Expected("')'");
      pp_.Next();
      return v;
    }
    if (t.kind == TokenKind::Number) return t.value;
    // An identifier where a number belongs is reported as undefined rather than as a token of the
    // wrong kind.
    if (t.kind == TokenKind::Identifier) Fail(t, "'" + t.text + "' is not defined");
    Fail(t, "expected a number, found " + Describe(t));
  }

  // A style: terms joined by '|' applied in order to `initial`; "NOT term" clears bits.
  uint32_t Style(uint32_t initial) {
    // Terms are read with And, so '|' separates terms here instead of being folded into one
    // expression. This is what lets NOT apply to a single term.
    uint32_t v = initial;
    for (;;) {
      if (IsWord(pp_.Peek(), "NOT")) {
        pp_.Next();
        // NOT takes only a unary term. So NOT A | B clears A and then sets B, while clearing both
        // needs NOT (A | B).
        v &= ~Unary();
      } else {
        v |= And();
      }
      if (!IsPunct(pp_.Peek(), "|")) return v;
      pp_.Next();
    }
  }

  int16_t Coordinate() {
    const Token& at = pp_.Peek();
    // Copied before Expression consumes it, so the range error points at the start of the
    // coordinate.
    const Token copy = at;
    const int32_t v = static_cast<int32_t>(Expression());
    // The value is read as signed, so 0xFFFFFFFF is -1 and accepted, while 40000 is rejected.
    if (v < -32768 || v > 32767) Fail(copy, "coordinate out of range");
    return static_cast<int16_t>(v);
  }
  uint32_t Word16(const char* what) {
    const Token copy = pp_.Peek();
    const uint32_t v = Expression();
    // Accepts 0 to 65535. A negative expression wraps to a large unsigned value and is rejected.
    if (v > 0xFFFF) Fail(copy, std::string(what) + " must be below 65536");
    return v;
  }

  // A text: one string, or adjacent strings joined.
  std::string Text() {
    if (pp_.Peek().kind != TokenKind::String) Expected("a string");
    // Adjacent strings join with nothing between them: "Save " "As" gives "Save As".
    std::string s = pp_.Next().text;
    while (pp_.Peek().kind == TokenKind::String) s += pp_.Next().text;
    return s;
  }

  // A resource name: a number, or a name (an undefined identifier or a string).
  Id NameOrNumber(const Token& t) {
    Id id;
    if (t.kind == TokenKind::Number) {
      // Numbers must fit in 16 bits. Names are stored upper-cased, so the duplicate check and
      // later comparisons ignore case.
      if (t.value > 0xFFFF) Fail(t, "resource number must be below 65536");
      id.number = t.value;
    } else if (t.kind == TokenKind::Identifier || t.kind == TokenKind::String) {
      if (t.text.empty()) Fail(t, "empty resource name");
      id.name = Upper(t.text);
    } else {
      Fail(t, "expected a resource name or number, found " + Describe(t));
    }
    return id;
  }

  // Memory keywords between the type and the data are dropped, any number of them and in any
  // order.
  void SkipMemoryFlags() {
    while (pp_.Peek().kind == TokenKind::Identifier && IsMemoryFlag(Upper(pp_.Peek().text))) pp_.Next();
  }
  // LANGUAGE, CHARACTERISTICS and VERSION, accepted where rc accepts them and ignored.
  bool OptionalCommonStatement() {
    const Token& t = pp_.Peek();
    if (IsWord(t, "LANGUAGE")) {
      pp_.Next();
      Expression();
      Comma();
      Expression();
      return true;
    }
    if (IsWord(t, "CHARACTERISTICS") || IsWord(t, "VERSION")) {
      pp_.Next();
      Expression();
      return true;
    }
    return false;
  }

  // ---- STRINGTABLE ----------------------------------------------------------------
  void StringTable() {
    // Memory flags come first, then any number of LANGUAGE, CHARACTERISTICS or VERSION statements,
    // then BEGIN.
    SkipMemoryFlags();
    while (OptionalCommonStatement()) {
    }
    Begin();
    while (!AtEnd()) {
      const Token at = pp_.Peek();
      // Without this check, the end of input would reach Expression and be reported as a missing
      // number instead of a missing END.
      if (at.kind == TokenKind::End) Expected("END");
      const uint32_t id = Expression();
      // The full 32-bit value is checked: 0xFFFF is the largest id allowed, and 65536 fails.
      if (id > 0xFFFF) Fail(at, "string id " + std::to_string(id) + " is above 65535");
      // The comma between the id and its text is optional.
      TakeComma();
      std::string text = Text();
      // The map remembers where each id was first defined, across all STRINGTABLE blocks, so a
      // repeat can name the earlier place.
      auto [it, fresh] = stringLines_.emplace(id, std::make_pair(at.file, at.line));
      if (!fresh)
        Fail(at, "string id " + std::to_string(id) + " already defined at " + *it->second.first + ":" +
                     std::to_string(it->second.second));
      script_.strings.push_back({id, std::move(text)});
    }
    // Consumes the END or '}' that ended the loop.
    pp_.Next();
  }

  // ---- resources with a name ----------------------------------------------------
  void Resource(const Token& nameToken) {
    const Id name = NameOrNumber(nameToken);
    const Token type = pp_.Next();
    // A type that is not an identifier, such as a number, gets an empty word and falls through to
    // NameOrNumber; for example, `1 256 "x.bin"` gets type number 256.
    const std::string u = type.kind == TokenKind::Identifier ? Upper(type.text) : "";
    if (u == "MENU") {
      Menu(name, nameToken);
    } else if (u == "DIALOG" || u == "DIALOGEX") {
      DialogStatement(name, nameToken, u == "DIALOGEX");
    } else if (u == "DLGINIT") {
      DlgInit(name, nameToken);
    } else if (IsUnsupportedType(u)) {
      Fail(type, u + " resources are not supported");
    } else if (u == "STRINGTABLE") {
      // A STRINGTABLE at the start of a statement is handled by Run. Reaching it here means a name
      // came before it.
      Fail(type, "STRINGTABLE takes no name");
    } else {
      Id typeId;
      if (u == "BITMAP")
        typeId.number = kTypeBitmap;
      else if (u == "ICON")
        typeId.number = kTypeGroupIcon;
      else if (u == "RCDATA")
        typeId.number = kTypeRcData;
      else
        typeId = NameOrNumber(type);
      FileResource(typeId, name, nameToken);
    }
  }

  void CheckUnique(const char* kind, const Id& type, const Id& id, const Token& at) {
    // The key holds the kind plus both the number and name parts of the type and id, so numbered
    // and named ids never collide; bitmap 5 gives "file|2||5|".
    const std::string key = std::string(kind) + "|" + std::to_string(type.number) + "|" + type.name + "|" +
                            std::to_string(id.number) + "|" + id.name;
    if (!seen_.insert(key).second)
      Fail(at, std::string("a ") + kind + " resource " + (id.IsNamed() ? id.name : std::to_string(id.number)) +
                   " is already defined");
  }

  // ---- MENU ---------------------------------------------------------------------
  void Menu(const Id& name, const Token& at) {
    // Menus carry no type, so an empty Id fills the type part of the key.
    CheckUnique("MENU", Id{}, name, at);
    SkipMemoryFlags();
    while (OptionalCommonStatement()) {
    }
    qvrc::Menu menu;
    menu.id = name;
    menu.items = MenuItems();
    script_.menus.push_back(std::move(menu));
  }

  uint32_t MenuOptions() {
    uint32_t flags = 0;
    for (;;) {
      // Commas between options are skipped, so ", CHECKED GRAYED" and ", CHECKED, GRAYED" give the
      // same flags.
      if (TakeComma()) continue;
      const Token& t = pp_.Peek();
      // The first token that is not an option ends the list and is left unconsumed.
      if (t.kind != TokenKind::Identifier) return flags;
      const std::string u = Upper(t.text);
      if (u == "CHECKED")
        flags |= kMenuChecked;
      else if (u == "GRAYED")
        flags |= kMenuGrayed;
      else if (u == "HELP")
        flags |= kMenuHelp;
      else if (u == "INACTIVE")
        flags |= kMenuInactive;
      else if (u == "MENUBARBREAK")
        flags |= kMenuBarBreak;
      else if (u == "MENUBREAK")
        flags |= kMenuBreak;
      else
        return flags;
      pp_.Next();
    }
  }

  std::vector<MenuItem> MenuItems() {
    Begin();
    std::vector<MenuItem> items;
    while (!AtEnd()) {
      const Token t = pp_.Next();
      MenuItem item;
      if (IsWord(t, "MENUITEM")) {
        // A separator item has no text and no id, only the separator flag.
        if (IsWord(pp_.Peek(), "SEPARATOR")) {
          pp_.Next();
          item.flags = kMenuSeparator;
        } else {
          item.text = Text();
          Comma();
          // For example, -1 is stored as 0xFFFF.
          item.id = Expression() & 0xFFFF;  // menu templates hold 16-bit ids
          item.flags = MenuOptions();
        }
      } else if (IsWord(t, "POPUP")) {
        item.text = Text();
        // A popup's options come before its nested block, which a recursive MenuItems call reads.
        item.flags = MenuOptions() | kMenuPopup;
        item.children = MenuItems();
      } else {
        Fail(t, "expected MENUITEM, POPUP or END, found " + Describe(t));
      }
      items.push_back(std::move(item));
    }
    // Consumes this level's END or '}'.
    pp_.Next();
    return items;
  }

  // ---- DIALOG and DIALOGEX --------------------------------------------------------
  void DialogStatement(const Id& name, const Token& at, bool extended) {
    // DIALOG and DIALOGEX share one kind in the key, so one name cannot be defined by both.
    CheckUnique("DIALOG", Id{}, name, at);
    SkipMemoryFlags();
    Dialog d;
    d.id = name;
    d.extended = extended;
    d.x = Coordinate();
    Comma();
    d.y = Coordinate();
    Comma();
    d.cx = Coordinate();
    Comma();
    d.cy = Coordinate();
    // Only DIALOGEX takes a help id after the four coordinates. In a DIALOG, a comma there is
    // reported as an unknown dialog statement.
    if (extended && TakeComma()) d.helpId = Expression();
    bool styleGiven = false, captionGiven = false, fontGiven = false;
    // Optional statements come until BEGIN, in any order. Repeating one overwrites the earlier
    // value.
    while (!AtBegin()) {
      if (OptionalCommonStatement()) continue;
      const Token t = pp_.Next();
      const std::string u = t.kind == TokenKind::Identifier ? Upper(t.text) : "";
      if (u == "STYLE") {
        d.style = Style(0);
        styleGiven = true;
      } else if (u == "EXSTYLE") {
        d.exStyle = Style(0);
      } else if (u == "CAPTION") {
        d.caption = Text();
        captionGiven = true;
      } else if (u == "FONT") {
        // FONT takes a size and a face. Only DIALOGEX may add weight, italic and charset, each
        // allowed only after the one before it.
        d.fontSize = static_cast<uint16_t>(Word16("font size"));
        Comma();
        d.fontFace = Text();
        if (extended && TakeComma()) {
          d.fontWeight = static_cast<uint16_t>(Word16("font weight"));
          if (TakeComma()) {
            d.fontItalic = Expression() != 0;
            // The charset keeps only the low byte of the expression.
            if (TakeComma()) d.fontCharset = static_cast<uint8_t>(Expression());
          }
        }
        fontGiven = true;
      } else if (u == "CLASS") {
        d.windowClass = NameOrNumber(pp_.Next());
      } else if (u == "MENU") {
        d.menu = NameOrNumber(pp_.Next());
      } else if (t.kind == TokenKind::End) {
        Fail(t, "expected BEGIN, found the end of the script");
      } else {
        Fail(t, "unknown dialog statement " + Describe(t));
      }
    }
    // As rc: a dialog without STYLE is a bordered popup with a system menu; CAPTION
    // adds the title bar and FONT the bit that says the template names a font.
    if (!styleGiven) d.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
    // Applied after an explicit STYLE as well, so STYLE 0 with a CAPTION still gives 0x00C00000.
    if (captionGiven) d.style |= WS_CAPTION;
    if (fontGiven) d.style |= DS_SETFONT;
    Begin();
    while (!AtEnd()) d.controls.push_back(ControlStatement(extended));
    // Consumes the END or '}' after the controls.
    pp_.Next();
    script_.dialogs.push_back(std::move(d));
  }

  // A control's text: a string, or a number (an icon's resource id).
  Id ControlText() {
    Id text;
    if (pp_.Peek().kind == TokenKind::String) {
      text.name = Text();  // kept as written, not upper-cased
    } else {
      // A numeric text keeps its low 16 bits.
      text.number = Expression() & 0xFFFF;
    }
    return text;
  }

  // In DIALOGEX all 32 bits are kept, so -1 stays -1 there.
  int32_t ControlId(bool extended) {
    const uint32_t v = Expression();
    // DIALOG templates hold 16-bit ids (IDC_STATIC reads back as 0xFFFF).
    return extended ? static_cast<int32_t>(v) : static_cast<int32_t>(v & 0xFFFF);
  }

  // The optional tail ", style [, exstyle [, helpid]]".
  void StyleTail(Control& c, bool extended) {
    if (!TakeComma()) return;
    // The given style adds to the control's default bits rather than replacing them; NOT clears a
    // default.
    c.style = Style(c.style);
    if (!TakeComma()) return;
    c.exStyle = Style(0);
    if (!TakeComma()) return;
    const Token at = pp_.Peek();
    // The help id is checked only after its comma, so the error points at the value itself.
    if (!extended) Fail(at, "a help id needs DIALOGEX");
    c.helpId = Expression();
  }

  Control ControlStatement(bool extended) {
    const Token t = pp_.Next();
    if (t.kind != TokenKind::Identifier) Fail(t, "expected a control, found " + Describe(t));
    const std::string u = Upper(t.text);
    Control c;
    if (u == "CONTROL") {
      c.text = ControlText();
      Comma();
      c.id = ControlId(extended);
      Comma();
      const Token cls = pp_.Next();
      std::string className;
      if (cls.kind == TokenKind::String || cls.kind == TokenKind::Identifier)
        className = cls.text;
      else
        Fail(cls, "expected a control class, found " + Describe(cls));
      // A known class name becomes its number regardless of case; any other name is kept as
      // written.
      const int predefined = PredefinedClass(className);
      if (predefined >= 0)
        c.controlClass.number = static_cast<uint32_t>(predefined);
      else
        c.controlClass.name = className;
      Comma();
      // CONTROL starts from WS_CHILD | WS_VISIBLE, and its style is required and comes before the
      // rectangle. In the shorthand forms the style is optional and follows the rectangle.
      c.style = Style(WS_CHILD | WS_VISIBLE);
      Comma();
      Rect(c);
      // After the rectangle, an extended style and then a help id may follow; the help id only in
      // DIALOGEX.
      if (TakeComma()) {
        c.exStyle = Style(0);
        if (TakeComma()) {
          const Token at = pp_.Peek();
          if (!extended) Fail(at, "a help id needs DIALOGEX");
          c.helpId = Expression();
        }
      }
      return c;
    }
    // ICON is a static control. Its size and style tail may be left out, and a missing size stays
    // 0 by 0.
    if (u == "ICON") {
      c.controlClass.number = 0x82;
      c.style = WS_CHILD | WS_VISIBLE | 0x0003;  // SS_ICON
      c.text = ControlText();
      Comma();
      c.id = ControlId(extended);
      Comma();
      c.x = Coordinate();
      Comma();
      c.y = Coordinate();
      if (TakeComma()) {
        c.cx = Coordinate();
        Comma();
        c.cy = Coordinate();
        StyleTail(c, extended);
      }
      return c;
    }
    // Shorthand forms take their class and default style from the table, then an optional text,
    // the id, the rectangle and an optional style tail. EDITTEXT gets class 0x81 with WS_CHILD |
    // WS_VISIBLE | WS_BORDER | WS_TABSTOP.
    for (const ControlKind& k : kControlKinds) {
      if (u != k.keyword) continue;
      c.controlClass.number = k.cls;
      c.style = WS_CHILD | WS_VISIBLE | k.style;
      if (k.hasText) {
        c.text = ControlText();
        Comma();
      }
      c.id = ControlId(extended);
      Comma();
      Rect(c);
      StyleTail(c, extended);
      return c;
    }
    // A word that is neither CONTROL, ICON nor a table keyword.
    Fail(t, "unknown control statement " + Describe(t));
  }

  void Rect(Control& c) {
    c.x = Coordinate();
    Comma();
    c.y = Coordinate();
    Comma();
    c.cx = Coordinate();
    Comma();
    c.cy = Coordinate();
  }

  // ---- files --------------------------------------------------------------------
  // ---- DLGINIT ----------------------------------------------------------------------
  // Inline data for a dialog's controls: numbers are 16-bit little-endian words, strings
  // their bytes without a terminator. The framework reads records of {control id,
  // message, 32-bit length (two words), that many bytes}, ended by a control id of 0.
  void DlgInit(const Id& name, const Token& at) {
    const Id type{kTypeDlgInit, {}};
    // Uses the file kind in the key, so the same id cannot also be given to another DLGINIT
    // resource.
    CheckUnique("file", type, name, at);
    SkipMemoryFlags();
    while (OptionalCommonStatement()) {
    }
    Begin();
    Binary b;
    b.type = type;
    b.id = name;
    while (!AtEnd()) {
      if (pp_.Peek().kind == TokenKind::End) Expected("END");
      // Commas only separate items; any number of them is skipped.
      if (TakeComma()) continue;
      if (pp_.Peek().kind == TokenKind::String) {
        const std::string text = pp_.Next().text;
        // A string contributes its bytes with no terminator added.
        b.bytes.insert(b.bytes.end(), text.begin(), text.end());
        continue;
      }
      const Token copy = pp_.Peek();
      const uint32_t v = Expression();
      // Accepts 0 to 0xFFFF and the negatives -32768 to -1 (0xFFFF8000 and up), stored by their
      // low 16 bits: -1 gives bytes FF FF, and 0x1234 gives 34 12.
      if (v > 0xFFFF && v < 0xFFFF8000u) Fail(copy, "DLGINIT numbers are 16-bit words");
      b.bytes.push_back(static_cast<unsigned char>(v & 0xFF));
      b.bytes.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
    }
    pp_.Next();
    script_.binaries.push_back(std::move(b));
  }

  void FileResource(const Id& type, const Id& name, const Token& at) {
    CheckUnique("file", type, name, at);
    SkipMemoryFlags();
    const Token file = pp_.Peek();
    // File types refuse inline BEGIN data; only DLGINIT takes data in the script.
    if (AtBegin()) Fail(file, "resource data must come from a file");
    if (file.kind != TokenKind::String) Expected("a file name");
    pp_.Next();
    std::string relative = file.text;
    // Backslashes become slashes, so paths written with backslashes resolve with '/' separators.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    std::vector<fs::path> folders;
    const fs::path here = fs::path(*file.file).parent_path();
    // The search starts in the folder of the file holding the statement ('.' when that path has no
    // folder), then tries each include folder in order. The first regular file found wins.
    folders.push_back(here.empty() ? fs::path(".") : here);
    for (const std::string& d : pp_.IncludeDirs()) folders.push_back(d);
    fs::path found;
    for (const fs::path& folder : folders) {
      std::error_code ec;
      // An absolute path is tried as it is in every round, so the folder list does not affect it.
      const fs::path candidate = fs::path(relative).is_absolute() ? fs::path(relative) : folder / relative;
      if (fs::is_regular_file(candidate, ec)) {
        found = candidate;
        break;
      }
    }
    if (found.empty()) Fail(file, "cannot find file '" + file.text + "'");
    std::ifstream in(found, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // The stream state after copying catches a read failure of a file that does exist.
    if (!in) Fail(file, "cannot read file '" + file.text + "'");
    const std::string bytes = content.str();
    // Each file read is recorded as an absolute, normalized path for the depfile.
    script_.dependencies.push_back(fs::absolute(found).lexically_normal().string());

    Binary b;
    b.type = type;
    b.id = name;
    size_t skip = 0;
    // A BITMAP must hold at least the 14-byte file header plus 40 more bytes and start with "BM".
    // The resource keeps everything after those first 14 bytes.
    if (!type.IsNamed() && type.number == kTypeBitmap) {
      // A bitmap resource is the file without its 14-byte file header.
      if (bytes.size() < 14 + 40 || bytes[0] != 'B' || bytes[1] != 'M')
        Fail(file, "'" + file.text + "' is not a bitmap file");
      skip = 14;
    } else if (!type.IsNamed() && type.number == kTypeGroupIcon) {
      // An icon file must hold at least 6 bytes starting 0, 0, 1, 0. The whole file is kept.
      if (bytes.size() < 6 || bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 1 || bytes[3] != 0)
        Fail(file, "'" + file.text + "' is not an icon file");
    }
    b.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(skip), bytes.end());
    script_.binaries.push_back(std::move(b));
  }

  Preprocessor& pp_;
  Script& script_;
  // Maps a string id to the file and line of its first definition; the file is held by the pointer
  // the token carried.
  std::map<uint32_t, std::pair<const std::string*, int>> stringLines_;
  // Keys built by CheckUnique for every menu, dialog, DLGINIT and file resource seen so far.
  std::set<std::string> seen_;
};

}  // namespace

namespace {

void DropRepeatedDependencies(Script& script) {
  std::set<std::string> seen;
  // Keeps the first occurrence of each path and drops later repeats, keeping the order.
  std::erase_if(script.dependencies, [&](const std::string& d) { return !seen.insert(d).second; });
}

}  // namespace

Script CompileText(std::string_view text, const std::string& path, const Options& options) {
  Script script;
  // The preprocessor is handed the script's dependency list, which FileResource also extends, so
  // repeats are removed only once parsing is over.
  Preprocessor pp(options, &script.dependencies);
  pp.PushText(std::string(text), path);
  // The parser fills `script` through its reference; the temporary Parser ends with this
  // statement.
  Parser(pp, script).Run();
  DropRepeatedDependencies(script);
  return script;
}

Script CompileFile(const std::string& path, const Options& options) {
  Script script;
  Preprocessor pp(options, &script.dependencies);
  // Compiling a file differs from CompileText only in how the first source is pushed.
  pp.PushFile(path, nullptr);
  Parser(pp, script).Run();
  DropRepeatedDependencies(script);
  return script;
}

}  // namespace qvrc
