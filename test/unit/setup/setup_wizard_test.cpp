// The installer's wizard driven by a scripted user: an install through every page onto
// the machine folder, quitting, a failing engine, browsing for the folder, the licence,
// the fonts and an uninstall.
#include <cstring>
#include <string>
#include <vector>

#include "framework/propsheet.h"
#include "inf_access.h"
#include "install_folder.h"
#include "setup_globals.h"
#include "setup_machine.h"
#include "wizard.h"

namespace {

using setuptest::MachineTest;

// The wizard's resources are the program's: module "setup".
CWinApp theWizardTestApp;

const char* const kFolder = "C:\\Program Files\\Quorvex";

const std::string kInf =
    "[Version]\nSignature=$Chicago$\n"
    "[Strings]\nAppKey=\"SOFTWARE\\Quorvex\\Quorvex for Excel\\1.0\"\n"
    "[Directories]\nDefault=\"%32800%\\Quorvex\"\nDefaultLeaf=Quorvex\n"
    "[DialogInstall]\nCaption=\"Quorvex Setup\"\nQuitPrompt=\"Quit Setup?\"\n350=\"Choose a folder:\"\n"
    "100=Welcome\n101=\"This installs Quorvex.\"\n102=\"Click Next.\"\n"
    "201=\"Do you accept?\"\n202=\"I &accept\"\n203=\"I do &not accept\"\n"
    "300=Folder\n301=\"Install into:\"\n302=\"Or browse.\"\n"
    "400=Installing\n500=Done\n501=\"Quorvex is installed.\"\n"
    "[DialogUninstall]\nCaption=\"Quorvex Uninstall\"\n400=Removing\n500=Removed\n501=\"Quorvex is gone.\"\n"
    "[Progress]\n0=\"Copying files...\"\n2=\"Removing files...\"\n3=\"Settings...\"\n4=\"Registry...\"\n"
    "5=\"Excel...\"\n"
    "[DestinationDirs]\nProgram=32768\n"
    "[InstallFull]\nCopyFiles=Program\nAddReg=Reg\n"
    "[UninstallFull]\nDelFiles=Program\nDelReg=Unreg\n"
    "[Program]\nsetup\nquorvex.xll\nlicence.rtf\n"
    "[Reg]\nHKLM,%AppKey%,Path,,\"%32768%\"\n[Unreg]\nHKLM,\"SOFTWARE\\Quorvex\"\n";

const char* const kLicence = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 {\\b Licence}\\par You may use it.\\par}";

class SetupWizardTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    theWizardTestApp.m_hInstance = qvwin::ResourceModule("setup");
    Write("C:\\pkg\\setup", "setup program");
    Write("C:\\pkg\\quorvex.xll", "add-in");
    Write("C:\\pkg\\licence.rtf", kLicence);
    HKEY software;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &software, nullptr);
    RegCloseKey(software);
    theSetupFolder = "C:\\pkg\\";
    theInstallFolder.clear();
    theUninstallMode = 0;
    theDialogSection = "DialogInstall";
    qvwin::ClearMessageBoxes();
  }
  void TearDown() override {
    theInf.Close();
    qvwin::SetInstalledFontFaces(qvwin::DefaultFontFaces());
    MachineTest::TearDown();
  }
  void OpenInf(const std::string& text) {
    Write("C:\\pkg\\quorvex.inf", text);
    theInf.Open("C:\\pkg\\quorvex.inf");
  }
  // Runs the wizard under `user`; answers DoModal's result and whether the engine ran
  // to its end.
  INT_PTR Run(const qvwin::ScriptedUser& user, bool* succeeded = nullptr) {
    qvwin::SetUserScript(user.Script());
    DialogSetup wizard;
    INT_PTR result = wizard.DoModal();
    if (succeeded != nullptr) *succeeded = wizard.Succeeded();
    return result;
  }
  static std::string FaceOf(HWND control) {
    LOGFONTA lf{};
    GetObjectA(reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    return std::string(lf.lfFaceName) + (lf.lfWeight >= FW_BOLD ? " bold" : "");
  }
  // Welcome, accept, the folder as proposed.
  static void ToTheFolderPage(qvwin::ScriptedUser& user) {
    user.Click(ID_WIZNEXT).Click(kAcceptRadio).Click(ID_WIZNEXT);
  }
};

