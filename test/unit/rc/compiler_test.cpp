// The resource compiler: parsing, text conversion, errors, and the qvrc program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "compiler.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards.
class RcTest : public ::testing::Test {
 protected:
  // The folder name joins suite, test name and process id, so concurrent runs of one test never
  // share a folder; remove_all first clears anything an earlier run left behind.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("qvrc_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the content unchanged in binary mode and returns the full path, which the program test
  // puts on command lines.
  std::string Write(const std::string& name, const std::string& content) const {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  // Script text is given the name test.rc inside the test folder; errors report that name, and
  // headers written next to it are found by #include.
  qvrc::Script Compile(const std::string& text) const { return qvrc::CompileText(text, (dir_ / "test.rc").string()); }
  // Returns the text of the first string with the given id; when there is none it records a
  // failure but lets the test go on with an empty string.
  std::string StringOf(const std::string& text, uint32_t id = 1) const {
    const qvrc::Script s = Compile(text);
    for (const qvrc::StringItem& item : s.strings)
      if (item.id == id) return item.text;
    ADD_FAILURE() << "no string " << id;
    return {};
  }

  fs::path dir_;
};

std::string Table(const std::string& body) { return "STRINGTABLE\nBEGIN\n" + body + "\nEND\n"; }

// ---- text: UTF-8 to Windows-1252, escapes ---------------------------------------

TEST_F(RcTest, StringTextsBecomeWindows1252Bytes) {
  struct Case {
    const char* literal;  // as written in the script (UTF-8)
    std::string bytes;    // what the table holds
  };
  // "\xb7C" stops after two hex digits so C stays a letter; \267 is octal; \0 keeps a NUL inside,
  // making 5 bytes; \a yields 0x08; doubled quotes and \" both give a quote; adjacent literals,
  // even an L one, are joined; each UTF-8 character becomes its single Windows-1252 byte, as C2 A0
  // becomes A0.
  const Case cases[] = {
      {R"("plain")", "plain"},
      {R"("a\nb\tc\rd")", "a\nb\tc\rd"},
      {R"("say ""hi"" \"there\"")", "say \"hi\" \"there\""},
      {R"("back\\slash")", "back\\slash"},
      {R"("\xB7 bullet")", "\xB7 bullet"},
      {R"("\xb7C")",
       "\xB7"
       "C"},  // at most two hex digits
      {R"("\xA")", "\x0A"},
      {R"("\267\0end")", std::string("\xB7\0end", 5)},
      {R"("&Open\aCtrl")",
       "&Open\x08"
       "Ctrl"},
      {"\"· é ü ß ÿ\"", "\xB7 \xE9 \xFC \xDF \xFF"},
      {"\"€ ‚ ƒ „ … † ‡ ˆ ‰ Š ‹ Œ Ž\"", "\x80 \x82 \x83 \x84 \x85 \x86 \x87 \x88 \x89 \x8A \x8B \x8C \x8E"},
      {"\"‘ ’ “ ” • – — ˜ ™ š › œ ž Ÿ\"", "\x91 \x92 \x93 \x94 \x95 \x96 \x97 \x98 \x99 \x9A \x9B \x9C \x9E \x9F"},
      {"\"X² \xC2\xA0nbsp\"", "X\xB2 \xA0nbsp"},
      {R"("joined " "from " L"three")", "joined from three"},
      {R"("")", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    // Each literal becomes entry 1 of a one-line table.
    EXPECT_EQ(StringOf(Table(std::string("1 ") + c.literal)), c.bytes);
  }
}

TEST_F(RcTest, Utf8ConversionRefusesWhatWindows1252Lacks) {
  std::string out;
  uint32_t bad = 0;
  // The three UTF-8 bytes of the euro sign become the single byte 0x80.
  EXPECT_TRUE(qvrc::Utf8ToCp1252("\xE2\x82\xAC", &out, &bad));
  EXPECT_EQ(out, "\x80");
  // U+0080 is refused even though byte 0x80 exists, because that byte stands for the euro sign;
  // the other values either fill an empty Windows-1252 slot or lie outside the set.
  for (uint32_t unassigned : {0x81u, 0x8Du, 0x8Fu, 0x90u, 0x9Du, 0x80u, 0x2212u, 0x3B1u, 0x1F600u})
    EXPECT_EQ(qvrc::Cp1252Byte(unassigned), -1) << std::hex << unassigned;
  // Inputs are a lead byte cut short, an overlong encoding of NUL, a surrogate, a value above
  // U+10FFFF, a lone continuation byte, and a three-byte sequence missing its last byte; each must
  // fail and set bad to 0xFFFFFFFF.
  for (const char* malformed : {"\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "\xE2\x82"}) {
    out.clear();
    EXPECT_FALSE(qvrc::Utf8ToCp1252(malformed, &out, &bad));
    EXPECT_EQ(bad, 0xFFFFFFFFu);
  }
}

// ---- errors name the file and the line -------------------------------------------

TEST_F(RcTest, ErrorsNameFileAndLine) {
  struct Case {
    const char* name;
    std::string script;
    int line;
    const char* message;  // part of the message
  };
  const Case cases[] = {
      {"unmappable", Table("  1 \"fine\"\n  2 \"minus \xE2\x88\x92 sign\""), 4, "U+2212 has no Windows-1252 byte"},
      {"unassigned", Table("  1 \"\xC2\x81\""), 3, "U+0081 has no Windows-1252 byte"},
      {"greek", Table("  1 \"\xCE\xB1\""), 3, "U+03B1"},
      {"malformed", Table("  1 \"\xC3(\""), 3, "malformed UTF-8"},
      {"escape", Table("  1 \"C:\\ebook\""), 3, "unknown escape '\\e'"},
      {"hex", Table("  1 \"\\xZ\""), 3, "\\x needs a hexadecimal digit"},
      {"unterminated", Table("  1 \"open"), 3, "unterminated string"},
      {"duplicate", Table("  5 \"a\"\n  5 \"b\""), 4, "string id 5 already defined at"},
      {"big id", Table("  65536 \"a\""), 3, "above 65535"},
      {"undefined", Table("  IDS_NOPE \"a\""), 3, "'IDS_NOPE' is not defined"},
      {"no end", "STRINGTABLE\nBEGIN\n  1 \"a\"\n", 3, "expected END"},
      {"outside", "1 MENU\nBEGIN\n  MENUITEM \"x\", 1 @\nEND\n", 3, "unexpected '@'"},
      {"unsupported", "\n1 ACCELERATORS\nBEGIN\nEND\n", 2, "ACCELERATORS resources are not supported"},
      {"inline data", "1 RCDATA\nBEGIN\n 1, 2\nEND\n", 2, "must come from a file"},
      {"missing file", "\n\n7 BITMAP \"nowhere.bmp\"\n", 3, "cannot find file 'nowhere.bmp'"},
      {"help id", "1 DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", 1, 0, 0, 1, 1, 0, 0, 9\nEND\n", 3, "needs DIALOGEX"},
      {"control", "1 DIALOG 0, 0, 10, 10\nBEGIN\n  SLIDER 1, 0, 0, 1, 1\nEND\n", 3, "unknown control statement"},
      {"coordinate", "1 DIALOG 0, 0, 40000, 10\nBEGIN\nEND\n", 1, "coordinate out of range"},
      {"open if", "#ifdef X\n1 MENU\nBEGIN\nEND\n", 4, "#if without #endif"},
      {"stray endif", "#endif\n", 1, "#endif without #if"},
      {"error", "\n#error stop here\n", 2, "#error stop here"},
      {"include", "#include \"absent.h\"\n", 1, "cannot find include file 'absent.h'"},
      {"duplicate menu", "1 MENU\nBEGIN\nEND\n1 MENU\nBEGIN\nEND\n", 4, "already defined"},
  };
  // Every script must throw; reaching ADD_FAILURE means it compiled.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Compile(c.script);
      ADD_FAILURE() << "no error";
    } catch (const qvrc::CompileError& e) {
      // file() must be the name Compile passed, not a path derived elsewhere.
      EXPECT_EQ(e.file(), (dir_ / "test.rc").string());
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(RcTest, ErrorInAnIncludedScriptNamesThatScript) {
  Write("part.rc", "STRINGTABLE\nBEGIN\n  2 \"\xE2\x88\x9A\"\nEND\n");
  try {
    Compile("\n#include \"part.rc\"\n");
    FAIL() << "no error";
  } catch (const qvrc::CompileError& e) {
    EXPECT_EQ(e.file(), (dir_ / "part.rc").string());
    EXPECT_EQ(e.line(), 3);
  }
}

// ---- preprocessor ---------------------------------------------------------------

TEST_F(RcTest, HeaderOfIdsAndConditionals) {
  // The include guard makes the second #include add nothing; the function-like macro is legal
  // while unused, and the C struct and block comment are skipped.
  Write("ids.h",
        "#ifndef IDS_H\n#define IDS_H\n"
        "#define IDS_BASE 0x100\n"
        "#define IDS_NEXT (IDS_BASE + 1)\n"
        "#define FLAG(x) ((x) << 1)\n"  // defined but unused: fine
        "struct NotRc { int x; };\n"    // C in a header is skipped
        "/* a comment\n   over lines */\n"
        "#endif\n");
  // IDS_BASE is 0x100 = 256, so the first branch sets WHICH to "taken"; the ids trace as 0x100,
  // 0x101, 0x100 | 0x10 = 0x110 and (0x101 + 2) * 2 - 1 = 517 = 0x205. A comma after an id is
  // optional, and <windows.h> compiles without error.
  const qvrc::Script s = Compile(
      "#include \"ids.h\"\n"
      "#include \"ids.h\"\n"
      "#include <windows.h>\n"
      "#if defined(IDS_BASE) && IDS_BASE == 256\n"
      "#define WHICH \"taken\"\n"
      "#elif 1\n"
      "#define WHICH \"elif\"\n"
      "#else\n"
      "#define WHICH \"else\"\n"
      "#endif\n"
      "#ifdef NOT_DEFINED\n"
      "#error skipped\n"
      "#endif\n"
      "STRINGTABLE { IDS_BASE WHICH\n"
      "  IDS_NEXT, \"next\" // comment\n"
      "  IDS_BASE | 0x10 /* inline */ \"or\"\n"
      "  (IDS_NEXT + 2) * 2 - 1 \"sum\"\n"
      "}\n");
  ASSERT_EQ(s.strings.size(), 4u);
  EXPECT_EQ(s.strings[0].id, 0x100u);
  EXPECT_EQ(s.strings[0].text, "taken");
  EXPECT_EQ(s.strings[1].id, 0x101u);
  EXPECT_EQ(s.strings[2].id, 0x110u);
  EXPECT_EQ(s.strings[3].id, 0x205u);
  // Only ids.h is listed, once though included twice, and <windows.h> does not appear.
  ASSERT_EQ(s.dependencies.size(), 1u);  // the header, once (the script is text here)
  EXPECT_EQ(fs::path(s.dependencies[0]).filename(), "ids.h");
}

TEST_F(RcTest, FunctionLikeMacroCannotBeUsed) {
  // Defining F is accepted, as in ids.h above, but calling it inside an id throws.
  EXPECT_THROW(Compile("#define F(x) x\nSTRINGTABLE\nBEGIN\n F(1) \"a\"\nEND\n"), qvrc::CompileError);
}

// ---- menus ----------------------------------------------------------------------

TEST_F(RcTest, MenuItemsAndOptions) {
  const qvrc::Script s = Compile(
      "122 MENU DISCARDABLE\n"
      "BEGIN\n"
      "  POPUP \"=10\"\n"
      "  BEGIN\n"
      "    POPUP \"^8,&Quorvex\", GRAYED\n"
      "    BEGIN\n"
      "      MENUITEM \"&Summary...\", 1008\n"
      "      MENUITEM SEPARATOR\n"
      "      MENUITEM \"Both\", 1009, CHECKED, GRAYED\n"
      "      MENUITEM \"Blanks\", 1010 MENUBARBREAK MENUBREAK\n"
      "      MENUITEM \"Neg\", -1, INACTIVE\n"
      "    END\n"
      "  END\n"
      "  MENUITEM \"Top\", 7, HELP\n"
      "END\n"
      "Named MENU { MENUITEM \"x\", 1 }\n");
  ASSERT_EQ(s.menus.size(), 2u);
  const qvrc::Menu& m = s.menus[0];
  EXPECT_EQ(m.id.number, 122u);
  ASSERT_EQ(m.items.size(), 2u);
  EXPECT_EQ(m.items[0].text, "=10");
  // From these expectations: a POPUP carries 0x10 and GRAYED adds 0x01, giving 0x11 below; CHECKED
  // with GRAYED gives 0x09, so CHECKED is 0x08; MENUBARBREAK with MENUBREAK gives 0x60, INACTIVE
  // 0x02, SEPARATOR 0x800 with id 0, and HELP 0x4000. Texts keep "=", "^" and "&" as written.
  EXPECT_EQ(m.items[0].flags, 0x10u);
  const qvrc::MenuItem& sub = m.items[0].children.at(0);
  EXPECT_EQ(sub.text, "^8,&Quorvex");
  EXPECT_EQ(sub.flags, 0x11u);
  ASSERT_EQ(sub.children.size(), 5u);
  EXPECT_EQ(sub.children[0].id, 1008u);
  EXPECT_EQ(sub.children[0].flags, 0u);
  EXPECT_EQ(sub.children[1].flags, 0x800u);
  EXPECT_EQ(sub.children[1].id, 0u);
  EXPECT_EQ(sub.children[2].flags, 0x09u);
  EXPECT_EQ(sub.children[3].flags, 0x60u);
  EXPECT_EQ(sub.children[4].id, 0xFFFFu);  // menu ids are 16-bit
  EXPECT_EQ(sub.children[4].flags, 0x02u);
  EXPECT_EQ(m.items[1].flags, 0x4000u);
  // Name ids are stored upper case, so "Named" becomes NAMED.
  EXPECT_EQ(s.menus[1].id.name, "NAMED");
}

// ---- dialogs --------------------------------------------------------------------

TEST_F(RcTest, DialogDefaultsAndShorthandControls) {
  // No STYLE line is given, so the popup defaults apply; CAPTION and FONT add their bits on top.
  const qvrc::Script s = Compile(
      "164 DIALOG 0, 0, 200, 100\n"
      "CAPTION \"Dataset properties\"\n"
      "FONT 8, \"MS Sans Serif\"\n"
      "MENU 121\n"
      "CLASS \"MyClass\"\n"
      "BEGIN\n"
      "  LTEXT \"l\", -1, 1, 2, 3, 4\n"
      "  CTEXT \"c\", 2, 1, 2, 3, 4, SS_NOPREFIX | NOT WS_GROUP\n"
      "  RTEXT \"r\", 3, 1, 2, 3, 4\n"
      "  PUSHBUTTON \"p\", 4, 1, 2, 3, 4, NOT WS_TABSTOP | WS_DISABLED\n"
      "  CHECKBOX \"k\", 5, 1, 2, 3, 4\n"
      "  AUTOCHECKBOX \"a\", 6, 1, 2, 3, 4\n"
      "  AUTORADIOBUTTON \"o\", 7, 1, 2, 3, 4, WS_GROUP\n"
      "  GROUPBOX \"g\", 8, 1, 2, 3, 4\n"
      "  EDITTEXT 9, 1, 2, 3, 4, ES_AUTOHSCROLL, WS_EX_CLIENTEDGE\n"
      "  LISTBOX 10, 1, 2, 3, 4\n"
      "  COMBOBOX 11, 1, 2, 3, 4, CBS_DROPDOWNLIST | WS_VSCROLL\n"
      "  SCROLLBAR 12, 1, 2, 3, 4\n"
      "  ICON 5, 13, 1, 2\n"
      "  CONTROL \"\", 14, \"SysAnimate32\", ACS_CENTER | ACS_TRANSPARENT, -1, -2, 3, 4\n"
      "  CONTROL \"e\", 15, EDIT, ES_MULTILINE, 1, 2, 3, 4, WS_EX_STATICEDGE\n"
      "END\n");
  ASSERT_EQ(s.dialogs.size(), 1u);
  const qvrc::Dialog& d = s.dialogs[0];
  EXPECT_FALSE(d.extended);
  // WS_POPUP | WS_BORDER | WS_SYSMENU by default, + WS_CAPTION, + DS_SETFONT
  EXPECT_EQ(d.style, 0x80C80040u);
  EXPECT_EQ(d.caption, "Dataset properties");
  EXPECT_EQ(d.fontSize, 8);
  EXPECT_EQ(d.fontFace, "MS Sans Serif");
  EXPECT_EQ(d.menu.number, 121u);
  // A CLASS name is upper-cased like resource names.
  EXPECT_EQ(d.windowClass.name, "MYCLASS");
  struct Expect {
    uint32_t cls;
    int32_t id;
    uint32_t style;
    uint32_t exStyle;
  };
  // Class numbers from the rows: 0x80 button, 0x81 edit, 0x82 static, 0x83 listbox, 0x84
  // scrollbar, 0x85 combobox. Styles start from 0x50000000 plus per-statement defaults; listed
  // options are ORed in and NOT clears a default, so CTEXT's 0x50020001 loses WS_GROUP 0x00020000
  // and gains SS_NOPREFIX 0x80, giving 0x50000081, and PUSHBUTTON loses its tab stop and gains
  // WS_DISABLED for 0x58000000.
  const Expect expect[] = {
      {0x82, 0xFFFF, 0x50020000, 0},    // LTEXT: SS_LEFT | WS_GROUP; IDC_STATIC is 16-bit here
      {0x82, 2, 0x50000081, 0},         // CTEXT with SS_NOPREFIX, WS_GROUP cleared
      {0x82, 3, 0x50020002, 0},         // RTEXT
      {0x80, 4, 0x58000000, 0},         // PUSHBUTTON without tab stop, disabled
      {0x80, 5, 0x50010002, 0},         // CHECKBOX
      {0x80, 6, 0x50010003, 0},         // AUTOCHECKBOX
      {0x80, 7, 0x50030009, 0},         // AUTORADIOBUTTON | WS_GROUP
      {0x80, 8, 0x50000007, 0},         // GROUPBOX
      {0x81, 9, 0x50810080, 0x200},     // EDITTEXT: WS_BORDER | WS_TABSTOP
      {0x83, 10, 0x50800001, 0},        // LISTBOX: LBS_NOTIFY | WS_BORDER
      {0x85, 11, 0x50210003, 0},        // COMBOBOX: CBS_SIMPLE | WS_TABSTOP, with DROPDOWNLIST
      {0x84, 12, 0x50000000, 0},        // SCROLLBAR
      {0x82, 13, 0x50000003, 0},        // ICON: SS_ICON
      {0, 14, 0x50000003, 0},           // CONTROL with a class name
      {0x81, 15, 0x50000004, 0x20000},  // CONTROL with a predefined class keyword
  };
  ASSERT_EQ(d.controls.size(), std::size(expect));
  for (size_t i = 0; i < d.controls.size(); ++i) {
    SCOPED_TRACE(i);
    const qvrc::Control& c = d.controls[i];
    EXPECT_EQ(c.controlClass.number, expect[i].cls);
    EXPECT_EQ(c.id, expect[i].id);
    EXPECT_EQ(c.style, expect[i].style);
    EXPECT_EQ(c.exStyle, expect[i].exStyle);
  }
  // ICON's first operand is the icon's resource id, kept in text as a number; the width is 0
  // because none was given.
  EXPECT_EQ(d.controls[12].text.number, 5u);  // the icon's resource id
  EXPECT_EQ(d.controls[12].cx, 0);
  EXPECT_EQ(d.controls[13].controlClass.name, "SysAnimate32");
  // Negative positions pass through unchanged.
  EXPECT_EQ(d.controls[13].x, -1);
  EXPECT_EQ(d.controls[13].y, -2);
  // Control text stays a name without upper-casing, unlike resource names.
  EXPECT_EQ(d.controls[0].text.name, "l");
}

TEST_F(RcTest, DialogExplicitStyleIsKept) {
  const qvrc::Script s = Compile(
      "130 DIALOGEX 1, 2, 3, 4\n"
      "STYLE WS_CHILD\n"
      "EXSTYLE WS_EX_TOOLWINDOW\n"
      "FONT 8, \"Tahoma\"\n"
      "BEGIN\n"
      "  LTEXT \"\", IDC_STATIC, 0, 0, 1, 1\n"
      "END\n");
  const qvrc::Dialog& d = s.dialogs.at(0);
  EXPECT_EQ(d.style, 0x40000040u);  // WS_CHILD plus DS_SETFONT for FONT; no popup defaults
  EXPECT_EQ(d.exStyle, 0x80u);
  EXPECT_EQ(d.fontCharset, 1);  // DEFAULT_CHARSET when not given
  // Under DIALOGEX, IDC_STATIC stays -1 as a 32-bit id, while the DIALOG above turned -1 into
  // 0xFFFF.
  EXPECT_EQ(d.controls.at(0).id, -1);
}

// ---- files ----------------------------------------------------------------------

TEST_F(RcTest, FileResources) {
  // "BM" plus 12 zero bytes forms the 14-byte file header; the stored bitmap keeps only what
  // follows it, the 40 header bytes and "bits".
  std::string bmp = "BM" + std::string(12, '\0') + std::string(40, 'h') + "bits";
  Write("a.bmp", bmp);
  // This ten-byte file passes the icon check that the eight bytes of bad.ico below fail, and is
  // stored whole.
  Write("app.ico", std::string("\0\0\1\0\1\0rest", 10));
  Write("raw.bin", std::string("\0\1\2", 3));
  fs::create_directories(dir_ / "sub");
  Write("sub/clip.avi", "RIFF");
  // "sub\\clip.avi" after escapes resolves relative to the script's folder. BITMAP maps to type 2,
  // ICON to 14 and RCDATA to 10, while AVI stays a named type.
  const qvrc::Script s = Compile(
      "1 BITMAP \"a.bmp\"\n"
      "2 ICON DISCARDABLE \"app.ico\"\n"
      "3 RCDATA \"raw.bin\"\n"
      "31 AVI \"sub\\\\clip.avi\"\n"
      "LOGO BITMAP \"a.bmp\"\n");
  ASSERT_EQ(s.binaries.size(), 5u);
  EXPECT_EQ(s.binaries[0].type.number, 2u);
  EXPECT_EQ(std::string(s.binaries[0].bytes.begin(), s.binaries[0].bytes.end()), std::string(40, 'h') + "bits");
  EXPECT_EQ(s.binaries[1].type.number, 14u);
  EXPECT_EQ(s.binaries[1].bytes.size(), 10u);
  EXPECT_EQ(s.binaries[2].type.number, 10u);
  EXPECT_EQ(s.binaries[2].bytes, (std::vector<unsigned char>{0, 1, 2}));
  EXPECT_EQ(s.binaries[3].type.name, "AVI");
  EXPECT_EQ(s.binaries[3].bytes.size(), 4u);
  EXPECT_EQ(s.binaries[4].id.name, "LOGO");

  // Without a leading "BM" the file is refused even though it is long enough.
  Write("bad.bmp", "not a bitmap at all, no BM in front, long enough to be one anyway....");
  EXPECT_THROW(Compile("1 BITMAP \"bad.bmp\"\n"), qvrc::CompileError);
  Write("bad.ico", "xxxxxxxx");
  EXPECT_THROW(Compile("1 ICON \"bad.ico\"\n"), qvrc::CompileError);
}

// ---- output and the program -----------------------------------------------------

TEST_F(RcTest, DlgInitDataAreWordsAndStringBytesUnderType240) {
  const qvrc::Script s = Compile(
      "164 DLGINIT\nBEGIN\n    20, 0x403, 5, 0\n    \"List\\000\"\n    20, 0x403, 3 0 \"Ab\\000\",\n    0\nEND\n");
  ASSERT_EQ(s.binaries.size(), 1u);
  // Type 240 is numeric, so its name is empty.
  EXPECT_EQ(s.binaries[0].type, (qvrc::Id{240, ""}));
  EXPECT_EQ(s.binaries[0].id, (qvrc::Id{164, ""}));
  const std::vector<unsigned char> expected = {20, 0, 0x03, 0x04, 5, 0, 0, 0, 'L', 'i', 's', 't', 0,
                                               20, 0, 0x03, 0x04, 3, 0, 0, 0, 'A', 'b', 0,   0,   0};
  EXPECT_EQ(s.binaries[0].bytes, expected);
  // 0x10000 is refused because it does not fit in 16 bits.
  EXPECT_THROW(Compile("1 DLGINIT\nBEGIN\n 0x10000\nEND\n"), qvrc::CompileError);
  EXPECT_THROW(Compile("1 DLGINIT\nBEGIN\n 20, 0x403\n"), qvrc::CompileError);  // no END
}

TEST_F(RcTest, EmittedSourceHoldsEveryByteAsAnEscape) {
  // The string holds seven bytes: a, quote, b, backslash, question mark, 0xB7 and a NUL.
  const qvrc::Script s = Compile(Table("1 \"a\\\"b\\\\?\\xB7\\0\""));
  const std::string cpp = qvrc::EmitCpp(s, "mod.dll", "test.rc");
  // The emitted literal escapes ? as \? and writes 0xB7 and the NUL in octal, and it passes the
  // length 7 so the trailing NUL stays in the view.
  EXPECT_NE(cpp.find("std::string_view(\"a\\\"b\\\\\\?\\267\\000\", 7)"), std::string::npos) << cpp;
  // The module name is passed with its length the same way, and the generated code both registers
  // and unregisters it.
  EXPECT_NE(cpp.find("rcdata::RegisterModule(std::string_view(\"mod.dll\", 7), &kResources)"), std::string::npos);
  EXPECT_NE(cpp.find("rcdata::UnregisterModule"), std::string::npos);
}

TEST_F(RcTest, ProgramReportsErrorsAndWritesDependencies) {
  // good.rc is written before ids.h; nothing reads either until the program runs.
  const std::string good = Write("good.rc", "#include \"ids.h\"\nSTRINGTABLE\nBEGIN\n IDS_X \"x\"\nEND\n");
  Write("ids.h", "#define IDS_X 4\n");
  const std::string bad = Write("bad.rc", "STRINGTABLE\nBEGIN\n 1 \"\xE2\x88\x92\"\nEND\n");
  const std::string out = (dir_ / "out.cpp").string();
  const std::string dep = (dir_ / "out.d").string();
  const std::string err = (dir_ / "err.txt").string();
  const std::string qvrc = QVRC_PATH;

  // Success needs exit status 0; the depfile must then name the header by its full path.
  ASSERT_EQ(std::system((qvrc + " " + good + " -o " + out + " --module m.dll --depfile " + dep).c_str()), 0);
  std::stringstream deps;
  deps << std::ifstream(dep).rdbuf();
  EXPECT_NE(deps.str().find((dir_ / "ids.h").string()), std::string::npos) << deps.str();
  EXPECT_TRUE(fs::exists(out));

  // Only stderr is redirected, to a file the test reads back.
  const int rc = std::system(
      (qvrc + " " + bad + " -o " + (dir_ / "bad.cpp").string() + " --module m.dll 2> " + err).c_str());
  EXPECT_NE(rc, 0);
  // A failed compile must leave no output file behind.
  EXPECT_FALSE(fs::exists(dir_ / "bad.cpp"));
  std::stringstream message;
  message << std::ifstream(err).rdbuf();
  // The message reads path:line: error: text, with the line counted inside bad.rc.
  EXPECT_NE(message.str().find(bad + ":3: error: the character U+2212 has no Windows-1252 byte"), std::string::npos)
      << message.str();

  // Without -o the program exits with a failure.
  EXPECT_NE(std::system((qvrc + " " + good + " 2> " + err).c_str()), 0);  // no output named
}

}  // namespace
