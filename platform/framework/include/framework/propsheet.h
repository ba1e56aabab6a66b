// Property sheets in wizard mode: CPropertySheet holds CPropertyPage objects and shows
// one page at a time above the Back, Next, Finish and Cancel buttons.
//
// Where Windows' property sheet sends its pages PSN_ notifications, this sheet calls the
// page's virtuals (OnSetActive, OnKillActive, OnWizardBack, OnWizardNext,
// OnWizardFinish, OnQueryCancel, OnReset). Only wizard mode is offered: DoModal answers
// -1 without SetWizardMode.
#pragma once

#include <string>
#include <vector>

#include "framework/dialog.h"
#include "rcdata.h"

// The sheet's buttons.
#define ID_WIZBACK 0x3023
#define ID_WIZNEXT 0x3024
#define ID_WIZFINISH 0x3025
#define ID_WIZDIVIDER 0x3026  // the etched line above the buttons

// SetWizardButtons flags.
#define PSWIZB_BACK 0x00000001
#define PSWIZB_NEXT 0x00000002
#define PSWIZB_FINISH 0x00000004
#define PSWIZB_DISABLEDFINISH 0x00000008

// PressButton's buttons.
#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6

#define PSM_SETWIZBUTTONS (WM_USER + 112)
#define PSM_PRESSBUTTON (WM_USER + 113)

class CPropertySheet;

class CPropertyPage : public CDialog {
 public:
  explicit CPropertyPage(UINT templateId);
  ~CPropertyPage() override;

  // Becoming the current page; the default loads the controls from the members again
  // (not the first time: OnInitDialog did). The answer is not used.
  virtual BOOL OnSetActive();
  // Leaving the page: the default saves and validates the controls (UpdateData);
  // false keeps the page.
  virtual BOOL OnKillActive();
  // Back and Next: 0 goes to the page before or after, -1 stays, any other answer is
  // the template id of the page to go to.
  virtual LRESULT OnWizardBack() { return 0; }
  virtual LRESULT OnWizardNext() { return 0; }
  // Finish: true ends the wizard with ID_WIZFINISH.
  virtual BOOL OnWizardFinish() { return TRUE; }
  // Cancel: true lets the sheet end with IDCANCEL (after OnReset).
  virtual BOOL OnQueryCancel() { return TRUE; }
  virtual void OnReset() {}

  // The sheet the page is on (null while it has no window).
  CPropertySheet* GetSheet() const;

  // For the sheet: makes the page's window (a DS_CONTROL child of `sheet` at `x`, `y`).
  BOOL CreatePage(CPropertySheet* sheet, int x, int y);
  bool m_firstSetActive = true;
};

class CPropertySheet : public CWnd {
 public:
  explicit CPropertySheet(LPCSTR caption = nullptr, CWnd* parent = nullptr, UINT selectPage = 0);
  ~CPropertySheet() override;

  void AddPage(CPropertyPage* page);
  void SetWizardMode() { m_wizard = true; }
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int index) const;
  CPropertyPage* GetActivePage() const { return GetPage(m_active); }
  int GetActiveIndex() const { return m_active; }
  // Leaves the current page (OnKillActive) and shows the other one.
  BOOL SetActivePage(int index);
  BOOL SetActivePage(CPropertyPage* page);

  // Runs the sheet modally: ID_WIZFINISH, IDCANCEL, or -1 when it could not be shown.
  virtual INT_PTR DoModal();
  // Shows the start page; answers TRUE.
  virtual BOOL OnInitDialog();
  void EndDialog(int result);

  // Back enabled with PSWIZB_BACK; Finish in the place of Next with PSWIZB_FINISH
  // (enabled) or PSWIZB_DISABLEDFINISH, else Next, enabled with PSWIZB_NEXT. The shown one
  // of Next and Finish is the default button.
  void SetWizardButtons(DWORD flags);
  // Posts PSM_PRESSBUTTON: the button is pressed when the message arrives, as a click
  // (WM_COMMAND) whether it is shown or not, unless the sheet has ended by then.
  void PressButton(int button);

  CWnd* m_pParentWnd = nullptr;

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  const AFX_MSGMAP* GetMessageMap() const override;

  // The buttons' behaviour; a derived map that takes the command first replaces it.
  void OnBack();
  void OnNext();
  void OnFinish();
  void OnCancelButton();
  LRESULT OnPressButton(WPARAM button, LPARAM);
  LRESULT OnSetWizButtons(WPARAM, LPARAM flags);

 private:
  BOOL Move(LRESULT target, int step);
  int IndexOfTemplate(LRESULT templateId) const;

  std::string m_caption;
  std::vector<CPropertyPage*> m_pages;
  int m_start = 0;
  int m_active = -1;
  bool m_wizard = false;
  bool m_ended = false;
  rcdata::Dialog m_template{};
  std::vector<rcdata::DialogControl> m_controls;
  int m_pageX = 0, m_pageY = 0;  // where pages go, in the sheet's client pixels
};