TEST_F(SetupWizardTest, AnInstallRunsThroughEveryPageOntoTheMachine) {
  OpenInf(kInf);
  qvwin::ScriptedUser user;
  user.Then([](qvwin::UserTurn& t) {
    EXPECT_EQ(t.Caption(), "Quorvex Setup");
    EXPECT_EQ(t.Text(100), "Welcome");
    EXPECT_EQ(t.Text(102), "Click Next.");
    EXPECT_EQ(FaceOf(t.Item(100)), "Arial bold");
    EXPECT_FALSE(t.IsEnabled(ID_WIZBACK));
    t.Click(ID_WIZNEXT);
  });
  user.Then([](qvwin::UserTurn& t) {
    EXPECT_EQ(t.Text(kLicenceText), "Licence\r\nYou may use it.\r\n");
    EXPECT_EQ(t.Text(203), "I do &not accept");
    EXPECT_TRUE(t.IsEnabled(ID_WIZBACK));
    EXPECT_FALSE(t.IsEnabled(ID_WIZNEXT));  // only after a choice
    t.Click(kAcceptRadio);
    EXPECT_TRUE(t.IsEnabled(ID_WIZNEXT));
    t.Click(ID_WIZNEXT);
  });
  user.Then([](qvwin::UserTurn& t) {
    EXPECT_EQ(t.Text(300), "Folder");
    EXPECT_EQ(t.Text(kFolderEdit), kFolder);
    EXPECT_FALSE(t.IsVisible(312));
    EXPECT_FALSE(t.IsVisible(313));
    EXPECT_FALSE(t.IsVisible(303));
    t.Click(ID_WIZNEXT);  // the progress page runs the engine at once
  });
  user.Then([](qvwin::UserTurn& t) {
    EXPECT_EQ(t.Text(500), "Done");
    EXPECT_FALSE(t.IsVisible(kLaunchCheck));  // no "502" key
    EXPECT_FALSE(t.IsVisible(IDCANCEL));
    EXPECT_FALSE(t.IsVisible(ID_WIZNEXT));
    EXPECT_TRUE(t.IsEnabled(ID_WIZFINISH));
    // The progress page, hidden now, shows its last stage with the clip closed and the
    // bar at the number of files copied.
    EXPECT_EQ(t.Text(kStageText), "Excel...");
    EXPECT_FALSE(qvwin::AnimationOf(t.Item(kAnimation)).open);
    EXPECT_EQ(t.Send(kProgressBar, PBM_GETPOS, 0, 0), 3);
    EXPECT_EQ(t.Send(kProgressBar, PBM_GETRANGE, FALSE, 0), 3);
    t.Click(ID_WIZFINISH);
  });
  bool succeeded = false;
  EXPECT_EQ(Run(user, &succeeded), ID_WIZFINISH);
  EXPECT_TRUE(succeeded);
  EXPECT_EQ(Read(std::string(kFolder) + "\\quorvex.xll"), "add-in");
  char path[MAX_PATH] = "";
  EXPECT_TRUE(ReadRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex\\Quorvex for Excel\\1.0", "Path", path,
                                 sizeof path));
  EXPECT_STREQ(path, kFolder);
  EXPECT_TRUE(qvwin::MessageBoxes().empty());
  EXPECT_TRUE(qvwin::ShellExecuteCalls().empty());
}

TEST_F(SetupWizardTest, TheFinishPageStartsTheProgramWhenTicked) {
  OpenInf(kInf + "[DialogInstall]\n502=\"Start Excel\"\n[Launch]\nRun=excel.exe\nArguments=/e\nDirectory=C:\\Temp\n");
  qvwin::ScriptedUser user;
  ToTheFolderPage(user);
  user.Click(ID_WIZNEXT);
  user.Then([](qvwin::UserTurn& t) {
    EXPECT_EQ(t.Text(kLaunchCheck), "Start Excel");
    t.Tick(kLaunchCheck);
    t.Click(ID_WIZFINISH);
  });
  EXPECT_EQ(Run(user), ID_WIZFINISH);
  auto calls = qvwin::ShellExecuteCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].operation, "open");
  EXPECT_EQ(calls[0].file, "excel.exe");
  EXPECT_EQ(calls[0].parameters, "/e");
  EXPECT_EQ(calls[0].directory, "C:\\Temp");
  EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);
}

