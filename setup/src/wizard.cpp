// The installer's wizard: the sheet, its five pages, the fonts, the progress stages and
// the folder browser.
#include "wizard.h"

#include <cstdio>
#include <cstring>

#include "inf_access.h"
#include "install_folder.h"
#include "setup_globals.h"

// Recreated in DialogSetup::OnInitDialog before the base sheet initialises. SetDialogTexts skips
// it while it has no handle.
CFont theTitleFont;

namespace {

// Every wizard text is looked up in the current dialog section, so the same pages show either the
// install texts or the uninstall texts.
std::string DialogString(const char* key) { return theInf.GetString(theDialogSection.c_str(), key); }

// Marks the flag passed through LPARAM, then returns 0 to stop the enumeration after the first
// match.
int CALLBACK NoteFaceFound(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// The dialog font, made once Tahoma is found installed: null until then.
CFont* DialogFont() {
  // Static, so the face lookup repeats on each call until it succeeds. Once created, the font
  // lasts for the rest of the program.
  static CFont font;
  if (font.m_hObject == nullptr) {
    bool found = false;
    HDC dc = ::GetDC(nullptr);
    ::EnumFontsA(dc, "Tahoma", NoteFaceFound, reinterpret_cast<LPARAM>(&found));
    ::ReleaseDC(nullptr, dc);
    // CreatePointFont takes tenths of a point, so 80 is 8 points.
    if (found) font.CreatePointFont(80, "Tahoma");
  }
  return font.m_hObject != nullptr ? &font : nullptr;
}

// The sheet's texts and the edit of the progress page read "%u" and "%d" keys.
std::string Key(const char* format, int value) {
  // Sixteen bytes hold any int. For example, id 201 with "%u" gives the key "201".
  char key[16];
  std::snprintf(key, sizeof key, format, value);
  return key;
}

// Reads licence.rtf in blocks for EM_STREAMIN.
DWORD CALLBACK ReadLicence(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* got) {
  DWORD read = 0;
  // A nonzero return makes the rich edit stop streaming. A read of zero bytes at the end of the
  // file ends streaming normally.
  if (!::ReadFile(reinterpret_cast<HANDLE>(cookie), buffer, static_cast<DWORD>(size), &read, nullptr)) return 1;
  *got = static_cast<LONG>(read);
  return 0;
}

int CALLBACK SelectStartFolder(HWND hwnd, UINT msg, LPARAM, LPARAM data) {
  auto* start = reinterpret_cast<const std::string*>(data);
  // An empty start leaves the browser at its own default selection.
  if (msg == BFFM_INITIALIZED && !start->empty())
    ::SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(start->c_str()));
  return 0;
}

}  // namespace

void ApplyDialogFont(CWnd* window) {
  CFont* font = DialogFont();
  // Without the face, or with a null window, nothing changes and the templates keep their own
  // fonts.
  if (font == nullptr || window == nullptr) return;
  window->SetFont(font, FALSE);
  // The window's own children: a page's controls get it from the page's own call.
  window->SendMessageToDescendants(WM_SETFONT, reinterpret_cast<WPARAM>(font->m_hObject), FALSE, FALSE);
}

void SetDialogTexts(CWnd* window, UINT first, UINT count, bool title) {
  ApplyDialogFont(window);
  // With first 100 and count 3, ids 100, 101 and 102 receive the texts of keys "100", "101" and
  // "102".
  for (UINT id = first; id < first + count; ++id) {
    CWnd* control = window->GetDlgItem(static_cast<int>(id));
    // Ids that the template lacks are skipped.
    if (control == nullptr) continue;
    // Set after ApplyDialogFont, so the dialog font sent to every descendant does not replace the
    // title font.
    if (title && id == first && theTitleFont.m_hObject != nullptr) control->SetFont(&theTitleFont, FALSE);
    control->SetWindowText(DialogString(Key("%u", static_cast<int>(id)).c_str()).c_str());
  }
}

