/*
 * Builds and runs the dialog that asks for a test's parameters, with one row of controls per entry
 * (number field, option list, hypothesis, variable picker or check box) set in a label column and
 * a field column, and an optional separator before a second group. The constructor works on a copy
 * of the parameters, fills missing values with defaults, and builds one variable list whose items
 * form a tree from names split at " - ". Every variable picker is a view of that list. Each
 * control command runs Refresh: ReadValues copies the controls into the entries, the parameters'
 * Exchange adjusts them, LayOut rebuilds the rows when the exchange changed the layout, and
 * ShowValues writes changed entries back. m_updating is raised while the code itself fills
 * controls, so their notifications do not start another Refresh.
 */
#include "ui/dialog_runtest.h"

#include <algorithm>
#include <cstring>

#include "data/categories.h"
#include "foundation/stdexception.h"
#include "numerics/missing.h"
#include "stats/stat_test.h"
#include "ui/ui_dropdown.h"
#include "ui/ui_field.h"
#include "ui/ui_hypothesis.h"
#include "ui/ui_list.h"
#include "ui/ui_window.h"
#include "xll/settings.h"
#include "xll/xlstatus.h"

// Windows' GetObject macro would rename CValue's member here.
#undef GetObject

namespace {

// Layout metrics while a dialog runs, chosen by the shell in OnInitDialog.
int32_t theRowHeight = 21;
// Each option adds this much to an option list's window height in BuildControl, and theRowSpacing
// is the gap LayOut leaves below each entry.
int32_t theOptionHeight = 16;
int32_t theRowSpacing = 8;

// The hypothesis's side button: an id of its own, so that the hypothesis's field (the
// descriptor's id, 5024) and the button are each reached by their id.
constexpr UINT kSwapButtonId = 5924;
// Styles passed as they are to the variable controls' Create. The node style is used for TreeNode
// descriptors, and the extra bit is ORed on for ExtraStyle.
constexpr uint32_t kListStyle = 0x69;
constexpr uint32_t kDropdownStyle = 0xA1;
constexpr uint32_t kDropdownNodeStyle = 0x161;
constexpr uint32_t kDropdownExtraStyle = 0x200;
// Starting height of a Several list. After that, EntryHeight and BuildControl read the list's real
// window height, so a later resize is kept.
constexpr int32_t kListHeight = 112;
constexpr int32_t kDropRows = 8;
// Appended to the help file path so that WinHelp opens the topic in the window that
// kCloseHelpCard's macro closes.
constexpr const char* kHelpCardWindow = ">testinfo";
constexpr const char* kCloseHelpCard = "CloseWindow(\"testinfo\")";

// An option list whose items an exchange may replace.
class OptionCombo : public CComboBox, public ParameterControl {
 public:
  // The exchange may call either method on any ParameterControl, so each class turns the one it
  // does not use into a no-op.
  void SetHypothesisTexts(const CStr&, const CStr&) override {}
  // Replaces the items and resizes the window, whose height includes the dropped list. With 3
  // items, rowHeight 16 and theRowHeight 21 the height is 21 + 16*3 = 69. With no items it is 21 +
  // 16, because of the max with 1.
  void SetDropDownItems(const CStrArray& items, int32_t visibleRows, int32_t rowHeight, int32_t selected) override {
    ResetContent();
    for (int32_t i = 0; i < items.GetSize(); ++i) AddString(items[i].c_str());
    RECT rect;
    ::GetWindowRect(m_hWnd, &rect);
    const int32_t rows = std::min(visibleRows, static_cast<int32_t>(items.GetSize()));
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, rect.right - rect.left, theRowHeight + rowHeight * std::max(rows, 1),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetCurSel(selected);
  }
};

// The hypothesis control taking its texts from the exchange.
class HypothesisField : public ControlHypothesis, public ParameterControl {
 public:
  // Passes the exchange's two texts to the hypothesis control, and the option-list method is
  // ignored.
  void SetHypothesisTexts(const CStr& left, const CStr& right) override { SetTexts(left.c_str(), right.c_str()); }
  void SetDropDownItems(const CStrArray&, int32_t, int32_t, int32_t) override {}
};

// Width in pixels of the text in the dialog's display font, measured on the screen's DC. The
// previous font is put back before the DC is released, so the shared screen DC is left as it was.
int32_t TextWidth(CWnd* window, const char* text) {
  HDC screen = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(screen, GetDisplayFont(window));
  SIZE size{0, 0};
  ::GetTextExtentPoint32A(screen, text, static_cast<int>(std::strlen(text)), &size);
  ::SelectObject(screen, old);
  ::ReleaseDC(nullptr, screen);
  return size.cx;
}

// The colon is part of both the measured width in OnInitDialog and the label drawn, so the column
// fits the text shown.
CStr LabelText(const Parameter* descriptor) { return descriptor->GetText() + ":"; }

// Takes edges rather than a size. Does nothing for a null pointer or a window not yet created, so
// callers may pass optional labels.
void Place(CWnd* window, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (window != nullptr && window->m_hWnd != nullptr)
    ::SetWindowPos(window->m_hWnd, nullptr, left, top, right - left, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The static gets id -1, so it is never reached by id. The heap CWnd is returned for the caller to
// keep in the entry's label fields.
CWnd* MakeStatic(CWnd* parent, const char* text, DWORD align, int32_t left, int32_t top, int32_t right,
                 int32_t bottom) {
  auto* label = new CWnd;
  const RECT rect{left, top, right, bottom};
  label->Create("Static", text, WS_CHILD | WS_VISIBLE | align, rect, parent, static_cast<UINT>(-1));
  return label;
}

// Number fields by the number's sub-kind: digits, decimals, negative.
struct NumberFormat {
  int32_t digits;
  int32_t decimals;
  bool negative;
};
// The low two bits of the flags pick the sub-kind. Any other value gives ten digits and four
// decimals, with negatives allowed.
NumberFormat FormatOf(const Parameter* descriptor) {
  switch (descriptor->GetFlags() & 3) {
    case Parameter::NumberNonNegative:
      return {10, 4, false};
    case Parameter::NumberPercentage:
      return {2, 1, false};
    case Parameter::NumberProportion:
      return {0, 6, false};
    default:
      return {10, 4, true};
  }
}

// A descriptor with no fixed options gets its items at run time through SetDropDownItems. The
// combo's position is then the value itself, with no disabled options to skip.
bool RunTimeOptions(const Parameter* descriptor) { return descriptor->GetOptionCount() == 0; }

// Counts the disabled options before index, looking at no more than kMaxEnabledOptions. With
// option 1 disabled, value 3 has one before it and shows at combo position 2, because disabled
// options were never added to the combo.
int32_t DisabledBefore(const Parameter* descriptor, int32_t index) {
  int32_t count = 0;
  for (int32_t i = 0; i < index && i < Parameter::kMaxEnabledOptions; ++i)
    count += descriptor->IsOptionEnabled(i) ? 0 : 1;
  return count;
}

}  // namespace

// ---- the variable list ----------------------------------------------------------------------

DialogRunTest::VariableList::VariableList()
    : ControlListData(&m_records.Untyped(), sizeof(Record), kTypesBitmap, 4) {}

// Records hold an index into m_payloads, which is only appended to. An index stays valid when
// records are inserted before it.
const CStr& DialogRunTest::VariableList::GetText(int32_t item) const {
  return m_payloads[static_cast<size_t>(m_records[item].payload)].text;
}

// Null for an index out of range and for tree nodes, whose payload FindOrInsert creates without a
// variable.
Variable* DialogRunTest::VariableList::GetVariable(int32_t item) const {
  if (item < 0 || item >= GetCount()) return nullptr;
  return m_payloads[static_cast<size_t>(m_records[item].payload)].variable;
}

// Matches by pointer or by IsSame and returns the first hit. A null variable or no match gives -1.
int32_t DialogRunTest::VariableList::FindVariable(const Variable* variable) const {
  if (variable == nullptr) return -1;
  for (int32_t i = 0; i < GetCount(); ++i) {
    const Variable* own = GetVariable(i);
    if (own != nullptr && (own == variable || own->IsSame(*variable))) return i;
  }
  return -1;
}

// Scans the items from start that lie at level. A shallower item ends the parent's subtree, so the
// scan stops there, and deeper items are skipped. An equal label returns the existing item.
// Otherwise a new node is inserted at the end of the subtree, or, when sorted, before the first
// greater label. The new node has no variable and the mask 0xFF, which AssignFrom treats as "not a
// variable".
int32_t DialogRunTest::VariableList::FindOrInsert(const CStr& name, bool sorted, int32_t start, int32_t level) {
  int32_t at = -1;
  int32_t i = start;
  for (; i < GetCount(); ++i) {
    const int32_t itemLevel = ItemAt(i).Level();
    if (itemLevel < level) break;
    if (itemLevel != level) continue;
    const CStr& text = GetText(i);
    if (CompareLabels(text, name) == 0) return i;
    if (sorted && at < 0 && CompareLabels(text, name) > 0) at = i;
  }
  if (at < 0) at = i;
  m_payloads.push_back(Payload{name, nullptr});
  m_records.InsertAt(at, Record{0, static_cast<int32_t>(m_payloads.size() - 1)});
  Item& item = ItemAt(at);
  item.Reset();
  item.SetLevel(level);
  item.SetTypeMask(0xFF);
  return at;
}

// Each name becomes a path. "A - B - x" finds or makes node "A" at level 0 and "B" at level 1
// under it, then "x" at level 2, which gets the variable. Two variables with the same full name
// land on one item, and the later one is kept.
void DialogRunTest::VariableList::Build(const Variables& variables) {
  for (int32_t v = 0; v < variables.GetSize(); ++v) {
    Variable* variable = variables[v];
    const VariableSource* source = variable->GetSource();
    // A repeated-measures group is offered once, by its first member.
    const bool grouped = source != nullptr && source->GetGroup() != nullptr;
    if (grouped && source->GetFirstRepeat() != nullptr && source->GetFirstRepeat() != source) continue;
    // The group's own factor (its header labels) holds no rows of the body: offered
    // beside the group, ticking the group's node would take it along and no test runs.
    if (grouped && source->GetFactorIndex() >= 0) continue;

    const CStr name = variable->GetName();
    int32_t item = -1;
    int32_t level = 0;
    int32_t start = 0;
    int32_t from = 0;
    for (;;) {
      // The search for each part starts after the previous part's item. from skips the three
      // characters of the separator.
      const int32_t dash = name.Find(" - ", from);
      CStr part = dash < 0 ? name.Mid(from) : name.Mid(from, dash - from);
      part.Trim();
      if (!part.IsEmpty()) {
        item = FindOrInsert(part, false, start, level);
        start = item + 1;
        ++level;
      }
      if (dash < 0) break;
      from = dash + 3;
    }
    // A name made only of separators and blanks has no non-empty part, so it is put whole at the
    // top level.
    if (item < 0) item = FindOrInsert(name, false, 0, 0);
    const int32_t index = CValueType(variable->GetType()).ListIndex();
    // One bit for the type's list index, 0x40 for a repeated-measures group and 0x80 for a
    // categorical type. Controls and AssignFrom match these bits against a descriptor's type mask.
    uint32_t mask = 1u << index;
    if (grouped) mask |= 0x40;
    if (CValueType::IsCategorical(variable->GetType())) mask |= 0x80;
    m_payloads[static_cast<size_t>(m_records[item].payload)].variable = variable;
    ItemAt(item).SetTypeMask(mask);
    ItemAt(item).SetImage(index);
  }
}

// The column is ignored, and an index out of range gives empty text. It returns true in every
// case.
bool DialogRunTest::VariableList::GetItemText(int32_t item, int32_t, CStr& out) {
  out = item >= 0 && item < GetCount() ? GetText(item) : CStr();
  return true;
}

// ---- the dialog -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(DialogRunTest, Dialog)
ON_COMMAND(DialogRunTest::kHelpCardsId, ToggleHelpCards)
ON_MESSAGE(WM_PAINT, OnPaintMessage)
ON_MESSAGE(WM_DESTROY, OnDestroyMessage)
END_MESSAGE_MAP()

DialogRunTest::DialogRunTest(Parameters* parameters, CRefCounted* defaultObject, CWnd* parent)
    : Dialog(kTemplateId, parent), m_parameters(new Parameters(*parameters)) {
  // Values are taken over only when both sets have the same number of entries. Otherwise the copy
  // keeps the values it was copied with.
  const int32_t count = m_parameters->GetEntryCount();
  if (count > 0 && count == parameters->GetEntryCount()) {
    for (int32_t i = 0; i < count; ++i) {
      Parameters::Entry* mine = m_parameters->GetEntry(i);
      const Parameters::Entry* theirs = parameters->GetEntry(i);
      // A set loaded from a report is taken as it is, missing values included. Otherwise a missing
      // value is replaced: variable and check entries get the default object (or an empty value),
      // and the other kinds get the descriptor's default.
      if (!theirs->value.IsMissing() || parameters->loadedFromReport) {
        mine->value = theirs->value;
        continue;
      }
      const int32_t kind = mine->descriptor->GetKind();
      if (kind == Parameter::KindVariables || kind == Parameter::KindCheck) {
        mine->value = defaultObject != nullptr ? CValue(defaultObject) : CValue();
      } else {
        mine->value = mine->descriptor->GetDefault();
      }
    }
  }
  m_variables.Build(m_parameters->GetVariables());
}

DialogRunTest::~DialogRunTest() {
  // The entries' controls are views of the variable list, which goes first.
  for (int32_t i = 0; i < m_parameters->GetEntryCount(); ++i) m_parameters->GetEntry(i)->DestroyControls();
  // OnDestroyMessage deletes the button and nulls the pointer, so this delete acts only when that
  // message never came.
  delete m_helpCards;
}

// Backtracking search. It takes the first required variables entry from first and tries each
// unchecked variable item that shares a type bit with it, ticking it for the time of the recursion
// into the later entries. Ticks are cleared on the way back, so the list is left as it was.
// Example: two required entries that each want the same single type, with only one such variable,
// give false.
bool DialogRunTest::AssignFrom(int32_t first) {
  for (int32_t e = first; e < m_parameters->GetEntryCount(); ++e) {
    const Parameters::Entry* entry = m_parameters->GetEntry(e);
    if (entry->descriptor->GetKind() != Parameter::KindVariables || entry->optional) continue;
    const uint32_t wanted = static_cast<uint32_t>(entry->descriptor->GetTypeMask());
    for (int32_t i = 0; i < m_variables.GetCount(); ++i) {
      ControlListData::Item& item = m_variables.ItemAt(i);
      if (item.TypeMask() == 0xFF || item.IsChecked() || (item.TypeMask() & wanted) == 0) continue;
      item.flags |= ControlListData::Item::kChecked;
      const bool found = AssignFrom(e + 1);
      item.flags &= ~ControlListData::Item::kChecked;
      if (found) return true;
    }
    return false;
  }
  // Reached when no required variables entry remains from first on, so every earlier one has a
  // distinct variable.
  return true;
}

bool DialogRunTest::AssignVariables(int32_t first) { return AssignFrom(first); }

// When the required entries cannot each get a different variable, the test's info is asked to
// raise its requirement, and false is returned.
bool DialogRunTest::CheckVariables() {
  if (!AssignVariables(0)) {
    Test* test = m_parameters->GetTest();
    Test::Info* info = test != nullptr ? test->GetInfo() : nullptr;
    if (info != nullptr) info->RaiseRequirement();
    return false;
  }
  return true;
}

// A Several list is as tall as its window. Every other entry takes one row height.
int32_t DialogRunTest::EntryHeight(const Parameters::Entry* entry) const {
  const Parameter* descriptor = entry->descriptor;
  if (descriptor->GetKind() == Parameter::KindVariables && (descriptor->GetFlags() & Parameter::Several) != 0 &&
      entry->field != nullptr && entry->field->m_hWnd != nullptr) {
    RECT rect;
    ::GetWindowRect(entry->field->m_hWnd, &rect);
    return rect.bottom - rect.top;
  }
  return theRowHeight;
}

BOOL DialogRunTest::OnInitDialog() {
  // 1-2. Metrics and caption.
  if (IsNewShell()) {
    // The row height and spacing depend on the shell. The option height is the same for both.
    theRowHeight = 21, theOptionHeight = 16, theRowSpacing = 8;
  } else {
    theRowHeight = 19, theOptionHeight = 16, theRowSpacing = 10;
  }
  if (Test* test = m_parameters->GetTest()) ::SetWindowTextA(m_hWnd, test->GetName().c_str());

  // 3-4. Column widths over the entries that share the columns.
  m_labelWidth = 0;
  m_fieldWidth = 0;
  for (int32_t i = 0; i < m_parameters->GetEntryCount(); ++i) {
    const Parameter* descriptor = m_parameters->GetEntry(i)->descriptor;
    int32_t field = 0;
    switch (descriptor->GetKind()) {
      case Parameter::KindNumber:
        field = 68;
        break;
      case Parameter::KindOptions:
        for (int32_t o = 0; o < descriptor->GetOptionCount() && o < Parameter::kMaxEnabledOptions; ++o) {
          if (!descriptor->IsOptionEnabled(o)) continue;
          const CStr text = CStr::Load(static_cast<uint32_t>(descriptor->GetFirstOption() + o));
          field = std::max(field, TextWidth(this, text.c_str()) + 22);
        }
        break;
      case Parameter::KindCheck:
        field = 13;
        break;
      default:
        continue;
    }
    m_fieldWidth = std::max(m_fieldWidth, field);
    m_labelWidth = std::max(m_labelWidth, TextWidth(this, LabelText(descriptor).c_str()) + 4);
  }
  // The content is at least 210 wide. Example: a field width of 68 and a label width of 80 give 68
  // + 80 + 12 = 160, so 210 is used.
  m_contentWidth = std::max(m_fieldWidth + m_labelWidth + 12, 210);

  // 5-6. Room for the entries, the dialog's size and its buttons.
  const int32_t height = LayOut(true);
  // The client area gets 112 pixels beside the content for the buttons and is at least 100 high.
  // AdjustWindowRectEx turns it into a window size for the dialog's styles.
  RECT frame{0, 0, m_contentWidth + 112, std::max(height + 1, 100)};
  ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)));
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // OK and Cancel keep their vertical place from the template and move into the column to the
  // right of the content.
  for (int id : {IDOK, IDCANCEL}) {
    HWND button = ::GetDlgItem(m_hWnd, id);
    RECT rect;
    ::GetWindowRect(button, &rect);
    POINT corner{rect.left, rect.top};
    ::ScreenToClient(m_hWnd, &corner);
    ::SetWindowPos(button, nullptr, m_contentWidth + 37, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // 7. The help-card toggle.
  m_helpCards = new ControlBitmapButton;
  // A 21 by 21 toggle in the right column, 8 pixels above the bottom of the laid-out height.
  const RECT toggle{m_contentWidth + 78, height - 29, m_contentWidth + 99, height - 8};
  m_helpCards->Create(toggle, this, kHelpCardsId, kHelpCardsBitmap, true);

  // 8. The entries' controls and values, quietly.
  m_updating = true;
  try {
    LayOut(false);
    ShowValues(true);
    Refresh(false);
  } catch (CException* e) {
    m_updating = false;
    ReportException(e);
    e->Delete();
  }
  m_updating = false;
  Dialog::OnInitDialog();

  // 9. The toggle as the user left it; the focus on the first entry.
  if (theSettings.ReadDword("", kHelpCardsValue, 0) != 0) m_helpCards->SetCheck(true);
  // Focus goes to the first visible entry field. FALSE tells Windows that the focus has already
  // been set.
  for (int32_t i = 0; i < m_parameters->GetEntryCount(); ++i) {
    CWnd* field = m_parameters->GetEntry(i)->field;
    if (field != nullptr && field->m_hWnd != nullptr && ::IsWindowVisible(field->m_hWnd)) {
      GotoDlgCtrl(field);
      return FALSE;
    }
  }
  // With no visible entry field, focus goes to the tab stop after Cancel.
  HWND next = ::GetNextDlgTabItem(m_hWnd, ::GetDlgItem(m_hWnd, IDCANCEL), FALSE);
  if (next != nullptr) ::SetFocus(next);
  return FALSE;
}

int32_t DialogRunTest::LayOut(bool initial) {
  const bool wasUpdating = m_updating;
  m_updating = true;
  m_parameters->layoutChanged = false;
  int32_t y = 8;
  const int32_t count = m_parameters->GetEntryCount();
  // A firstGroupSize of 0, or one at least the count, puts every entry in the first group.
  const int32_t firstGroup = std::min(m_parameters->firstGroupSize > 0 ? m_parameters->firstGroupSize : count, count);
  m_separator = 0;
  for (int32_t i = 0; i < count; ++i) {
    // Before the first entry of the second group, a 44-pixel gap opens, and the separator line is
    // painted 34 pixels down in it. With no second group the same 44 is added at the end, so the
    // height comes out the same.
    if (i == firstGroup) {
      m_separator = y + 34;
      y += 44;
    }
    Parameters::Entry* entry = m_parameters->GetEntry(i);
    // The first pass drops entries without StateReserve, and later passes drop disabled entries.
    // Either way their controls are destroyed.
    const bool dropped = initial ? (entry->state & Parameters::StateReserve) == 0
                                 : (entry->state & Parameters::StateDisabled) != 0;
    if (dropped) {
      if (entry->field != nullptr || entry->label != nullptr || entry->extraLabel != nullptr)
        entry->DestroyControls();
      continue;
    }
    BuildControl(y, entry, 9, m_contentWidth);
    // A hidden entry keeps its row, since y still advances for it, but its controls are not shown.
    entry->ShowControls((entry->state & Parameters::StateHidden) == 0);
    y += EntryHeight(entry) + theRowSpacing;
  }
  if (firstGroup >= count) y += 44;
  m_updating = wasUpdating;
  // layoutChanged was cleared at the start, so Refresh's check reflects only exchanges made after
  // this layout.
  m_parameters->Exchange(Parameters::ModeApply);
  Invalidate();
  return y;
}

// Creates the controls when the entry has no field yet, and otherwise only moves them. The field
// column starts at right minus the field width. Hypotheses and variable pickers get a full-width
// label above and move y down by 16. Other kinds get a right-aligned label ending 3 pixels before
// the field column.
void DialogRunTest::BuildControl(int32_t& y, Parameters::Entry* entry, int32_t x, int32_t right) {
  const Parameter* descriptor = entry->descriptor;
  const int32_t kind = descriptor->GetKind();
  const UINT id = static_cast<UINT>(descriptor->GetId());
  // Example: with right 210 and a field width of 68, fields start at 142, and a number field runs
  // from 142 to 197.
  const int32_t f = right - m_fieldWidth;
  const int32_t r = theRowHeight;
  const CStr label = LabelText(descriptor);
  const bool created = entry->field == nullptr;
  const HFONT font = GetDisplayFont(this);

  if (kind != Parameter::KindCheck) {
    if (kind == Parameter::KindHypothesis || kind == Parameter::KindVariables) {
      if (entry->label == nullptr) entry->label = MakeStatic(this, label.c_str(), SS_LEFT, x, y, right, y + 13);
      Place(entry->label, x, y, right, y + 13);
      y += 13 + 3;
    } else {
      const int32_t top = y + (kind == Parameter::KindOptions ? 4 : 3);
      if (entry->label == nullptr) entry->label = MakeStatic(this, label.c_str(), SS_RIGHT, x, top, f - 3, y + r - 3);
      Place(entry->label, x, top, f - 3, y + r - 3);
    }
  }

  switch (kind) {
    case Parameter::KindNumber: {
      if (created) {
        const NumberFormat format = FormatOf(descriptor);
        auto* field = new ControlFieldNumeric;
        entry->field = field;
        field->Create(RECT{f, y, f + 55, y + r}, this, id, format.digits, format.decimals, format.negative);
      }
      Place(entry->field, f, y, f + 55, y + r);
      if ((descriptor->GetFlags() & 3) == Parameter::NumberPercentage) {
        if (entry->extraLabel == nullptr)
          entry->extraLabel = MakeStatic(this, "%", SS_LEFT, f + 57, y + 3, right, y + r - 3);
        Place(entry->extraLabel, f + 57, y + 3, right, y + r - 3);
      }
      break;
    }
    case Parameter::KindOptions: {
      // The combo's window height includes its dropped list, one option height per option. 3
      // options with a row of 21 give 21 + 48 = 69.
      const int32_t dropped = r + theOptionHeight * std::max(descriptor->GetOptionCount(), 1);
      if (created) {
        auto* combo = new OptionCombo;
        entry->field = combo;
        combo->Create(CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL | WS_CHILD | WS_VISIBLE,
                      RECT{f, y, right, y + dropped}, this, id);
        combo->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        for (int32_t o = 0; o < descriptor->GetOptionCount() && o < Parameter::kMaxEnabledOptions; ++o) {
          if (descriptor->IsOptionEnabled(o))
            combo->AddString(CStr::Load(static_cast<uint32_t>(descriptor->GetFirstOption() + o)).c_str());
        }
        combo->SendMessage(CB_SETEXTENDEDUI, TRUE, 0);
      } else {
        RECT rect;
        ::GetWindowRect(entry->field->m_hWnd, &rect);
        // On re-layout the current height is kept, since SetDropDownItems may have resized the
        // list.
        Place(entry->field, f, y, right, y + (rect.bottom - rect.top));
      }
      break;
    }
    case Parameter::KindHypothesis: {
      if (created) {
        auto* field = new HypothesisField;
        entry->field = field;
        // Id 0 asks for no side button.
        const UINT button = (descriptor->GetFlags() & Parameter::NoSideButton) != 0 ? 0 : kSwapButtonId;
        field->Create(RECT{x, y, right, y + r}, this, button, id, r);
      } else {
        RECT rect;
        ::GetWindowRect(entry->field->m_hWnd, &rect);
        // The hypothesis keeps its width, and its side button keeps its x and moves to the new
        // row.
        Place(entry->field, x, y, x + (rect.right - rect.left), y + (rect.bottom - rect.top));
        if (ControlBitmapButton* side = static_cast<HypothesisField*>(entry->field)->SideButton()) {
          RECT sideRect;
          ::GetWindowRect(side->m_hWnd, &sideRect);
          POINT corner{sideRect.left, sideRect.top};
          ::ScreenToClient(m_hWnd, &corner);
          Place(side, corner.x, y, corner.x + (sideRect.right - sideRect.left), y + (sideRect.bottom - sideRect.top));
        }
      }
      break;
    }
    case Parameter::KindVariables: {
      const uint32_t mask = static_cast<uint32_t>(descriptor->GetTypeMask());
      if ((descriptor->GetFlags() & Parameter::Several) != 0) {
        if (created) {
          auto* list = new ControlList;
          entry->field = list;
          list->Create(RECT{x, y, right, y + kListHeight}, this, id, &m_variables, kListStyle, mask, true);
        } else {
          RECT rect;
          ::GetWindowRect(entry->field->m_hWnd, &rect);
          Place(entry->field, x, y, right, y + (rect.bottom - rect.top));
        }
      } else {
        if (created) {
          auto* dropdown = new ControlDropdownList;
          entry->field = dropdown;
          uint32_t style = (descriptor->GetFlags() & Parameter::TreeNode) != 0 ? kDropdownNodeStyle : kDropdownStyle;
          if ((descriptor->GetFlags() & Parameter::ExtraStyle) != 0) style |= kDropdownExtraStyle;
          dropdown->Create(RECT{x, y, right, y + r}, this, id, &m_variables, style, mask, true);
          dropdown->SetDropHeight(kDropRows);
        }
        Place(entry->field, x, y, right, y + r);
      }
      break;
    }
    case Parameter::KindCheck: {
      // The box's text is drawn on its left, so the button starts one text width plus 5 before the
      // field column. The 13-pixel box then lines up with the other fields. Its check is set only
      // at creation; later changes come through ShowValues.
      const int32_t left = f - TextWidth(this, label.c_str()) - 5;
      if (created) {
        auto* box = new CWnd;
        entry->field = box;
        box->Create("Button", label.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT,
                    RECT{left, y, f + 13, y + 21}, this, id);
        const bool checked = entry->value.GetType() == TypeBool && entry->value.GetBool();
        box->SendMessage(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
      }
      Place(entry->field, left, y, f + 13, y + 21);
      break;
    }
    default:
      break;
  }
  // Only newly made controls get the font. Moved ones already have it.
  if (created) {
    for (CWnd* control : {entry->field, entry->label, entry->extraLabel}) {
      if (control != nullptr && control->m_hWnd != nullptr)
        control->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    }
  }
}

void DialogRunTest::ReadValues() {
  for (int32_t i = 0; i < m_parameters->GetEntryCount(); ++i) {
    Parameters::Entry* entry = m_parameters->GetEntry(i);
    // Disabled entries and entries without a created field keep the values they have.
    if ((entry->state & Parameters::StateDisabled) != 0 || entry->field == nullptr || entry->field->m_hWnd == nullptr)
      continue;
    const Parameter* descriptor = entry->descriptor;
    switch (descriptor->GetKind()) {
      case Parameter::KindNumber:
        entry->value.SetDouble(static_cast<ControlFieldNumeric*>(entry->field)->GetValue());
        break;
      case Parameter::KindOptions: {
        const int32_t position = static_cast<int32_t>(entry->field->SendMessage(CB_GETCURSEL, 0, 0));
        // With no selection the value is left as it was. Otherwise the position is turned back
        // into an option number by adding the disabled options before it.
        if (position < 0) break;
        entry->value.SetLong(RunTimeOptions(descriptor) ? position
                                                        : position + descriptor->DisabledOptionsBefore(position));
        break;
      }
      case Parameter::KindHypothesis:
        entry->value.SetLong(static_cast<HypothesisField*>(entry->field)->GetChoice());
        break;
      case Parameter::KindVariables: {
        // The value is replaced by a new list every time, which is empty when nothing is ticked or
        // selected. AddUnique keeps each variable once.
        CRefPtr<Variables> list = new Variables();
        if ((descriptor->GetFlags() & Parameter::Several) != 0) {
          const auto& checked = static_cast<ControlList*>(entry->field)->CheckedItems();
          for (int32_t c = 0; c < checked.GetSize(); ++c) {
            if (Variable* variable = m_variables.GetVariable(checked[c])) list->AddUnique(variable);
          }
        } else {
          const int32_t item = static_cast<ControlDropdownList*>(entry->field)->GetSelectedItem();
          if (Variable* variable = m_variables.GetVariable(item)) {
            list->AddUnique(variable);
          } else if (item >= 0) {
            // A tree node stands for every variable beneath it.
            const int32_t level = m_variables.ItemAt(item).Level();
            for (int32_t k = item + 1; k < m_variables.GetCount() && m_variables.ItemAt(k).Level() > level; ++k) {
              if (Variable* below = m_variables.GetVariable(k)) list->AddUnique(below);
            }
          }
        }
        entry->value = CValue(static_cast<CRefCounted*>(list));
        break;
      }
      case Parameter::KindCheck:
        entry->value.SetBool(entry->field->SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED);
        break;
      default:
        break;
    }
  }
}

// Only entries marked changed are written, and the mark is cleared. Returns true when some stored
// variable could not be shown, because it is not in the list, does not fit the type mask, or is
// already checked in the first pass.
bool DialogRunTest::ShowValues(bool initial) {
  const bool wasUpdating = m_updating;
  m_updating = true;
  bool differs = false;
  for (int32_t i = 0; i < m_parameters->GetEntryCount(); ++i) {
    Parameters::Entry* entry = m_parameters->GetEntry(i);
    if ((entry->state & Parameters::StateDisabled) != 0 || !entry->changed || entry->field == nullptr ||
        entry->field->m_hWnd == nullptr)
      continue;
    entry->changed = false;
    const Parameter* descriptor = entry->descriptor;
    const CValue& value = entry->value;
    switch (descriptor->GetKind()) {
      case Parameter::KindNumber: {
        // A value that is neither a double nor a float shows as the missing value.
        double number = theMissingValue;
        if (value.GetType() == TypeContinuous) number = value.GetDouble();
        if (value.GetType() == TypeFloat) number = value.GetFloat();
        static_cast<ControlFieldNumeric*>(entry->field)->SetValue(number);
        break;
      }
      case Parameter::KindOptions: {
        // A value that is not a long selects the first combo item.
        int32_t position = 0;
        if (value.GetType() == TypeLong) {
          position = RunTimeOptions(descriptor) ? value.GetLong()
                                                : value.GetLong() - DisabledBefore(descriptor, value.GetLong());
        }
        entry->field->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(position), 0);
        break;
      }
      case Parameter::KindHypothesis:
        static_cast<HypothesisField*>(entry->field)->SetChoice(value.GetType() == TypeLong ? value.GetLong() : 0);
        break;
      case Parameter::KindCheck:
        entry->field->SendMessage(BM_SETCHECK,
                                  value.GetType() == TypeBool && value.GetBool() ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
      case Parameter::KindVariables: {
        const Variables* stored = VariablesOf(value);
        const int32_t storedCount = stored != nullptr ? stored->GetSize() : 0;
        const uint32_t mask = static_cast<uint32_t>(descriptor->GetTypeMask());
        if ((descriptor->GetFlags() & Parameter::Several) != 0) {
          auto* list = static_cast<ControlList*>(entry->field);
          list->UncheckAll();
          for (int32_t v = 0; v < storedCount; ++v) {
            const int32_t item = m_variables.FindVariable(stored->GetAt(v));
            if (item >= 0) list->CheckItem(item, true);
          }
          if (list->CheckedItems().GetSize() != storedCount) differs = true;
          break;
        }
        auto* dropdown = static_cast<ControlDropdownList*>(entry->field);
        if (storedCount == 1) {
          const int32_t item = m_variables.FindVariable(stored->GetAt(0));
          const bool fits = item >= 0 && (m_variables.ItemAt(item).TypeMask() & mask) != 0;
          // In the first pass, a variable already checked in the shared list data is not reused
          // for a single-variable entry.
          const bool taken = initial && item >= 0 && m_variables.ItemAt(item).IsChecked();
          if (fits && !taken) {
            dropdown->SetSelection(item);
          } else {
            differs = true;
          }
        } else if (storedCount > 1 && (descriptor->GetFlags() & Parameter::TreeNode) != 0) {
          // The nearest node above every stored variable.
          int32_t node = m_variables.GetParent(m_variables.FindVariable(stored->GetAt(0)));
          for (; node >= 0; node = m_variables.GetParent(node)) {
            const int32_t level = m_variables.ItemAt(node).Level();
            bool all = true;
            for (int32_t v = 1; v < storedCount && all; ++v) {
              int32_t item = m_variables.FindVariable(stored->GetAt(v));
              while (item >= 0 && item != node && m_variables.ItemAt(item).Level() > level)
                item = m_variables.GetParent(item);
              all = item == node;
            }
            if (all) break;
          }
          if (node >= 0) {
            dropdown->SetSelection(node);
          } else {
            differs = true;
          }
        } else if (storedCount > 1) {
          differs = true;
        }
        break;
      }
      default:
        break;
    }
  }
  m_variables.AutoSelectViews();
  m_updating = wasUpdating;
  return differs;
}

void DialogRunTest::Refresh(bool swap) {
  const bool wasUpdating = m_updating;
  m_updating = true;
  ReadValues();
  // The side button of a hypothesis asks for swap mode, and any other command applies the values.
  m_parameters->Exchange(swap ? Parameters::ModeSwap : Parameters::ModeApply);
  // The exchange may disable or reserve entries. The rows are then rebuilt before the changed
  // values are shown.
  if (m_parameters->layoutChanged) LayOut(false);
  ShowValues(false);
  m_updating = wasUpdating;
}

BOOL DialogRunTest::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT code = HIWORD(wParam);
  const UINT id = LOWORD(wParam);
  // Runs only for clicks (code 0), check changes and edit changes, and never for Cancel, so
  // cancelling triggers no exchange. The base handler still gets every command.
  if (!m_updating && (code == 0 || code == kNotifyCheckChanged || code == EN_CHANGE) && id != IDCANCEL) {
    try {
      Refresh(code == 0 && id == kSwapButtonId);
    } catch (CException* e) {
      m_updating = false;
      ReportException(e);
      e->Delete();
    }
  }
  return Dialog::OnCommand(wParam, lParam);
}

void DialogRunTest::OnOK() {
  try {
    ReadValues();
    // Validate throws on the first bad entry. The catch moves focus to the index it reached and
    // leaves the dialog open.
    m_parameters->Validate();
  } catch (CException* e) {
    const int32_t index = m_parameters->GetCurrentIndex();
    ReportException(e);
    e->Delete();
    if (index >= 0 && index < m_parameters->GetEntryCount()) {
      CWnd* field = m_parameters->GetEntry(index)->field;
      if (field != nullptr && field->m_hWnd != nullptr) GotoDlgCtrl(field);
    }
    return;
  } catch (CancelKeyException*) {
    WndMessageBox::ShowId(IDS_TEST_INTERRUPTED, MB_OK);
    return;
  }
  for (int32_t i = 0; i < m_parameters->GetEntryCount(); ++i) {
    Parameters::Entry* entry = m_parameters->GetEntry(i);
    // Remembered descriptors keep a non-missing value as their default, which a later dialog's
    // constructor uses in place of missing values.
    if ((entry->descriptor->GetFlags() & Parameter::Remembered) != 0 && !entry->value.IsMissing())
      entry->descriptor->Default() = entry->value;
  }
  EndDialog(IDOK);
}

void DialogRunTest::CloseHelpCard() {
  CWinApp* app = AfxGetApp();
  const char* helpFile = app != nullptr ? app->m_pszHelpFilePath : nullptr;
  ::WinHelpA(m_hWnd, helpFile, HELP_COMMAND, reinterpret_cast<ULONG_PTR>(kCloseHelpCard));
}

void DialogRunTest::ToggleHelpCards() {
  if (m_helpCards == nullptr) return;
  // Unticking the toggle only closes the card.
  if (!m_helpCards->IsChecked()) {
    CloseHelpCard();
    return;
  }
  // Centred on the parent, then moved left so that the card fits beside it.
  RECT dialog;
  ::GetWindowRect(m_hWnd, &dialog);
  const int32_t width = dialog.right - dialog.left;
  const int32_t height = dialog.bottom - dialog.top;
  HWND parent = ::GetParent(m_hWnd);
  RECT area;
  if (parent != nullptr) {
    ::GetWindowRect(parent, &area);
  } else {
    area = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  }
  // The top centres the dialog vertically on the parent, or on the screen when there is none. The
  // left edge centres it in the leftmost 45 percent of the full-screen width, and not below 0.
  // Example: a width of 1920 and a dialog 400 wide give (864 - 400) / 2 = 232.
  const int32_t top = area.top + ((area.bottom - area.top) - height) / 2;
  const int32_t x = std::max(0, static_cast<int32_t>((0.45 * ::GetSystemMetrics(SM_CXFULLSCREEN) - width) / 2));
  ::SetWindowPos(m_hWnd, nullptr, x, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  CWinApp* app = AfxGetApp();
  const CStr helpFile = CStr(app != nullptr && app->m_pszHelpFilePath != nullptr ? app->m_pszHelpFilePath : "") +
                        kHelpCardWindow;
  Test* test = m_parameters->GetTest();
  Test::Info* info = test != nullptr ? test->GetInfo() : nullptr;
  // The topic is the test's command id, or 0 with no test info. When WinHelp fails, the file name
  // is reported.
  const ULONG_PTR topic = info != nullptr ? static_cast<ULONG_PTR>(info->GetCommandId()) : 0;
  if (!::WinHelpA(m_hWnd, helpFile.c_str(), HELP_CONTEXT, topic)) ShowDialogHelpFailure(helpFile.c_str());
}

LRESULT DialogRunTest::OnDestroyMessage(WPARAM, LPARAM) {
  if (m_helpCards != nullptr) {
    // The toggle's state is saved, and OnInitDialog restores it the next time.
    const bool down = m_helpCards->IsChecked();
    if (down) CloseHelpCard();
    theSettings.WriteDword("", kHelpCardsValue, down ? 1 : 0);
    m_helpCards->DestroyWindow();
    delete m_helpCards;
    m_helpCards = nullptr;
  }
  // The controls are views of the variable list: they go while it is there.
  for (int32_t i = 0; i < m_parameters->GetEntryCount(); ++i) m_parameters->GetEntry(i)->DestroyControls();
  return 0;
}

LRESULT DialogRunTest::OnPaintMessage(WPARAM, LPARAM) {
  CPaintDC dc(this);
  // A separator exists only when LayOut found a second group. The note is drawn over the line on
  // the button-face colour, so the text breaks the line where it stands.
  if (m_separator != 0) {
    CRect line(9, m_separator, m_contentWidth + 99, m_separator + 2);
    dc.DrawEdge(&line, EDGE_ETCHED, BF_TOP);
    if (!m_parameters->note.IsEmpty()) {
      HGDIOBJ old = ::SelectObject(dc.m_hDC, GetDisplayFont(this));
      ::SetBkColor(dc.m_hDC, ::GetSysColor(COLOR_BTNFACE));
      ::SetBkMode(dc.m_hDC, OPAQUE);
      ::TextOutA(dc.m_hDC, 9, m_separator - 6, m_parameters->note.c_str(), m_parameters->note.GetLength());
      ::SelectObject(dc.m_hDC, old);
    }
  }
  return 0;
}
