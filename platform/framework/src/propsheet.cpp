// Property sheets in wizard mode: the sheet is a modal dialog made from a template built
// here (the pages' area, an etched line, Back, Next, Finish and Cancel); each page is a
// DS_CONTROL child dialog made from its own template when it is first shown.
#include "framework/propsheet.h"

#include <algorithm>

#include "framework/app.h"
#include "framework_internal.h"

namespace {

// Dialog units of the sheet's layout (the pages' template units are taken as the
// sheet's: both use the same font in practice).
constexpr int kMargin = 7;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;

const rcdata::Dialog* PageTemplate(LPCSTR name) {
  HINSTANCE instance = AfxGetResourceHandle();
  HRSRC found = ::FindResourceA(instance, name, RT_DIALOG);
  if (found == nullptr) return nullptr;
  // The returned pointer refers to the template data inside the resource module; null means no
  // such template.
  return static_cast<const rcdata::Dialog*>(::LockResource(::LoadResource(instance, found)));
}

INT_PTR CALLBACK SheetDlgProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(hwnd));
  // Like AfxDlgProc, only WM_INITDIALOG is handled, here for the sheet object mapped to the
  // handle.
  return sheet != nullptr ? sheet->OnInitDialog() : TRUE;
}

INT_PTR CALLBACK PageDlgProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  auto* page = dynamic_cast<CPropertyPage*>(CWnd::FromHandlePermanent(hwnd));
  // The page's own dialog procedure, handling WM_INITDIALOG for the page object mapped to the
  // handle.
  return page != nullptr ? page->OnInitDialog() : TRUE;
}

rcdata::DialogControl Button(const char* text, int id, uint32_t style, int x, int y) {
  rcdata::DialogControl c{};
  c.controlClass = rcdata::Number(rcdata::kClassButton);
  c.text = rcdata::Name(text);
  c.id = id;
  // Every button gets the same size. Coordinates are dialog units narrowed to int16_t, as the
  // template format stores them.
  c.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | style;
  c.x = static_cast<int16_t>(x);
  c.y = static_cast<int16_t>(y);
  c.cx = kButtonWidth;
  c.cy = kButtonHeight;
  return c;
}

}  // namespace

// ---- CPropertyPage ---------------------------------------------------------------------

CPropertyPage::CPropertyPage(UINT templateId) : CDialog(templateId) {}

CPropertyPage::~CPropertyPage() = default;

BOOL CPropertyPage::OnSetActive() {
  // The first activation comes right after CreatePage, whose OnInitDialog has already loaded the
  // controls. Later activations reload the controls from the members.
  if (m_firstSetActive)
    m_firstSetActive = false;
  else
    UpdateData(FALSE);
  return TRUE;
}

// Leaving a page validates its controls, and a failure stops SetActivePage from switching.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

CPropertySheet* CPropertyPage::GetSheet() const {
  // The parent is the sheet, because CreatePage creates each page with the sheet as its parent.
  return m_hWnd != nullptr ? dynamic_cast<CPropertySheet*>(FromHandlePermanent(::GetParent(m_hWnd))) : nullptr;
}

BOOL CPropertyPage::CreatePage(CPropertySheet* sheet, int x, int y) {
  const rcdata::Dialog* found = PageTemplate(m_lpszTemplateName);
  if (found == nullptr) return FALSE;
  // A page is a control of the sheet: a child without a frame of its own, whose
  // controls the sheet's dialog manager tabs through.
  rcdata::Dialog page = *found;
  // Removing WS_VISIBLE creates the page hidden; SetActivePage shows it only once it is active.
  page.style = (page.style & ~static_cast<uint32_t>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DISABLED | WS_VISIBLE |
                                                    DS_MODALFRAME | WS_THICKFRAME)) |
               WS_CHILD | DS_CONTROL | DS_3DLOOK;
  // The template's own position is ignored. The page is moved afterwards to the pixel offset the
  // sheet computed.
  page.x = 0;
  page.y = 0;
  AfxHookWindowCreate(this);
  HWND hwnd = ::CreateDialogIndirectParamA(AfxGetResourceHandle(), &page, sheet->m_hWnd, &PageDlgProc, 0);
  AfxUnhookWindowCreate();
  if (hwnd == nullptr) {
    // If creation fails, any handle the hook attached to this object is detached.
    if (m_hWnd != nullptr) Detach();
    return FALSE;
  }
  ::SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

