// The rich edit, progress and animation controls, EnumFonts over the installed faces, and
// the shell's folder browser with its callback, item lists and allocator.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui_control_fixture.h"

namespace {

using controltest::ControlDialogTest;
using controltest::Note;
using controltest::TheRecorder;

// Control ids, one per control kind used in this file.
constexpr int kRich = 1200, kProgress = 1201, kAnimation = 1202, kEdit = 1203;

// Hands out the bytes of a text in blocks of `block` (or fails with `error` once
// `failAfter` bytes were given).
struct Source {
  // The text the stream hands out.
  std::string bytes;
  // Number of bytes handed out so far.
  size_t at = 0;
  // Largest block given per callback.
  LONG block = 7;
  // Once this many bytes have been given, the callback fails; npos means never.
  size_t failAfter = std::string::npos;
  // The code returned on failure; the control stores it in dwError.
  DWORD error = 0;
};

// Copies the smallest of the control's buffer size, the block and the bytes left. At the end it
// gives 0 bytes with a return of 0, which ends the stream.
DWORD CALLBACK ReadSource(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* got) {
  auto* source = reinterpret_cast<Source*>(cookie);
  // Checked before copying: with failAfter 11 and a block of 11, the first call gives 11 bytes and
  // the second returns the error.
  if (source->at >= source->failAfter) return source->error;
  size_t n = std::min<size_t>(
      {static_cast<size_t>(size), static_cast<size_t>(source->block), source->bytes.size() - source->at});
  std::memcpy(buffer, source->bytes.data() + source->at, n);
  source->at += n;
  *got = static_cast<LONG>(n);
  return 0;
}

// Reads at most 1023 characters; the tests' texts are shorter.
std::string TextOf(HWND hwnd) {
  char text[1024] = "";
  GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

class CommonControlTest : public ControlDialogTest {};

// RTF is read down to its text whatever the block boundaries split: tables and \*
// groups skipped, paragraphs as CR LF, escaped bytes and braces kept.
TEST_F(CommonControlTest, StreamedRtfReadsAsItsText) {
  struct Case {
    const char* what;
    int format;
    std::string bytes;
    std::string text;
  } const cases[] = {
      {"licence-like RTF", SF_RTF | SFF_PLAINRTF,
       "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}\r\n"
       "\\f0\\fs20{\\b Licence}\\par\r\nCaf\\'e9 \\{x\\} a\\\\b\\tab c\\par\r\n}",
       "Licence\r\nCaf\xe9 {x} a\\b\tc\r\n"},
      {"a \\* destination and \\u with its fallback", SF_RTF, "{\\rtf1{\\*\\generator Writer;}A\\u8364?B\\line C}",
       "A?B\r\nC"},
      {"not RTF though asked as RTF: taken as text", SF_RTF, "plain {text}", "plain {text}"},
      {"text", SF_TEXT, "{\\rtf1 kept as written}", "{\\rtf1 kept as written}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvwin::ScriptedUser user;
    user.Then([&](qvwin::UserTurn& t) {
      Source source{c.bytes};
      // dwError starts at 99, so the check of 0 shows that the control sets it. With blocks of 7
      // bytes, control words are split across callbacks.
      EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 99, ReadSource};
      // EM_STREAMIN answers the number of bytes it read, not the length of the resulting text.
      EXPECT_EQ(t.Send(kRich, EM_STREAMIN, static_cast<WPARAM>(c.format), reinterpret_cast<LPARAM>(&stream)),
                static_cast<LRESULT>(c.bytes.size()));
      EXPECT_EQ(stream.dwError, 0u);
      EXPECT_EQ(TextOf(t.Item(kRich)), c.text);
      t.Click(IDOK);
    });
    Run({Control(RICHEDIT_CLASS10A, "", kRich, WS_TABSTOP | ES_MULTILINE | ES_READONLY, 5, 5, 100, 60)}, user);
  }
}

TEST_F(CommonControlTest, AStreamThatFailsKeepsItsErrorAndWhatCameBefore) {
  qvwin::ScriptedUser user;
  user.Then([&](qvwin::UserTurn& t) {
    // The fields are the bytes, position 0, blocks of 11, failure after 11 bytes, and error 5. The
    // first callback gives "first part,", the second fails, and the old text "old" is still
    // replaced.
    Source source{"first part, then the failure", 0, 11, 11, 5};
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, ReadSource};
    EXPECT_EQ(t.Send(kRich, EM_STREAMIN, SF_TEXT, reinterpret_cast<LPARAM>(&stream)), 11);
    EXPECT_EQ(stream.dwError, 5u);
    EXPECT_EQ(TextOf(t.Item(kRich)), "first part,");
    t.Click(IDOK);
  });
  Run({Control(RICHEDIT_CLASS10A, "old", kRich, WS_TABSTOP | ES_MULTILINE, 5, 5, 100, 60)}, user);
}

// The dialog manager selects a field's whole text as Tab moves the focus into it.
TEST_F(CommonControlTest, TabbingIntoTheRichEditSelectsAllOfIt) {
  qvwin::ScriptedUser user;
  // Starts at 7 so that reading 0 and 9 shows EM_GETSEL wrote both.
  DWORD start = 7, end = 7;
  user.Then([&](qvwin::UserTurn& t) {
    SetWindowTextA(t.Item(kRich), "agreement");
    // Focus goes to the edit first, so Tab moves it to the next tab stop, the rich edit.
    t.SetFocus(kEdit);
    t.Press(VK_TAB);
  });
  // A second turn, so the checks see the state after the Tab was handled.
  user.Then([&](qvwin::UserTurn& t) {
    EXPECT_EQ(t.Focus(), t.Item(kRich));
    t.Send(kRich, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    t.Click(IDOK);
  });
  Run({Control("EDIT", "", kEdit, WS_TABSTOP, 5, 70, 50, 12),
       Control(RICHEDIT_CLASS10A, "", kRich, WS_TABSTOP | ES_MULTILINE, 5, 5, 100, 60)},
      user);
  EXPECT_EQ(start, 0u);
  // 9 is the length of "agreement", so the whole text is selected.
  EXPECT_EQ(end, 9u);
}

TEST_F(CommonControlTest, TheProgressBarKeepsItsPositionInItsRange) {
  qvwin::ScriptedUser user;
  user.Then([&](qvwin::UserTurn& t) {
    struct Step {
      const char* what;
      UINT message;
      WPARAM wp;
      LPARAM lp;
      LRESULT answer;
      int pos;
    } const steps[] = {
        {"a new bar runs 0 to 100", PBM_GETRANGE, FALSE, 0, 100, 0},
        {"range 0 to 4 answers the old one", PBM_SETRANGE, 0, MAKELPARAM(0, 4), MAKELONG(0, 100), 0},
        {"one step", PBM_DELTAPOS, 1, 0, 0, 1},
        {"beyond the end stops there", PBM_DELTAPOS, 9, 0, 1, 4},
        {"below the start stops there", PBM_SETPOS, static_cast<WPARAM>(-3), 0, 4, 0},
        {"a step of 3 twice wraps past the end", PBM_SETSTEP, 3, 0, 10, 0},
        {"", PBM_STEPIT, 0, 0, 0, 3},
        {"", PBM_STEPIT, 0, 0, 3, 2},
        {"a smaller range takes the position in", PBM_SETRANGE32, 0, 1, MAKELONG(0, 4), 1},
    };
    // Trace of the steps: DELTAPOS 9 from 1 stops at 4 and answers 1, and SETPOS -3 answers 4 and
    // stops at 0. The two STEPITs move 0 to 3 and then 3 to 6, which wraps past 4 to 2. SETRANGE32
    // 0 to 1 answers the old range and takes position 2 in to 1.
    for (const Step& s : steps) {
      SCOPED_TRACE(s.what);
      EXPECT_EQ(t.Send(kProgress, s.message, s.wp, s.lp), s.answer);
      EXPECT_EQ(t.Send(kProgress, PBM_GETPOS, 0, 0), s.pos);
    }
    t.Click(IDOK);
  });
  Run({Control(PROGRESS_CLASSA, "", kProgress, 0, 5, 5, 100, 10)}, user);
}

// Registers "clips.dll" with two resources of type AVI for each test and removes it afterwards.
class AnimationTest : public ControlDialogTest {
 protected:
  void SetUp() override {
    ControlDialogTest::SetUp();
    // A RIFF AVI header of 12 bytes (a size of 4: the form type alone), and a RIFF WAVE.
    static const unsigned char kAvi[] = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '};
    // Also filed under type AVI, but its RIFF form is WAVE, so the control must refuse it.
    static const unsigned char kWave[] = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    // Kept in a member so that the pointer clips_ holds stays valid while the module is
    // registered.
    binaries_ = {{rcdata::Name("AVI"), rcdata::Number(30), kAvi, sizeof kAvi},
                 {rcdata::Name("AVI"), rcdata::Number(31), kWave, sizeof kWave}};
    clips_ = rcdata::ModuleResources{nullptr, 0, nullptr, 0, nullptr, 0, binaries_.data(), binaries_.size()};
    rcdata::RegisterModule("clips.dll", &clips_);
  }
  void TearDown() override {
    rcdata::UnregisterModule("clips.dll", &clips_);
    ControlDialogTest::TearDown();
  }
  // Clip 0 sends an lParam of 0, which ACM_OPEN takes as closing the clip.
  LRESULT Open(qvwin::UserTurn& t, int clip) {
    return t.Send(kAnimation, ACM_OPEN, reinterpret_cast<WPARAM>(qvwin::ResourceModule("clips.dll")),
                  clip == 0 ? 0 : reinterpret_cast<LPARAM>(MAKEINTRESOURCE(clip)));
  }
  std::vector<rcdata::Binary> binaries_;
  rcdata::ModuleResources clips_{};
};

TEST_F(AnimationTest, OnlyAnAviResourceOpensAndAutoplayPlaysIt) {
  qvwin::ScriptedUser user;
  user.Then([&](qvwin::UserTurn& t) {
    HWND animation = t.Item(kAnimation);
    EXPECT_EQ(Open(t, 31), FALSE);  // a RIFF file of another form
    EXPECT_FALSE(qvwin::AnimationOf(animation).open);
    EXPECT_EQ(Open(t, 32), FALSE);                                                                   // missing
    EXPECT_EQ(t.Send(kAnimation, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF)), FALSE);  // nothing open
    EXPECT_EQ(Open(t, 30), TRUE);
    qvwin::AnimationState state = qvwin::AnimationOf(animation);
    EXPECT_TRUE(state.open);
    EXPECT_EQ(state.resource, 30u);
    // ACS_AUTOPLAY starts playing as soon as the clip opens.
    EXPECT_TRUE(state.playing);
    EXPECT_EQ(Open(t, 0), TRUE);  // closes
    EXPECT_FALSE(qvwin::AnimationOf(animation).open);
    t.Click(IDOK);
  });
  Run({Control(ANIMATE_CLASSA, "", kAnimation, ACS_AUTOPLAY | ACS_TRANSPARENT, 5, 5, 40, 40)}, user);
  // Exactly one start and one stop are noted; the refused opens and the refused play add none.
  std::vector<Note> expected = {{kAnimation, ACN_START}, {kAnimation, ACN_STOP}};
  EXPECT_EQ(NotesOf(kAnimation), expected);
}

struct Seen {
  // Face names in the order the callback received them.
  std::vector<std::string> faces;
  // The enumeration is stopped once this many faces have been seen.
  int stopAfter = 1000;
};

int CALLBACK NoteFace(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM data) {
  auto* seen = reinterpret_cast<Seen*>(data);
  seen->faces.push_back(lf->lfFaceName);
  // Returning 0 ends the enumeration, so with stopAfter 1 it stops after the first face.
  return static_cast<int>(seen->faces.size()) < seen->stopAfter ? 1 : 0;
}

TEST(EnumFontsTest, ListsTheInstalledFacesOfTheName) {
  HDC dc = GetDC(nullptr);
  Seen tahoma;
  // EnumFontsA answers 1 even when no face matches.
  EXPECT_EQ(EnumFontsA(dc, "Tahoma", NoteFace, reinterpret_cast<LPARAM>(&tahoma)), 1);
  EXPECT_TRUE(tahoma.faces.empty());  // not on a fresh Windows 95
  qvwin::SetInstalledFontFaces({"Arial", "Tahoma", "Verdana"});
  // The face name is matched without regard to case.
  EXPECT_EQ(EnumFontsA(dc, "tahoma", NoteFace, reinterpret_cast<LPARAM>(&tahoma)), 1);
  EXPECT_EQ(tahoma.faces, std::vector<std::string>{"Tahoma"});
  Seen first{{}, 1};
  // A null name lists every face, and EnumFontsA answers the callback's last return, here 0.
  EXPECT_EQ(EnumFontsA(dc, nullptr, NoteFace, reinterpret_cast<LPARAM>(&first)), 0);  // the callback stopped it
  EXPECT_EQ(first.faces, std::vector<std::string>{"Arial"});
  // Restores the default faces so later tests see a fresh machine.
  qvwin::SetInstalledFontFaces(qvwin::DefaultFontFaces());
  ReleaseDC(nullptr, dc);
}

// ---- the folder browser ---------------------------------------------------------------------

struct BrowseLog {
  // Folder the callback selects at start; empty selects none.
  std::string start;
  // Every message the browser sent to the callback.
  std::vector<UINT> messages;
};

int CALLBACK SelectStart(HWND hwnd, UINT msg, LPARAM, LPARAM data) {
  auto* log = reinterpret_cast<BrowseLog*>(data);
  log->messages.push_back(msg);
  if (msg == BFFM_INITIALIZED && !log->start.empty())
    SendMessageA(hwnd, BFFM_SETSELECTION, TRUE, reinterpret_cast<LPARAM>(log->start.c_str()));
  return 0;
}

class BrowseTest : public ::testing::Test {
 protected:
  void SetUp() override { qvwin::ResetUi(); }
  void TearDown() override { qvwin::ResetUi(); }
  // Browses with the start folder `start`; the user's turn sees the browser.
  std::string Browse(const std::string& start, const qvwin::ScriptedUser& user, BrowseLog* log) {
    log->start = start;
    // The script is installed before the browser opens, because SHBrowseForFolderA does not return
    // until the user's turns end it.
    qvwin::SetUserScript(user.Script());
    // "untouched" shows afterwards whether the browser wrote a display name.
    char name[MAX_PATH] = "untouched";
    BROWSEINFOA info{nullptr,
                     nullptr,
                     name,
                     "Choose a folder:",
                     BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS,
                     SelectStart,
                     reinterpret_cast<LPARAM>(log),
                     0};
    // The returned item list comes from the shell allocator and is freed through SHGetMalloc; the
    // tests check that no allocation is left live.
    LPITEMIDLIST list = SHBrowseForFolderA(&info);
    if (list == nullptr) return "(cancelled) " + std::string(name);
    char path[MAX_PATH] = "";
    EXPECT_TRUE(SHGetPathFromIDListA(list, path));
    IMalloc* allocator = nullptr;
    EXPECT_EQ(SHGetMalloc(&allocator), S_OK);
    allocator->Free(list);
    allocator->Release();
    return std::string(path) + " named " + name;
  }
};

TEST_F(BrowseTest, TheCallbackSelectsTheStartFolderAndOkTakesTheChosenOne) {
  BrowseLog log;
  qvwin::ScriptedUser user;
  user.Then([](qvwin::UserTurn& t) {
    EXPECT_EQ(t.Caption(), "Browse for Folder");
    EXPECT_EQ(t.Text(BFF_TITLE_ID), "Choose a folder:");
    EXPECT_EQ(t.Text(BFF_TREE_ID), "C:\\WINDOWS");
    t.Type(BFF_TREE_ID, "C:\\WINDOWS\\SYSTEM\\");
    t.Click(IDOK);
  });
  // The display name is the last component "SYSTEM", and the typed trailing backslash is dropped
  // from the path.
  EXPECT_EQ(Browse("C:\\WINDOWS", user, &log), "C:\\WINDOWS\\SYSTEM named SYSTEM");
  // Only BFFM_INITIALIZED reaches the callback; typing and OK send no selection messages.
  EXPECT_EQ(log.messages, std::vector<UINT>{BFFM_INITIALIZED});
  EXPECT_EQ(qvwin::LiveShellAllocations(), 0);
}

TEST_F(BrowseTest, OnlyAnExistingFolderCanBeChosenAndCancelAnswersNull) {
  BrowseLog log;
  qvwin::ScriptedUser user;
  user.Then([](qvwin::UserTurn& t) {
    t.Type(BFF_TREE_ID, "C:\\No such folder");
    t.Click(IDOK);  // refused: the browser stays
  });
  user.Then([](qvwin::UserTurn& t) {
    EXPECT_EQ(t.Text(BFF_TREE_ID), "C:\\No such folder");
    t.Click(IDCANCEL);
  });
  // Cancel answers a null list and leaves the display name as it was.
  EXPECT_EQ(Browse("", user, &log), "(cancelled) untouched");
  EXPECT_EQ(qvwin::LiveShellAllocations(), 0);
}

TEST(ItemListTest, APathComesOnlyFromAListWithOne) {
  char path[MAX_PATH] = "x";
  // A null list fails and also empties the path buffer.
  EXPECT_FALSE(SHGetPathFromIDListA(nullptr, path));
  EXPECT_STREQ(path, "");
  // A zero two-byte count ends an item list, so {0, 0} is the empty list, which has no file path.
  const unsigned char desktop[] = {0, 0};
  EXPECT_FALSE(SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(desktop), path));
  // The count of 5 covers the two count bytes and "C:\" with no closing zero, then the zero count
  // ends the list. Because the path text inside is not terminated, the call fails.
  const unsigned char unterminated[] = {5, 0, 'C', ':', '\\', 0, 0};
  EXPECT_FALSE(SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(unterminated), path));
  BROWSEINFOA rooted{};
  rooted.pidlRoot = reinterpret_cast<LPCITEMIDLIST>(desktop);
  EXPECT_EQ(SHBrowseForFolderA(&rooted), nullptr);  // other roots are not offered
}

}  // namespace