// Stage texts come from the "Progress" section's numbered keys, so stage 2 reads key "2".
void SetProgressStage(int stage) {
  if (theProgressWindow == nullptr) return;
  HWND text = ::GetDlgItem(theProgressWindow, kStageText);
  ::SetWindowTextA(text, theInf.GetString("Progress", Key("%d", stage).c_str()).c_str());
  ::RedrawWindow(text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  HWND animation = ::GetDlgItem(theProgressWindow, kAnimation);
  ::ShowWindow(animation, stage <= 2 ? SW_SHOW : SW_HIDE);
  // Stage 2 opens resource 31, stages below it and stage 3 open resource 30, and later stages pass
  // 0, which closes any clip.
  if (stage == 2)
    ::SendMessageA(animation, ACM_OPEN, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCE(31)));
  else if (stage <= 3)
    ::SendMessageA(animation, ACM_OPEN, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCE(30)));
  else
    ::SendMessageA(animation, ACM_OPEN, 0, 0);
}

// ---- the folder browser ----------------------------------------------------------------

int FolderBrowser::Browse() {
  IMalloc* allocator = nullptr;
  // The shell's allocator is needed to free the item list below. Without it, no browser is shown
  // and 0 is returned.
  if (::SHGetMalloc(&allocator) != S_OK || allocator == nullptr) return 0;
  // Trailing parts are cut until an existing path remains. For example, "C:\A\B\New" with only
  // "C:\A" present becomes "C:\A". With no existing part, start ends empty.
  while (!start.empty() && ::GetFileAttributesA(start.c_str()) == INVALID_FILE_ATTRIBUTES) {
    size_t cut = start.find_last_of('\\');
    if (cut == std::string::npos)
      start.clear();
    else
      start.resize(cut);
  }
  char name[MAX_PATH] = "";
  BROWSEINFOA info{};
  info.hwndOwner = nullptr;
  info.pszDisplayName = name;
  info.lpszTitle = title.empty() ? "Open" : title.c_str();
  // Only file-system folders can be confirmed.
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
  info.lpfn = SelectStartFolder;
  // The callback reads start through this pointer, so start must live through SHBrowseForFolderA;
  // as a member it does.
  info.lParam = reinterpret_cast<LPARAM>(&start);
  LPITEMIDLIST list = ::SHBrowseForFolderA(&info);
  int result = 0;
  if (list != nullptr) {
    char path[MAX_PATH] = "";
    // A chosen item with no file-system path leaves chosen unchanged and returns 0.
    if (::SHGetPathFromIDListA(list, path)) {
      chosen = path;
      // A drive root such as "D:\" is returned as "D:".
      if (!chosen.empty() && chosen.back() == '\\') chosen.pop_back();
      result = 1;
    }
    // Freed with the shell allocator whether or not a path was obtained.
    allocator->Free(list);
  }
  allocator->Release();
  return result;
}

// ---- pages ---------------------------------------------------------------------------------

void SetupPage::Activate(DWORD buttons) {
  CPropertySheet* sheet = GetSheet();
  if (sheet == nullptr) return;
  // All pages share the sheet's caption, so each activation sets it again from "Caption".
  sheet->SetWindowText(DialogString("Caption").c_str());
  sheet->SetWizardButtons(buttons);
}

void SetupPage::HideSheetButton(int id) {
  if (CPropertySheet* sheet = GetSheet()) ::ShowWindow(::GetDlgItem(sheet->m_hWnd, id), SW_HIDE);
}

BOOL DialogPageWelcome::OnInitDialog() {
  BOOL answer = SetupPage::OnInitDialog();
  // Ids 100 to 102, with the first one in the title font.
  SetDialogTexts(this, 100, 3, true);
  return answer;
}

BOOL DialogPageWelcome::OnSetActive() {
  Activate(PSWIZB_NEXT);
  return SetupPage::OnSetActive();
}

LRESULT LicenceTextCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Cutting lParam to 32 bits makes -1 match whether it arrives sign-extended or not. The
  // swallowed request reports 0.
  if (msg == EM_SETSEL && wParam == 0 && (static_cast<int32_t>(lParam) == -1 || lParam == 0x7FFFFFFF)) return 0;
  return CRichEditCtrl::WindowProc(msg, wParam, lParam);
}