// ---- CPropertySheet --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
ON_COMMAND(ID_WIZBACK, OnBack)
ON_COMMAND(ID_WIZNEXT, OnNext)
ON_COMMAND(ID_WIZFINISH, OnFinish)
ON_COMMAND(IDCANCEL, OnCancelButton)
ON_MESSAGE(PSM_PRESSBUTTON, OnPressButton)
ON_MESSAGE(PSM_SETWIZBUTTONS, OnSetWizButtons)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet(LPCSTR caption, CWnd* parent, UINT selectPage)
    : m_pParentWnd(parent), m_caption(caption != nullptr ? caption : ""), m_start(static_cast<int>(selectPage)) {}

CPropertySheet::~CPropertySheet() {
  if (m_hWnd != nullptr) ::DestroyWindow(m_hWnd);
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  if (page != nullptr) m_pages.push_back(page);
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

INT_PTR CPropertySheet::DoModal() {
  // Only wizard mode is built. A sheet that is not a wizard, or that has no pages, returns -1.
  if (!m_wizard || m_pages.empty()) return -1;
  int pageCx = 0, pageCy = 0;
  for (CPropertyPage* page : m_pages) {
    const rcdata::Dialog* t = PageTemplate(page->m_lpszTemplateName);
    if (t == nullptr) return -1;
    // The page area is the largest width and height among the templates; for example, pages of
    // 200x100 and 180x120 give 200x120. Any page without a template makes DoModal return -1.
    pageCx = std::max<int>(pageCx, t->cx);
    pageCy = std::max<int>(pageCy, t->cy);
  }
  int width = pageCx + 2 * kMargin;
  // With a 200x120 page area: width is 214, buttonsY is 7+120+7+7 = 141, cancelX is 157, Next is
  // at 100, Back at 50, and the divider sits at y 134.
  int buttonsY = kMargin + pageCy + kMargin + kMargin;
  int cancelX = width - kMargin - kButtonWidth;
  int nextX = cancelX - kMargin - kButtonWidth;
  // m_template.controls points into m_controls, so the vector must not change until the dialog
  // ends.
  m_controls.clear();
  rcdata::DialogControl line{};
  line.controlClass = rcdata::Number(rcdata::kClassStatic);
  line.text = rcdata::Name("");
  line.id = ID_WIZDIVIDER;
  line.style = WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ;
  line.x = kMargin;
  line.y = static_cast<int16_t>(buttonsY - kMargin);
  line.cx = static_cast<int16_t>(width - 2 * kMargin);
  line.cy = 1;
  m_controls.push_back(line);
  m_controls.push_back(Button("< &Back", ID_WIZBACK, BS_PUSHBUTTON, nextX - kButtonWidth, buttonsY));
  m_controls.push_back(Button("&Next >", ID_WIZNEXT, BS_DEFPUSHBUTTON, nextX, buttonsY));
  rcdata::DialogControl finish = Button("Finish", ID_WIZFINISH, BS_PUSHBUTTON, nextX, buttonsY);
  // Finish shares Next's position and starts hidden; OnSetWizButtons shows one or the other.
  finish.style &= ~static_cast<uint32_t>(WS_VISIBLE);
  m_controls.push_back(finish);
  m_controls.push_back(Button("Cancel", IDCANCEL, BS_PUSHBUTTON, cancelX, buttonsY));
  m_template = rcdata::Dialog{};
  m_template.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK | DS_CENTER;
  m_template.exStyle = WS_EX_CONTROLPARENT;
  m_template.cx = static_cast<int16_t>(width);
  m_template.cy = static_cast<int16_t>(buttonsY + kButtonHeight + kMargin);
  m_template.caption = m_caption;
  m_template.fontFace = "MS Sans Serif";
  m_template.fontSize = 8;
  m_template.controls = m_controls.data();
  m_template.controlCount = m_controls.size();

  // This state is reset before each run, so a sheet can be shown again after it ends.
  m_ended = false;
  m_active = -1;
  HWND parent = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : ::GetActiveWindow();
  AfxHookWindowCreate(this);
  INT_PTR result = ::DialogBoxIndirectParamA(AfxGetResourceHandle(), &m_template, parent, &SheetDlgProc, 0);
  AfxUnhookWindowCreate();
  // As in CDialog::DoModal, the window is already gone here, so its handle is only detached.
  if (m_hWnd != nullptr) Detach();
  m_active = -1;
  return result;
}

BOOL CPropertySheet::OnInitDialog() {
  RECT at{kMargin, kMargin, 0, 0};
  ::MapDialogRect(m_hWnd, &at);
  m_pageX = at.left;
  m_pageY = at.top;
  SetWizardButtons(PSWIZB_NEXT);
  // GetPageCount is at least 1 here, as DoModal checked. For example, a start of 5 with 3 pages
  // gives page 2.
  int start = std::clamp(m_start, 0, GetPageCount() - 1);
  if (!SetActivePage(start)) {
    EndDialog(-1);
    return FALSE;
  }
  // FALSE because SetActivePage has already put the focus on a control of the page.
  return FALSE;  // the page has the focus
}

void CPropertySheet::EndDialog(int result) {
  // m_ended makes repeat calls harmless, and the button handlers check it before they act.
  if (m_ended) return;
  m_ended = true;
  ::EndDialog(m_hWnd, result);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) {
  auto it = std::find(m_pages.begin(), m_pages.end(), page);
  return it != m_pages.end() && SetActivePage(static_cast<int>(it - m_pages.begin()));
}

BOOL CPropertySheet::SetActivePage(int index) {
  CPropertyPage* next = GetPage(index);
  // Switching fails before the sheet window exists, or for an index out of range.
  if (next == nullptr || m_hWnd == nullptr) return FALSE;
  CPropertyPage* current = GetActivePage();
  if (current == next) return TRUE;
  if (current != nullptr) {
    // A page that fails validation stays current and visible.
    if (!current->OnKillActive()) return FALSE;
    ::ShowWindow(current->m_hWnd, SW_HIDE);
  }
  if (next->m_hWnd == nullptr && !next->CreatePage(this, m_pageX, m_pageY)) {
    // If creation fails, the old page is shown again. Its OnKillActive has already run, and
    // m_active is unchanged.
    if (current != nullptr) ::ShowWindow(current->m_hWnd, SW_SHOW);
    return FALSE;
  }
  // m_active is set before OnSetActive, so a page that calls SetActivePage from there sees itself
  // as current. If it switched away, this call stops without showing next.
  m_active = index;
  next->OnSetActive();
  if (m_active != index || next->m_hWnd == nullptr) return TRUE;  // the page moved on itself
  ::ShowWindow(next->m_hWnd, SW_SHOW);
  // GetNextDlgTabItem skips hidden windows. The focus moves only if the first tab stop belongs to
  // the new page.
  HWND first = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE);
  if (first != nullptr && ::IsChild(next->m_hWnd, first))
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
  return TRUE;
}

