// The recording double of the dialog's controls.
#include "support_controls.h"

#include "framework/wnd.h"
#include "stats/parameters.h"

namespace stats_test {

namespace {

// Derives from CWnd so it can stand where a window is expected, and from ParameterControl so the
// exchanges' calls reach the two overrides. Each call appends one line to the shared log.
class RecordingControl : public CWnd, public ParameterControl {
 public:
  void SetHypothesisTexts(const CStr& left, const CStr& right) override {
    ControlCalls().push_back(std::string("texts ") + left.c_str() + " | " + right.c_str());
  }
  void SetDropDownItems(const CStrArray& items, int32_t rows, int32_t height, int32_t selected) override {
    std::string call = "items";
    for (int32_t i = 0; i < items.GetSize(); ++i) call += std::string(" ") + items[i].c_str();
    call += " rows " + std::to_string(rows) + "x" + std::to_string(height) + " select " + std::to_string(selected);
    ControlCalls().push_back(call);
  }
};

}  // namespace

CWnd* MakeRecordingControl() { return new RecordingControl; }

std::vector<std::string>& ControlCalls() {
  // A function-local static: one log for the whole program, built on first use. It keeps its lines
  // across tests.
  static std::vector<std::string> calls;
  return calls;
}

}  // namespace stats_test
