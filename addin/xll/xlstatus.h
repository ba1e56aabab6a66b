// The status scope: ESC, screen updating and the status-bar text as a stack of scopes
// that follows the call stack, the ESC poll, and the switch of Excel's sheet hooks.
//
// Opening a scope applies its three settings; closing it applies the enclosing scope's
// again. Long loops call XlCheckCancelKey, which throws &theCancelKeyException when the
// current scope allows ESC and the user pressed it. That exception is not a framework
// exception: whoever opens a scope that allows ESC catches it.
#pragma once

#include <cstdint>

class XlStatusScope {
 public:
  // messageId: string-table id of the status-bar text, 0 for none.
  XlStatusScope(uint32_t messageId, bool escAllowed, bool screenUpdating);
  // Keeps the current scope's message and ESC setting (a scope must be open); sets
  // only screen updating.
  explicit XlStatusScope(bool screenUpdating);
  // Applies the enclosing scope again; the outermost scope changes nothing on close.
  ~XlStatusScope();
  XlStatusScope(const XlStatusScope&) = delete;
  XlStatusScope& operator=(const XlStatusScope&) = delete;

  // Change one setting of this scope and apply it at once.
  void SetScreenUpdating(bool on);
  void SetMessage(uint32_t messageId);

  uint32_t GetMessage() const { return m_message; }
  bool IsScreenUpdating() const { return m_screenUpdating != 0; }
  bool IsEscAllowed() const { return m_escAllowed != 0; }

  // The innermost open scope, null when none is open.
  static XlStatusScope* current;

 private:
  void Apply() noexcept;

  uint32_t m_message;
  int32_t m_screenUpdating;
  int32_t m_escAllowed;
  XlStatusScope* m_enclosing;
};

// The ESC interruption: one global instance, thrown and caught by pointer, never deleted.
struct CancelKeyException {};
extern CancelKeyException theCancelKeyException;

// The ESC poll (XLL::CheckCancelKey): nothing unless the current scope allows ESC;
// then, when Excel reports ESC, clears Excel's break condition and throws
// &theCancelKeyException.
void XlCheckCancelKey();

// Switches Excel's sheet hooks (XLL::SetSheetHooks); `state` is the application
// object's record of whether they are on. Nothing happens when it already matches.
void XlSetSheetHooks(int32_t& state, bool on);

// String-table ids the scope and the hooks use.
enum : uint32_t {
  IDS_ESC_TO_CANCEL = 57370,
  IDS_ONSHEET_ACTIVATED = 57347,
  IDS_ONSHEET_DEACTIVATED = 57348,
};