int CPropertySheet::IndexOfTemplate(LRESULT templateId) const {
  for (int i = 0; i < GetPageCount(); ++i)
    if (m_pages[static_cast<size_t>(i)]->m_lpszTemplateName == MAKEINTRESOURCE(templateId)) return i;
  return -1;
}

BOOL CPropertySheet::Move(LRESULT target, int step) {
  if (target == -1) return FALSE;
  // -1 keeps the current page. 0 steps to the adjacent page. Any other value names a template id.
  // For example, Next returning 0 on page 1 goes to page 2, while an index out of range changes
  // nothing.
  int index = target == 0 ? m_active + step : IndexOfTemplate(target);
  if (GetPage(index) == nullptr) return FALSE;
  return SetActivePage(index);
}

void CPropertySheet::OnBack() {
  CPropertyPage* page = GetActivePage();
  if (m_ended || page == nullptr) return;
  Move(page->OnWizardBack(), -1);
}

void CPropertySheet::OnNext() {
  CPropertyPage* page = GetActivePage();
  if (m_ended || page == nullptr) return;
  Move(page->OnWizardNext(), +1);
}

void CPropertySheet::OnFinish() {
  CPropertyPage* page = GetActivePage();
  if (m_ended || page == nullptr) return;
  // The sheet ends with ID_WIZFINISH only when the page's OnWizardFinish agrees.
  if (page->OnWizardFinish()) EndDialog(ID_WIZFINISH);
}

