// Dialogs of the framework: CDialog and data exchange.
#pragma once

#include "framework/wnd.h"

class CDialog : public CWnd {
 public:
  // The template is a DIALOG resource of the resource module (AfxGetResourceHandle).
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  explicit CDialog(LPCSTR templateName, CWnd* parent = nullptr);
  ~CDialog() override;

  // Runs the dialog modally: answers the EndDialog value, or -1 when the template is
  // missing, the window cannot be made or OnInitDialog's data exchange fails.
  virtual INT_PTR DoModal();
  // Fills the combo boxes from the template's DLGINIT resource (of the dialog's name in
  // the resource module, when there is one), then loads the controls
  // (UpdateData(FALSE)); answers TRUE to let the dialog manager set the focus.
  virtual BOOL OnInitDialog();
  // Sends the items of a DLGINIT resource to the dialog's controls; false when the
  // resource is damaged (what came before it was sent).
  BOOL ExecuteDlgInit(LPCSTR templateName);
  virtual void OnOK();      // UpdateData(TRUE), then EndDialog(IDOK) when it succeeded
  virtual void OnCancel();  // EndDialog(IDCANCEL)
  void EndDialog(int result);

  // Exchanges data between the controls and the members: TRUE saves the controls into
  // the members, FALSE loads them. False when a value did not validate (the user was
  // told, and the focus is on the control).
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  virtual void DoDataExchange(CDataExchange* dx) { (void)dx; }

  void GotoDlgCtrl(CWnd* control);
  void NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
  void SetDefID(UINT id) { ::SendMessageA(m_hWnd, DM_SETDEFID, id, 0); }
  DWORD GetDefID() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0)); }
  void MapDialogRect(LPRECT rect) const { ::MapDialogRect(m_hWnd, rect); }

  LPCSTR m_lpszTemplateName = nullptr;  // a MAKEINTRESOURCE number, or a name
  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd = nullptr;

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  const AFX_MSGMAP* GetMessageMap() const override;

 private:
  std::string m_templateName;  // storage of a named template
};

// One exchange between a dialog's controls and its members (UpdateData).
class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate);

  // The control of `id`, remembered for Fail; null (and a noted problem) when the
  // dialog has no such control.
  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id);
  // Ends a failed validation: puts the focus on the last prepared control (selecting an
  // edit control's text) and throws a CUserException.
  [[noreturn]] void Fail();

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND m_hWndLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;
};

// Numbers in edit controls, written and read in the "C" locale. A text that is not a
// number of the member's type (blanks around it allowed) shows "Please enter an
// integer." or "Please enter a number." and fails the exchange.
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Text(CDataExchange* dx, int id, float& value);
// A control's text, unchanged.
void DDX_Text(CDataExchange* dx, int id, std::string& value);
// A check box: BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
void DDX_Check(CDataExchange* dx, int id, int& value);
// A combo box's selection: its index, -1 for none.
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
// A group of radio buttons starting at `id` (up to the next WS_GROUP control): the index
// of the ticked one, -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
