// INF files: the Windows 4 syntax, lookups, and the refusal of damaged or hostile files.
#include <chrono>
#include <cstring>
#include <random>

#include "setup_machine.h"
#include "setupapi.h"

namespace {

using setuptest::MachineTest;

// Covers the syntax in one file: a quoted signature, blank and comment lines, a trailing ";"
// comment, doubled quotes inside quotes, a backslash continuation, %string% and %dirid%
// substitution with %% for a literal percent, an empty value, numbers and a line without a key.
const char* const kInf =
    "[Version]\n"
    "Signature=\"$Chicago$\"\n"
    "\n"
    "; a comment line\n"
    "[Strings]\n"
    "AppKey=\"SOFTWARE\\Quorvex\"\n"
    "Product=Quorvex   ; trailing comment\n"
    "[Texts]\n"
    "Quoted=\"  a, \"\"b\"\" ; c  \"\n"
    "Joined=first, \\\n"
    "  second\n"
    "Sub=%Product% in %32768%\\sub, 100%%\n"
    "Empty=\n"
    "Number=0x10, -7, x\n"
    "NoKey, two\n"
    "[DestinationDirs]\n"
    "Program=32768\n"
    "[InstallFull]\n"
    "CopyFiles=Program\n"
    "[Program]\n"
    "setup\n";

class InfTest : public MachineTest {
 protected:
  // Writes the text at a Windows path and opens it as a Windows 4 INF; a refused file puts the
  // line of its fault in `line` when one is given.
  HINF Open(const std::string& text, UINT* line = nullptr, const char* path = "C:\\pkg\\test.inf") {
    Write(path, text);
    return SetupOpenInfFileA(path, nullptr, INF_STYLE_WIN4, line);
  }
  static std::string Text(HINF inf, const char* section, const char* key) {
    char buffer[512];
    // "<fail>" lets the tests compare one string; GetLastError still holds the reason.
    if (!SetupGetLineTextA(nullptr, inf, section, key, buffer, sizeof buffer, nullptr)) return "<fail>";
    return buffer;
  }
};

TEST_F(InfTest, ReadsQuotesCommentsContinuationsAndSubstitutions) {
  HINF inf = Open(kInf);
  ASSERT_NE(inf, INVALID_HANDLE_VALUE);
  // Must come before the lookups, since %32768% is substituted as Sub is read; set with a trailing
  // backslash, Sub still reads "C:\Apps\Q\sub" with one separator.
  ASSERT_TRUE(SetupSetDirectoryIdA(inf, 32768, "C:\\Apps\\Q\\"));
  EXPECT_EQ(Text(inf, "Strings", "AppKey"), "SOFTWARE\\Quorvex");
  // Section and key names match without regard to case.
  EXPECT_EQ(Text(inf, "strings", "PRODUCT"), "Quorvex");
  EXPECT_EQ(Text(inf, "Texts", "Quoted"), "  a, \"b\" ; c  ");
  // The continuation joins "first, \" with "  second" and blanks around fields are dropped, giving
  // "first,second".
  EXPECT_EQ(Text(inf, "Texts", "Joined"), "first,second");
  EXPECT_EQ(Text(inf, "Texts", "Sub"), "Quorvex in C:\\Apps\\Q\\sub,100%");
  EXPECT_EQ(Text(inf, "Texts", "Empty"), "");
  EXPECT_EQ(Text(inf, "Texts", "Missing"), "<fail>");
  EXPECT_EQ(GetLastError(), ERROR_LINE_NOT_FOUND);
  EXPECT_EQ(Text(inf, "Nowhere", "Key"), "<fail>");
  EXPECT_EQ(GetLastError(), ERROR_SECTION_NOT_FOUND);
  // Six lines: Quoted, Joined (one line though written on two), Sub, Empty, Number and NoKey; a
  // missing section counts -1.
  EXPECT_EQ(SetupGetLineCountA(inf, "Texts"), 6);
  EXPECT_EQ(SetupGetLineCountA(inf, "Nowhere"), -1);

  INFCONTEXT context;
  ASSERT_TRUE(SetupFindFirstLineA(inf, "Texts", "Number", &context));
  INT value = 0;
  // Number=0x10, -7, x: 0x10 reads as 16 and -7 as -7; "x" is no number and field 4 does not
  // exist, so both fail.
  EXPECT_TRUE(SetupGetIntField(&context, 1, &value));
  EXPECT_EQ(value, 16);
  EXPECT_TRUE(SetupGetIntField(&context, 2, &value));
  EXPECT_EQ(value, -7);
  EXPECT_FALSE(SetupGetIntField(&context, 3, &value));
  EXPECT_FALSE(SetupGetIntField(&context, 4, &value));

  // One field at a time, substituted; 0 is the key.
  ASSERT_TRUE(SetupFindFirstLineA(inf, "Texts", "Sub", &context));
  char field[64];
  DWORD size = 0;
  struct {
    DWORD index;
    const char* text;
  } const fields[] = {{0, "Sub"}, {1, "Quorvex in C:\\Apps\\Q\\sub"}, {2, "100%"}};
  for (const auto& f : fields) {
    ASSERT_TRUE(SetupGetStringFieldA(&context, f.index, field, sizeof field, &size)) << f.index;
    EXPECT_STREQ(field, f.text);
    EXPECT_EQ(size, std::strlen(f.text) + 1);
  }
  // Five bytes cannot hold "Quorvex in C:\Apps\Q\sub", and field 3 does not exist on the Sub line.
  EXPECT_FALSE(SetupGetStringFieldA(&context, 1, field, 5, &size));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_FALSE(SetupGetStringFieldA(&context, 3, field, sizeof field, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  // Index 5 counts from 0: the sixth line, "NoKey, two", which has no "=" and so no field 0; as a
  // multi-string from field 1 it gives "NoKey\0two\0\0", 11 bytes, all counted in size.
  ASSERT_TRUE(SetupGetLineByIndexA(inf, "Texts", 5, &context));
  EXPECT_FALSE(SetupGetStringFieldA(&context, 0, field, sizeof field, nullptr));  // a line without a key
  char multi[64];
  ASSERT_TRUE(SetupGetMultiSzFieldA(&context, 1, multi, sizeof multi, &size));
  EXPECT_EQ(std::string(multi, size), std::string("NoKey\0two\0\0", 11));
  EXPECT_FALSE(SetupGetMultiSzFieldA(&context, 1, multi, 5, &size));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // Index 6 is past the last of the six lines.
  EXPECT_FALSE(SetupGetLineByIndexA(inf, "Texts", 6, &context));
  SetupCloseInfFile(inf);
  EXPECT_FALSE(SetupGetLineByIndexA(inf, "Texts", 0, &context));  // a closed handle
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Each damaged or hostile file is refused at open with the line of its fault.
TEST_F(InfTest, RefusesDamagedOrHostileFilesNamingTheLine) {
  const std::string head = "[Version]\nSignature=$Chicago$\n[DestinationDirs]\n";
  // 261 characters, one over the 260 limit.
  const std::string longName(261, 'n');
  struct Case {
    const char* what;
    std::string text;
    DWORD error;
    UINT line;
  } const cases[] = {
      {"no signature", "[Version]\nClass=x\n", ERROR_WRONG_INF_STYLE, 0},
      {"text before a section", "key=1\n" + head, ERROR_EXPECTED_SECTION_NAME, 1},
      {"open section name", "[Version\n", ERROR_BAD_SECTION_NAME_LINE, 1},
      {"open quote", head + "A=\"x\n", ERROR_GENERAL_SYNTAX, 4},
      {"line over the limit", head + "A=1,\\\n" + std::string(4100, 'x') + "\n", ERROR_GENERAL_SYNTAX, 4},
      {"file leaving its folder", head + "P=10\n[I]\nCopyFiles=P\n[P]\n..\\win.ini\n", ERROR_BAD_PATHNAME, 8},
      {"dotted escape", head + "P=10\n[I]\nCopyFiles=P\n[P]\nx,.. .\n", ERROR_BAD_PATHNAME, 8},
      {"source with a drive", head + "P=10\n[I]\nCopyFiles=P\n[P]\nx,C:y\n", ERROR_BAD_PATHNAME, 8},
      {"absolute single file", head + "P=10\n[I]\nCopyFiles=@\\x\n", ERROR_BAD_PATHNAME, 6},
      {"subfolder leaving", head + "P=10,..\\..\\x\n", ERROR_BAD_PATHNAME, 4},
      {"absolute subfolder", head + "P=10,\\x\n", ERROR_BAD_PATHNAME, 4},
      {"source subfolder leaving", head + "[SourceDisksFiles]\nf=1,a\\..\\..\n", ERROR_BAD_PATHNAME, 5},
      {"missing list section", head + "P=10\n[I]\nDelFiles=P, Gone\n", ERROR_SECTION_NOT_FOUND, 6},
      {"field over 260", head + "P=10\n[I]\nCopyFiles=P\n[P]\n" + longName + "\n", ERROR_FILENAME_EXCED_RANGE, 8},
      {"directive not offered", head + "[I]\nRenFiles=P\n", ERROR_NOT_SUPPORTED, 5},
      {"dirid not a number", head + "P=ten\n", ERROR_GENERAL_SYNTAX, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts at 99 so each case shows that the open wrote the line, 0 included for the file
    // without a signature.
    UINT line = 99;
    HINF inf = Open(c.text, &line);
    EXPECT_EQ(inf, INVALID_HANDLE_VALUE);
    // Closes a handle that opened against the expectation, so the failed case does not leak it.
    if (inf != INVALID_HANDLE_VALUE) SetupCloseInfFile(inf);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(line, c.line);
    char text[256] = "";
    // Each refusal's error code must have system message text to show a user.
    EXPECT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, c.error, 0, text, sizeof text, nullptr), 0u);
  }
}

// Random damage to a valid file: every variant is opened or refused, never a crash or a
// hang, and installing an opened one writes only below the folders the file names.
TEST_F(InfTest, MutatedFilesAreOpenedOrRefusedAndStayInTheirFolders) {
  // Reaches each writing directive: two copy lists, one into subfolder "system" of 32768 and one
  // copying under new names, a source file in subfolder "sub", a registry value and an INI update.
  const std::string base =
      "[Version]\nSignature=$Chicago$\n[DestinationDirs]\nProgram=32768\nSys=32768,system\n"
      "[SourceDisksFiles]\na.txt=1,sub\n"
      "[InstallFull]\nCopyFiles=Program, Sys\nAddReg=Reg\nUpdateInis=Ini\n"
      "[Program]\na.txt\nb.txt,a.txt\n[Sys]\nc.txt,a.txt\n"
      "[Reg]\nHKLM,\"SOFTWARE\\Q\",Path,,\"%32768%\"\n[Ini]\nq.ini,Sec,,\"k=v\"\n";
  Write("C:\\pkg\\sub\\a.txt", "A");
  // A fixed seed makes every run build the same variants, so a failure repeats.
  std::mt19937 random(1998);
  const auto start = std::chrono::steady_clock::now();
  int opened = 0;
  // At most 300 rounds, and none started after 20 seconds.
  for (int round = 0; round < 300 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20); ++round) {
    std::string text = base;
    std::vector<std::string> lines;
    for (size_t i = 0, j; i < text.size(); i = j + 1) {
      j = text.find('\n', i);
      lines.push_back(text.substr(i, j - i));
    }
    const char pool[] = "[]=,;\"\\%.:/ \n\tx0123456789";
    // One to four changes per round: erasing a line (1 in 5), inserting a copy of a random line (1
    // in 5), or inserting or replacing one character (3 in 5), taken one time in four from any
    // byte and otherwise from pool.
    for (int m = 0, count = 1 + static_cast<int>(random() % 4); m < count; ++m) {
      size_t at = random() % lines.size();
      switch (random() % 5) {
        case 0:
          lines.erase(lines.begin() + static_cast<long>(at));
          break;
        case 1:
          lines.insert(lines.begin() + static_cast<long>(at), lines[random() % lines.size()]);
          break;
        default: {
          std::string& line = lines[at];
          size_t pos = line.empty() ? 0 : random() % line.size();
          char c = random() % 4 == 0 ? static_cast<char>(random() % 256) : pool[random() % (sizeof pool - 1)];
          // An empty line can only take an insertion.
          if (line.empty() || random() % 2)
            line.insert(pos, 1, c);
          else
            line[pos] = c;
        }
      }
      // Keeps at least one line so the next random() % lines.size() never divides by zero.
      if (lines.empty()) lines.push_back("");
    }
    text.clear();
    for (const std::string& line : lines) text += line + "\n";
    SCOPED_TRACE(text);
    HINF inf = Open(text);
    if (inf == INVALID_HANDLE_VALUE) continue;
    ++opened;
    // Gives 32768 a known root, C:\Target, for the folder check below.
    SetupSetDirectoryIdA(inf, 32768, "C:\\Target");
    SetupInstallFromInfSectionA(
        nullptr, inf, "InstallFull", SPINST_ALL, nullptr, "C:\\pkg", SP_COPY_NOSKIP,
        [](PVOID, UINT n, UINT_PTR, UINT_PTR) -> UINT {
          // Aborts on a copy error rather than asking, so no install waits for an answer.
          return n == SPFILENOTIFY_COPYERROR ? FILEOP_ABORT : FILEOP_DOIT;
        },
        nullptr, nullptr, nullptr);
    SetupCloseInfFile(inf);
    // Every path written must lie below the package, the target, WINDOWS, Program Files or the
    // registry; anything else is a variant that escaped its folders.
    for (const auto& [name, content] : Snapshot()) {
      bool allowed = name.rfind("C/pkg", 0) == 0 || name.rfind("C/Target", 0) == 0 ||
                     name.rfind("C/WINDOWS", 0) == 0 || name.rfind("registry", 0) == 0 || name == "C/" ||
                     name.rfind("C/Program Files", 0) == 0;
      EXPECT_TRUE(allowed) << name;
    }
    // Starts each round without the previous round's copies.
    std::filesystem::remove_all(Host("C:\\Target"));
  }
  // At least one variant must open, or the folder check never ran.
  EXPECT_GT(opened, 0);
}

}  // namespace
