// DialogRunTest: a test's parameters before a report is made or updated. The template
// holds only OK and Cancel; one control per entry of a working copy of the test's
// parameter set is built at run time, and every change runs an apply pass so that
// entries come, go and change their texts as the test's exchanges decide.
#pragma once

#include <cstdint>
#include <vector>

#include "data/variable.h"
#include "foundation/cstr.h"
#include "foundation/dynarray.h"
#include "stats/parameters.h"
#include "ui/ui_button.h"
#include "ui/ui_dialog.h"
#include "ui/ui_listdata.h"

class DialogRunTest : public Dialog {
 public:
  static constexpr UINT kTemplateId = 2037;
  static constexpr UINT kHelpCardsId = 9;
  static constexpr UINT kHelpCardsBitmap = 170;
  static constexpr UINT kTypesBitmap = 142;

  // The working set's variables as a tree: a display name "A - B" is node A with item B.
  class VariableList : public ControlListData {
   public:
    VariableList();
    // The variables in order, the members of repeated-measures groups left out.
    void Build(const Variables& variables);
    // The item of that level named so (case ignored) from start on, or a new one.
    int32_t FindOrInsert(const CStr& name, bool sorted, int32_t start, int32_t level);
    // The variable of an item; null for a tree node.
    Variable* GetVariable(int32_t item) const;
    // The item that carries the variable (same source and criteria); -1 when none.
    int32_t FindVariable(const Variable* variable) const;
    const CStr& GetText(int32_t item) const;

    bool GetItemText(int32_t item, int32_t column, CStr& out) override;

   private:
    struct Record {
      uint32_t flags;
      int32_t payload;  // index into m_payloads
    };
    struct Payload {
      CStr text;
      CRefPtr<Variable> variable;
    };
    CDynArrayOf<Record> m_records;
    std::vector<Payload> m_payloads;
  };

  // The working set copies the caller's; the values are taken over (see the .cpp).
  // defaultObject: the value of an empty variable or check-box slot (null for none).
  DialogRunTest(Parameters* parameters, CRefCounted* defaultObject, CWnd* parent = nullptr);
  ~DialogRunTest() override;

  // True when the dataset can serve the test; otherwise raises the test's requirement
  // message. Called before the dialog is shown.
  bool CheckVariables();
  // Whether every variable slot from entry `first` on can have a distinct variable of a
  // fitting type.
  bool AssignVariables(int32_t first);

  Parameters* GetParameters() const { return m_parameters; }
  VariableList& GetVariableList() { return m_variables; }
  int32_t GetSeparator() const { return m_separator; }
  int32_t GetContentWidth() const { return m_contentWidth; }
  ControlBitmapButton* GetHelpCardsButton() const { return m_helpCards; }

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

  void Refresh(bool swap);
  void ReadValues();
  bool ShowValues(bool initial);
  int32_t LayOut(bool initial);
  void ToggleHelpCards();

  LRESULT OnPaintMessage(WPARAM, LPARAM);
  LRESULT OnDestroyMessage(WPARAM, LPARAM);

 private:
  void BuildControl(int32_t& y, Parameters::Entry* entry, int32_t x, int32_t right);
  void CloseHelpCard();
  bool AssignFrom(int32_t first);
  int32_t EntryHeight(const Parameters::Entry* entry) const;

  CRefPtr<Parameters> m_parameters;
  VariableList m_variables;
  int32_t m_separator = 0;
  int32_t m_contentWidth = 0;
  int32_t m_labelWidth = 0;
  int32_t m_fieldWidth = 0;
  bool m_updating = false;
  ControlBitmapButton* m_helpCards = nullptr;

  DECLARE_MESSAGE_MAP()
};

// The registry value of the help-card toggle; the help card's window; the string ids.
constexpr const char* kHelpCardsValue = "HelpCards";
enum : uint32_t {
  IDS_TEST_INTERRUPTED = 307,
};