// Cancel and the close box quit: at once without "QuitPrompt", else after Yes; No stays.
// Declining the licence is quitting.
TEST_F(SetupWizardTest, QuittingAsksOnlyWhenThereIsAQuestion) {
  struct Case {
    const char* what;
    bool prompt;
    std::vector<int> answers;  // of the quit question, in turn
  } const cases[] = {
      {"no question: Cancel ends at once", false, {}},
      {"No stays, Yes ends", true, {IDNO, IDYES}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvwin::ClearMessageBoxes();
    std::string inf = kInf;
    if (!c.prompt) inf.replace(inf.find("QuitPrompt"), std::strlen("QuitPrompt=\"Quit Setup?\"\n"), "");
    OpenInf(inf);
    qvwin::ScriptedUser user;
    user.Click(ID_WIZNEXT).Click(kDeclineRadio).Click(ID_WIZNEXT);
    for (int answer : c.answers) {
      user.Answer(answer);
      if (answer == IDNO)
        user.Then([](qvwin::UserTurn& t) {
          EXPECT_TRUE(t.IsVisible(kLicenceText));  // still the licence page
          t.Close();
        });
    }
    EXPECT_EQ(Run(user), IDCANCEL);
    auto boxes = qvwin::MessageBoxes();
    ASSERT_EQ(boxes.size(), c.answers.size());
    for (const auto& box : boxes) {
      EXPECT_EQ(box.text, "Quit Setup?");
      EXPECT_EQ(box.caption, "Quorvex Setup");
    }
    EXPECT_FALSE(Exists(kFolder));
  }
}

// An engine failure is shown by the engine and ends the wizard without its finish page.
TEST_F(SetupWizardTest, AFailingInstallEndsWithoutTheFinishPage) {
  OpenInf(kInf);
  std::filesystem::remove(Host("C:\\pkg\\quorvex.xll"));
  qvwin::ScriptedUser user;
  ToTheFolderPage(user);
  user.Click(ID_WIZNEXT);
  // No step is left: a finish page would wait and get Esc (IDCANCEL); the wizard ends
  // with the Finish press of the failed install instead.
  bool succeeded = true;
  EXPECT_EQ(Run(user, &succeeded), ID_WIZFINISH);
  EXPECT_FALSE(succeeded);
  auto boxes = qvwin::MessageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes[0].text.find("quorvex.xll"), std::string::npos) << boxes[0].text;
  EXPECT_FALSE(Exists(std::string(kFolder) + "\\setup"));
}

// The browser starts at the nearest existing folder; a chosen folder without the leaf
// gets it appended, one that holds it is taken as it is.
TEST_F(SetupWizardTest, BrowsingSetsTheFolderWithItsLeaf) {
  OpenInf(kInf);
  Write("C:\\Tools\\Quorvex\\old.txt", "x");
  qvwin::ScriptedUser user;
  ToTheFolderPage(user);
  user.Click(kBrowseButton);
  user.Then([](qvwin::UserTurn& t) {
    EXPECT_EQ(t.Caption(), "Browse for Folder");
    EXPECT_EQ(t.Text(BFF_TITLE_ID), "Choose a folder:");
    EXPECT_EQ(t.Text(BFF_TREE_ID), "C:\\Program Files");  // the proposed folder does not exist yet
    t.Type(BFF_TREE_ID, "C:\\Tools");
    t.Click(IDOK);
  });
  user.Then([](qvwin::UserTurn& t) {
    EXPECT_EQ(t.Text(kFolderEdit), "C:\\Tools\\Quorvex");
    t.Click(kBrowseButton);
  });
  user.Then([](qvwin::UserTurn& t) {
    EXPECT_EQ(t.Text(BFF_TREE_ID), "C:\\Tools\\Quorvex");
    t.Click(IDOK);
  });
  user.Then([](qvwin::UserTurn& t) {
    EXPECT_EQ(t.Text(kFolderEdit), "C:\\Tools\\Quorvex");
    t.Click(kBrowseButton);
  });
  user.Then([](qvwin::UserTurn& t) { t.Click(IDCANCEL); });
  user.Then([](qvwin::UserTurn& t) {
    EXPECT_EQ(t.Text(kFolderEdit), "C:\\Tools\\Quorvex");  // cancelled: unchanged
    t.Click(ID_WIZNEXT);
  });
  user.Click(ID_WIZFINISH);
  EXPECT_EQ(Run(user), ID_WIZFINISH);
  EXPECT_TRUE(Exists("C:\\Tools\\Quorvex\\quorvex.xll"));
  EXPECT_EQ(qvwin::LiveShellAllocations(), 0);
}

// An empty or relative folder would copy nothing or land anywhere, yet register the
// add-in: Next refuses it with the installer's message and stays.
TEST_F(SetupWizardTest, NextRefusesAFolderWithoutADrive) {
  for (const char* folder : {"", "Quorvex"}) {
    SCOPED_TRACE(folder);
    qvwin::ClearMessageBoxes();
    OpenInf(kInf);
    qvwin::ScriptedUser user;
    ToTheFolderPage(user);
    user.Then([&](qvwin::UserTurn& t) {
      SetWindowTextA(t.Item(kFolderEdit), folder);
      t.Click(ID_WIZNEXT);
    });
    user.Answer(IDOK);
    user.Then([](qvwin::UserTurn& t) {
      EXPECT_TRUE(t.IsVisible(kFolderEdit));
      EXPECT_EQ(t.Focus(), t.Item(kFolderEdit));
      t.Click(IDCANCEL);
    });
    user.Answer(IDYES);
    EXPECT_EQ(Run(user), IDCANCEL);
    auto boxes = qvwin::MessageBoxes();
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kFolderRefusedText);
    char path[MAX_PATH];
    EXPECT_FALSE(ReadRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex\\Quorvex for Excel\\1.0", "Path", path,
                                    sizeof path));
  }
}