BEGIN_MESSAGE_MAP(DialogPageLicence, SetupPage)
ON_BN_CLICKED(kAcceptRadio, OnChoose)
ON_BN_CLICKED(kDeclineRadio, OnChoose)
END_MESSAGE_MAP()

void DialogPageLicence::DoDataExchange(CDataExchange* dx) { DDX_Radio(dx, kAcceptRadio, m_radio); }

BOOL DialogPageLicence::OnInitDialog() {
  BOOL answer = SetupPage::OnInitDialog();
  // Ids 201 to 203, with no title font. The licence control, id 200, lies outside that range.
  SetDialogTexts(this, 201, 3, false);
  // After subclassing, the control's messages pass through LicenceTextCtrl::WindowProc.
  m_text.SubclassDlgItem(kLicenceText, this);
  // A missing licence leaves the agreement empty; the user can still accept.
  HANDLE file = ::CreateFileA((theSetupFolder + "licence.rtf").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    // The handle travels as the cookie to ReadLicence and is closed once StreamIn returns.
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(file), 0, ReadLicence};
    m_text.StreamIn(SF_RTF | SFF_PLAINRTF, stream);
    ::CloseHandle(file);
  }
  return answer;
}

BOOL DialogPageLicence::OnSetActive() {
  // Next stays off until a radio is chosen. Coming back after a choice enables both buttons.
  Activate(m_radio == -1 ? PSWIZB_BACK : PSWIZB_BACK | PSWIZB_NEXT);
  return SetupPage::OnSetActive();
}

void DialogPageLicence::OnChoose() {
  // Either radio enables Next, decline included, because Next is what carries out the decline.
  if (CPropertySheet* sheet = GetSheet()) sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
}

LRESULT DialogPageLicence::OnWizardNext() {
  UpdateData(TRUE);
  // UpdateData fills m_radio through DDX_Radio: 0 for accept, 1 for decline.
  if (m_radio == 1) {
    // Declining is quitting: the quit rule asks when there is a question to ask.
    if (CPropertySheet* sheet = GetSheet()) sheet->PressButton(PSBTN_CANCEL);
    // Returning -1 keeps the wizard on this page whether or not the user confirms the quit.
    return -1;
  }
  return 0;
}

BEGIN_MESSAGE_MAP(DialogPagePath, SetupPage)
ON_BN_CLICKED(kBrowseButton, OnBrowse)
END_MESSAGE_MAP()

DialogPagePath::DialogPagePath() : SetupPage(kPathTemplate) {
  // Runs when the sheet is built in install runs, so the folder is set before the page first
  // exchanges data into the edit.
  theInstallFolder = InstalledFolder();
  if (theInstallFolder.empty()) theInstallFolder = theInf.GetString("Directories", "Default");
}

void DialogPagePath::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, kFolderEdit, theInstallFolder); }

BOOL DialogPagePath::OnInitDialog() {
  BOOL answer = SetupPage::OnInitDialog();
  SetDialogTexts(this, 300, 4, true);
  for (int id : {313, 312, 303}) ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
  return answer;
}

BOOL DialogPagePath::OnSetActive() {
  Activate(PSWIZB_BACK | PSWIZB_NEXT);
  return SetupPage::OnSetActive();
}

void DialogPagePath::OnBrowse() {
  FolderBrowser browser;
  browser.title = DialogString("350");
  browser.start = theInstallFolder;
  // A cancelled browse leaves the typed folder unchanged.
  if (!browser.Browse()) return;
  std::string leaf = theInf.GetString("Directories", "DefaultLeaf");
  // The default leaf is appended unless the chosen path already contains it anywhere. For example,
  // "D:\Apps" with leaf "Tools" becomes "D:\Apps\Tools", while "D:\Tools\Old" stays as it is.
  if (browser.chosen.find(leaf) == std::string::npos)
    theInstallFolder = browser.chosen + "\\" + leaf;
  else
    theInstallFolder = browser.chosen;
  // Only the edit is set here; the next UpdateData(TRUE) reads it back.
  SetDlgItemText(kFolderEdit, theInstallFolder.c_str());
}

