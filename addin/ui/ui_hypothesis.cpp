/*
 * Builds and paints the hypothesis drop-down. Create makes an extended-UI combo box with three
 * items whose data are 0, 1 and 2, plus an optional square bitmap button beside it. SetTexts
 * stores the two side texts and forces a repaint. DrawItem paints each item as the left text, a
 * symbol in the Symbol font, then the right text. The destructor owns the side button and destroys
 * its window before deleting it.
 */
#include "ui/ui_hypothesis.h"

#include <cstring>

#include "ui/ui_window.h"

namespace {
// The symbols in the "Symbol" font: not equal, less or equal, greater or equal.
constexpr char kSymbols[3] = {'\xB9', '\xA3', '\xB3'};
}  // namespace

ControlHypothesis::~ControlHypothesis() {
  if (m_button != nullptr) {
    if (m_button->m_hWnd != nullptr) m_button->DestroyWindow();
    delete m_button;
  }
}

// The box is created 54 pixels taller than the field so the dropped list has room for three items;
// the closed height read back below sizes the side button.
bool ControlHypothesis::Create(const RECT& field, CWnd* parent, UINT buttonId, UINT id, int32_t rowHeight) {
  const RECT dropped{field.left, field.top, field.right, field.bottom + 54};
  if (!CComboBox::Create(0x50010013, dropped, parent, id)) return false;
  SetExtendedUI(TRUE);
  for (int i = 0; i < 3; ++i) {
    // The item's index is passed where a string pointer goes; DrawItem paints from itemID and the
    // stored texts, not from this value.
    const int index = AddString(reinterpret_cast<LPCSTR>(static_cast<intptr_t>(i)));
    SetItemData(index, static_cast<DWORD_PTR>(i));
  }
  SetItemHeight(-1, static_cast<UINT>(IsNewShell() ? 15 : rowHeight));
  SetTexts("", "");
  SetCurSel(0);
  if (buttonId != 0) {
    RECT closed;
    ::GetWindowRect(m_hWnd, &closed);
    const int height = closed.bottom - closed.top;
    const RECT square{field.right + 4, field.top, field.right + 4 + height, field.top + height};
    m_button = new ControlBitmapButton;
    // If the button fails it is deleted and m_button stays null, but Create still returns true.
    if (!m_button->Create(square, parent, buttonId, kSideButtonBitmap, false)) {
      delete m_button;
      m_button = nullptr;
    }
  }
  return true;
}

void ControlHypothesis::SetTexts(const char* left, const char* right) {
  m_left = left;
  m_right = right;
  if (m_hWnd != nullptr) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void ControlHypothesis::MeasureItem(LPMEASUREITEMSTRUCT measureItem) { measureItem->itemHeight = 16; }

void ControlHypothesis::DrawItem(LPDRAWITEMSTRUCT drawItem) {
  CDC* dc = CDC::FromHandle(drawItem->hDC);
  CXDC x(dc);
  CRect rect(drawItem->rcItem);
  const bool selected = (drawItem->itemState & ODS_SELECTED) != 0;
  CBrush background(::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  dc->FillRect(&rect, &background);
  if ((drawItem->itemState & ODS_FOCUS) != 0) dc->DrawFocusRect(&rect);
  rect.DeflateRect(2, 0);
  const int item = static_cast<int>(drawItem->itemID);
  // Until both side texts are non-empty, an item paints only its background and focus frame.
  if (item < 0 || item > 2 || m_left.IsEmpty() || m_right.IsEmpty()) return;
  const COLORREF colour = ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  x.DrawText(rect, m_left, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, colour, CXDC::kTransparent);
  rect.left += x.GetTextWidth(m_left) + 8;

  LOGFONTA symbol{};
  symbol.lfHeight = item == 0 ? 14 : 13;
  symbol.lfWeight = FW_NORMAL;
  std::strncpy(symbol.lfFaceName, "Symbol", LF_FACESIZE - 1);
  CFont font;
  font.CreateFontIndirect(&symbol);
  CFont* old = dc->SelectObject(&font);
  // Item 0 uses a 14-pixel font with the top lifted 6 pixels, the others 13 pixels lifted 4;
  // lifting the top moves the vertical centre up by half as much, and the top is restored so the
  // right text stays centred.
  const int raise = item == 0 ? 6 : 4;
  rect.top -= raise;
  x.DrawText(rect, CStr(kSymbols[item]), DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, colour, CXDC::kTransparent);
  rect.top += raise;
  dc->SelectObject(old);

  rect.left += 18;
  x.DrawText(rect, m_right, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, colour, CXDC::kTransparent);
}
