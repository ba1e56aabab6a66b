// The installer's wizard: DialogSetup, a property sheet in wizard mode, with its pages
// (welcome, licence agreement, install folder, progress, finish). Every text comes from
// the INF file's dialog section (theDialogSection); the progress page runs the engine.
#pragma once

#include <optional>
#include <string>

#include "framework/afxwin.h"
#include "framework/commctrl.h"
#include "framework/propsheet.h"

// Page templates and their controls.
enum : UINT {
  kWelcomeTemplate = 200,
  kLicenceTemplate = 111,
  kPathTemplate = 300,
  kProgressTemplate = 400,
  kFinishTemplate = 500,
  kLicenceText = 200,
  kAcceptRadio = 202,
  kDeclineRadio = 203,
  kFolderEdit = 310,
  kBrowseButton = 311,
  kStageText = 401,
  kProgressBar = 402,
  kAnimation = 403,
  kLaunchCheck = 502,
};

// The title font ("Arial", 15 points, bold), made when the sheet initialises.
extern CFont theTitleFont;

// Gives the window and its child windows the dialog font ("Tahoma", 8 points), made once
// when that face is found installed; without it the templates' fonts stay.
void ApplyDialogFont(CWnd* window);
// ApplyDialogFont, then controls first .. first + count - 1 get the texts of the dialog
// section's keys named by their ids; with `title` the first one gets the title font.
void SetDialogTexts(CWnd* window, UINT first, UINT count, bool title);
// The progress page's stage text and clip (nothing while that page does not exist).
void SetProgressStage(int stage);

// The shell's folder browser, started at the nearest existing folder of `start`.
struct FolderBrowser {
  std::string chosen;
  std::string start;
  std::string title;
  // 1 when a folder was chosen (`chosen`, without a trailing backslash), 0 when the user
  // cancelled or the shell failed.
  int Browse();
};

// A page of the wizard: when it becomes active it sets the sheet's caption and buttons.
class SetupPage : public CPropertyPage {
 public:
  using CPropertyPage::CPropertyPage;

 protected:
  void Activate(DWORD buttons);
  // Hides one of the sheet's buttons.
  void HideSheetButton(int id);
};

class DialogPageWelcome : public SetupPage {
 public:
  DialogPageWelcome() : SetupPage(kWelcomeTemplate) {}
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
};

// The rich edit of the licence page: it ignores the select-all request (EM_SETSEL 0 to
// -1 or 0x7FFFFFFF), so that moving the focus into it does not select the agreement.
class LicenceTextCtrl : public CRichEditCtrl {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

class DialogPageLicence : public SetupPage {
 public:
  DialogPageLicence() : SetupPage(kLicenceTemplate) {}
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  void DoDataExchange(CDataExchange* dx) override;

  int m_radio = -1;  // -1 until a radio is chosen, 0 accept, 1 decline
  LicenceTextCtrl m_text;

 protected:
  void OnChoose();
  DECLARE_MESSAGE_MAP()
};

class DialogPagePath : public SetupPage {
 public:
  // theInstallFolder = the installed "Path" when it can be read, else the default.
  DialogPagePath();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  void DoDataExchange(CDataExchange* dx) override;

 protected:
  void OnBrowse();
  DECLARE_MESSAGE_MAP()
};

class DialogPageProgress : public SetupPage {
 public:
  DialogPageProgress() : SetupPage(kProgressTemplate) {}
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;

 protected:
  LRESULT OnProgress(WPARAM stage, LPARAM count);
  LRESULT OnStartEngine(WPARAM, LPARAM);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

class DialogPageFinish : public SetupPage {
 public:
  DialogPageFinish() : SetupPage(kFinishTemplate) {}
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnWizardFinish() override;
  void DoDataExchange(CDataExchange* dx) override;

  int m_launch = 0;
};

class DialogSetup : public CPropertySheet {
 public:
  // Install runs: welcome, licence, folder; every run: progress and finish.
  DialogSetup();
  BOOL OnInitDialog() override;
  // Runs the engine under the wait cursor; a failure (already shown) presses Finish,
  // which ends the wizard; then Next, which after a success shows the finish page.
  void DoInstall();
  // Whether the engine ran to its end.
  bool Succeeded() const { return m_succeeded; }

 protected:
  // Cancel and the system menu's close: without "QuitPrompt" the wizard ends; with it,
  // only while Cancel is shown, the user is asked.
  void OnQuit();
  void OnSysCommand(UINT id, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // Made in install runs only: the folder page's construction reads the folder.
  std::optional<DialogPageWelcome> m_welcome;
  std::optional<DialogPageLicence> m_licence;
  std::optional<DialogPagePath> m_path;
  DialogPageProgress m_progress;
  DialogPageFinish m_finish;
  bool m_succeeded = false;
};