// Tab into the agreement leaves it unselected; without licence.rtf it is empty and the
// user can still accept.
TEST_F(SetupWizardTest, TheLicenceIsShownUnselectedOrEmptyWhenMissing) {
  for (bool present : {true, false}) {
    SCOPED_TRACE(present);
    if (!present) std::filesystem::remove(Host("C:\\pkg\\licence.rtf"));
    OpenInf(kInf);
    qvwin::ScriptedUser user;
    DWORD start = 9, end = 9;
    user.Click(ID_WIZNEXT);
    user.Then([&](qvwin::UserTurn& t) {
      EXPECT_EQ(t.Text(kLicenceText), present ? "Licence\r\nYou may use it.\r\n" : "");
      t.SetFocus(kDeclineRadio);
      t.Press(VK_TAB, qvwin::kShift);  // back into the agreement
    });
    user.Then([&](qvwin::UserTurn& t) {
      EXPECT_EQ(t.Focus(), t.Item(kLicenceText));
      t.Send(kLicenceText, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      t.Click(kAcceptRadio);
      t.Click(ID_WIZNEXT);
    });
    user.Then([](qvwin::UserTurn& t) {
      EXPECT_TRUE(t.IsVisible(kFolderEdit));
      t.Click(IDCANCEL);
    });
    user.Answer(IDYES);
    EXPECT_EQ(Run(user), IDCANCEL);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
  }
}

// The pages keep their template's font without "Tahoma" and take it once it is
// installed (found once, kept after); the titles are Arial either way.
TEST_F(SetupWizardTest, PagesKeepTheirTemplateFontWithoutTahoma) {
  OpenInf(kInf);
  qvwin::ScriptedUser user;
  user.Then([](qvwin::UserTurn& t) {
    EXPECT_EQ(FaceOf(t.Item(101)), "MS Sans Serif");
    EXPECT_EQ(FaceOf(t.Item(100)), "Arial bold");
    t.Click(IDCANCEL);
  });
  user.Answer(IDYES);
  EXPECT_EQ(Run(user), IDCANCEL);
}

TEST_F(SetupWizardTest, PagesUseTahomaWhenInstalled) {
  qvwin::SetInstalledFontFaces({"Arial", "Tahoma"});
  OpenInf(kInf);
  qvwin::ScriptedUser user;
  user.Then([](qvwin::UserTurn& t) {
    EXPECT_EQ(FaceOf(t.Item(101)), "Tahoma");
    EXPECT_EQ(FaceOf(t.Item(ID_WIZNEXT)), "Tahoma");
    EXPECT_EQ(FaceOf(t.Item(100)), "Arial bold");
    t.Click(IDCANCEL);
  });
  user.Answer(IDYES);
  EXPECT_EQ(Run(user), IDCANCEL);
}

// Uninstalling shows progress and finish only; the finish page offers only "Close".
TEST_F(SetupWizardTest, AnUninstallShowsProgressThenCloses) {
  OpenInf(kInf);
  theInstallFolder = kFolder;
  RunInstall(kFolder, nullptr);
  ASSERT_TRUE(Exists(std::string(kFolder) + "\\quorvex.xll"));
  theUninstallMode = 1;
  theDialogSection = "DialogUninstall";
  qvwin::ScriptedUser user;
  user.Then([](qvwin::UserTurn& t) {
    EXPECT_EQ(t.Caption(), "Quorvex Uninstall");
    EXPECT_EQ(t.Text(500), "Removed");
    EXPECT_EQ(t.Text(kStageText), "Excel...");
    EXPECT_FALSE(t.IsVisible(ID_WIZBACK));
    EXPECT_FALSE(t.IsVisible(ID_WIZNEXT));
    EXPECT_FALSE(t.IsVisible(ID_WIZFINISH));
    EXPECT_EQ(t.Text(IDCANCEL), "Close");
    t.Click(IDCANCEL);
  });
  bool succeeded = false;
  EXPECT_EQ(Run(user, &succeeded), IDCANCEL);
  EXPECT_TRUE(succeeded);
  EXPECT_FALSE(Exists(std::string(kFolder) + "\\quorvex.xll"));
  EXPECT_FALSE(Exists(std::string(kFolder) + "\\setup"));
  EXPECT_TRUE(qvwin::MessageBoxes().empty());
}

}  // namespace