// An empty folder would copy nothing yet register the add-in, a relative one would land
// wherever the current folder is, and one too long for the package's paths would copy
// only part of it: Next refuses them with the installer's messages.
LRESULT DialogPagePath::OnWizardNext() {
  // A failed exchange keeps the page.
  if (!UpdateData(TRUE)) return -1;
  // On success theInstallFolder holds the full form that the engine receives. The edit still shows
  // the typed text.
  if (!CheckInstallFolder(theInstallFolder)) {
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(::GetDlgItem(m_hWnd, kFolderEdit)), TRUE);
    return -1;
  }
  return 0;
}

BEGIN_MESSAGE_MAP(DialogPageProgress, SetupPage)
ON_MESSAGE(kProgressMessage, OnProgress)
ON_MESSAGE(kStartEngineMessage, OnStartEngine)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL DialogPageProgress::OnInitDialog() {
  BOOL answer = SetupPage::OnInitDialog();
  SetDialogTexts(this, 400, 2, true);
  // From here until OnDestroy, SetProgressStage reaches this page.
  theProgressWindow = m_hWnd;
  // Calls made through theSetProgressStage now update this page's stage text and clip.
  theSetProgressStage = SetProgressStage;
  return answer;
}

BOOL DialogPageProgress::OnSetActive() {
  // No buttons are enabled while the engine runs. Uninstall runs also hide Back and Next.
  Activate(0);
  if (theUninstallMode) {
    HideSheetButton(ID_WIZBACK);
    HideSheetButton(ID_WIZNEXT);
  }
  RedrawWindow();
  // Posted rather than called, so the page finishes activating and paints before DoInstall runs
  // the engine.
  PostMessage(kStartEngineMessage);
  return SetupPage::OnSetActive();
}

LRESULT DialogPageProgress::OnProgress(WPARAM stage, LPARAM count) {
  HWND bar = ::GetDlgItem(m_hWnd, kProgressBar);
  // Stage -1 advances the bar by count. Any other stage sets the stage text and the range
  // 0..count, with count cut to 16 bits. For example, (3, 40) gives the range 0..40.
  if (stage == static_cast<WPARAM>(-1)) {
    ::SendMessageA(bar, PBM_DELTAPOS, static_cast<WPARAM>(count), 0);
    return 0;
  }
  SetProgressStage(static_cast<int>(stage));
  ::SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, static_cast<WORD>(count)));
  return 0;
}

LRESULT DialogPageProgress::OnStartEngine(WPARAM, LPARAM) {
  RedrawWindow();
  // The cast yields null in any other sheet, and then nothing runs.
  if (auto* sheet = dynamic_cast<DialogSetup*>(GetSheet())) sheet->DoInstall();
  return 0;
}

void DialogPageProgress::OnDestroy() {
  // Cleared only while it still names this page.
  if (theProgressWindow == m_hWnd) theProgressWindow = nullptr;
  Default();
}

void DialogPageFinish::DoDataExchange(CDataExchange* dx) { DDX_Check(dx, kLaunchCheck, m_launch); }

BOOL DialogPageFinish::OnInitDialog() {
  BOOL answer = SetupPage::OnInitDialog();
  SetDialogTexts(this, 500, 3, true);
  // Without a "502" text, the launch box is forced off and hidden, so OnWizardFinish launches
  // nothing.
  if (DialogString("502").empty()) {
    m_launch = 0;
    CheckDlgButton(kLaunchCheck, BST_UNCHECKED);
    ::ShowWindow(::GetDlgItem(m_hWnd, kLaunchCheck), SW_HIDE);
  }
  return answer;
}

BOOL DialogPageFinish::OnSetActive() {
  if (theUninstallMode) {
    Activate(0);
    HideSheetButton(ID_WIZBACK);
    HideSheetButton(ID_WIZNEXT);
    // An uninstall ends through the relabelled Cancel, which goes to OnQuit.
    if (CPropertySheet* sheet = GetSheet()) ::SetDlgItemTextA(sheet->m_hWnd, IDCANCEL, "Close");
  } else {
    Activate(PSWIZB_FINISH);
    // With Cancel hidden and a "QuitPrompt" present, OnQuit ignores the close box as well, so only
    // Finish ends the wizard.
    HideSheetButton(IDCANCEL);
  }
  return SetupPage::OnSetActive();
}