void CPropertySheet::OnCancelButton() {
  CPropertyPage* page = GetActivePage();
  if (m_ended) return;
  if (page != nullptr) {
    // OnQueryCancel can veto the cancel; OnReset runs before the sheet ends.
    if (!page->OnQueryCancel()) return;
    page->OnReset();
  }
  EndDialog(IDCANCEL);
}

void CPropertySheet::SetWizardButtons(DWORD flags) {
  // Sending the message routes the flags through the message map to OnSetWizButtons. Before the
  // window exists, the call does nothing.
  if (m_hWnd != nullptr) ::SendMessageA(m_hWnd, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

LRESULT CPropertySheet::OnSetWizButtons(WPARAM, LPARAM lp) {
  DWORD flags = static_cast<DWORD>(lp);
  HWND back = ::GetDlgItem(m_hWnd, ID_WIZBACK);
  HWND next = ::GetDlgItem(m_hWnd, ID_WIZNEXT);
  HWND finish = ::GetDlgItem(m_hWnd, ID_WIZFINISH);
  ::EnableWindow(back, (flags & PSWIZB_BACK) != 0);
  // Finish replaces Next when either finish flag is set; with PSWIZB_DISABLEDFINISH it is visible
  // but disabled. For example, PSWIZB_BACK | PSWIZB_FINISH gives an enabled Back and an enabled
  // Finish as the default button, with Next hidden.
  bool finishShown = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
  ::EnableWindow(next, (flags & PSWIZB_NEXT) != 0);
  ::EnableWindow(finish, (flags & PSWIZB_FINISH) != 0);
  ::ShowWindow(next, finishShown ? SW_HIDE : SW_SHOW);
  ::ShowWindow(finish, finishShown ? SW_SHOW : SW_HIDE);
  ::SendMessageA(m_hWnd, DM_SETDEFID, finishShown ? ID_WIZFINISH : ID_WIZNEXT, 0);
  return 0;
}

void CPropertySheet::PressButton(int button) {
  // The message is posted, so the press runs only after the current handler returns.
  if (m_hWnd != nullptr) ::PostMessageA(m_hWnd, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
}

LRESULT CPropertySheet::OnPressButton(WPARAM button, LPARAM) {
  static const int kIds[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, 0x3021 /* Apply */, IDCANCEL, IDHELP};
  // button is an index into kIds, and an index past the end is ignored; for example, 1 sends
  // ID_WIZNEXT, which reaches OnNext. The WM_COMMAND is sent as a click even for ids this sheet
  // does not handle.
  if (m_ended || button >= sizeof kIds / sizeof kIds[0]) return 0;
  int id = kIds[button];
  ::SendMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, id)));
  return 0;
}