BOOL DialogPageFinish::OnWizardFinish() {
  UpdateData(TRUE);
  // The target, its arguments and its folder all come from the "Launch" section. The result is not
  // checked.
  if (m_launch)
    ::ShellExecuteA(m_hWnd, "open", theInf.GetString("Launch", "Run").c_str(),
                    theInf.GetString("Launch", "Arguments").c_str(), theInf.GetString("Launch", "Directory").c_str(),
                    SW_SHOWNORMAL);
  return TRUE;
}

// ---- the sheet -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(DialogSetup, CPropertySheet)
ON_COMMAND(IDCANCEL, OnQuit)
ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

DialogSetup::DialogSetup() {
  SetWizardMode();
  if (!theUninstallMode) {
    // emplace constructs the page here, so DialogPagePath's constructor reads the folder only in
    // install runs.
    AddPage(&m_welcome.emplace());
    AddPage(&m_licence.emplace());
    AddPage(&m_path.emplace());
  }
  // Uninstall runs start on the progress page, and activating that page starts the engine.
  AddPage(&m_progress);
  AddPage(&m_finish);
}

BOOL DialogSetup::OnInitDialog() {
  // Deleting first lets a second sheet create the font again.
  theTitleFont.DeleteObject();
  LOGFONTA title{};
  HDC dc = ::GetDC(nullptr);
  // 15 points is converted to pixels at the screen's vertical resolution, negated to ask for
  // character height. At 96 pixels per inch this gives -20.
  title.lfHeight = -::MulDiv(15, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
  ::ReleaseDC(nullptr, dc);
  title.lfWeight = FW_BOLD;
  std::strcpy(title.lfFaceName, "Arial");
  theTitleFont.CreateFontIndirect(&title);
  // The base initialisation creates the first page, so the title font must already exist.
  BOOL answer = CPropertySheet::OnInitDialog();
  ApplyDialogFont(this);
  // The system menu provides the close box, which OnSysCommand routes to OnQuit.
  ModifyStyle(0, WS_SYSMENU);
  SendMessage(WM_SETICON, ICON_BIG,
              reinterpret_cast<LPARAM>(::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCE(1))));
  return answer;
}

void DialogSetup::DoInstall() {
  {
    // Scoped so the wait cursor ends before the buttons are pressed.
    CWaitCursor wait;
    try {
      if (theUninstallMode)
        RunUninstall(theInstallFolder, m_hWnd);
      else
        RunInstall(theInstallFolder, m_hWnd);
      // Reached only when the engine returns without throwing, so Succeeded stays false after any
      // failure.
      m_succeeded = true;
    } catch (CException* e) {
      e->Delete();  // the engine showed its failure
      PressButton(PSBTN_FINISH);
    }
  }
  // After a success, this moves from the progress page to the finish page.
  PressButton(PSBTN_NEXT);
}

void DialogSetup::OnQuit() {
  std::string prompt = DialogString("QuitPrompt");
  // Without "QuitPrompt" the wizard ends at once, even while Cancel is hidden.
  if (prompt.empty()) {
    EndDialog(IDCANCEL);
    return;
  }
  // A hidden Cancel, as on the install finish page, turns the close box into a no-op.
  if (!::IsWindowVisible(::GetDlgItem(m_hWnd, IDCANCEL))) return;
  if (MessageBox(prompt.c_str(), DialogString("Caption").c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES)
    EndDialog(IDCANCEL);
}

void DialogSetup::OnSysCommand(UINT id, LPARAM lParam) {
  // The low four bits of a system command are used by the system, so they are masked off before
  // comparing.
  if ((id & 0xFFF0) == SC_CLOSE) {
    OnQuit();
    return;
  }
  CPropertySheet::OnSysCommand(id, lParam);
}
