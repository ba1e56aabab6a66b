// The add-in's exceptions, the error report and the add-in's message box.
#include "foundation/stdexception.h"

#include <cstring>
#include <new>

#include "win_user.h"

namespace {

constexpr uint32_t kStyleOk = 0x0;  // MB_OK

// The user sees the add-in's messages in Windows' message box, with the help id that the
// message carries.
int32_t WindowsMessageBox(const char* text, const char* caption, uint32_t style, uint32_t helpId) {
  MSGBOXPARAMSA params = {};
  params.cbSize = sizeof params;
  params.lpszText = text;
  params.lpszCaption = caption;
  params.dwStyle = style;
  params.dwContextHelpId = helpId;
  return MessageBoxIndirectA(&params);
}

MessageBoxFunction g_messageBox = WindowsMessageBox;

// Raises a new exception object; one that cannot be allocated becomes the memory exception.
template <typename T, typename... Args>
[[noreturn]] void Raise(Args&&... args) {
  T* e = nullptr;
  try {
    e = new T(static_cast<Args&&>(args)...);
  } catch (const std::bad_alloc&) {
    ThrowMemoryException();
  }
  throw e;
}

}  // namespace

// ---- CStdException --------------------------------------------------------------------

bool CStdException::GetErrorMessage(char* buffer, uint32_t maxLength, uint32_t* /*helpContext*/) const {
  CopyErrorText(m_message, buffer, maxLength);
  return true;
}

void CStdException::ThrowId(uint32_t id, const char* argFormat, ...) {
  va_list args;
  va_start(args, argFormat);
  // ThrowIdV never returns; the list ends with the unwinding of this frame's caller.
  try {
    ThrowIdV(id, static_cast<int32_t>(id), argFormat, args);
  } catch (...) {
    va_end(args);
    throw;
  }
}

void CStdException::ThrowIdV(uint32_t id, int32_t code, const char* argFormat, va_list args) {
  CStr message = argFormat ? CStr::FormatMessageV(id, argFormat, args) : CStr::Load(id);
  // A string id without text leaves the message empty: nothing to upper-case.
  if (!message.IsEmpty()) {
    char* first = message.GetWritable(0);
    *first = UpperCase1252(*first);
  }
  Raise<CStdException>(message, code);
}

void CStdException::Throw(const char* text, int32_t code) { Raise<CStdException>(CStr(text), code); }

void XlException::ThrowId(uint32_t id, int16_t excelError) { Throw(CStr::Load(id), excelError); }

void XlException::Throw(const CStr& message, int16_t excelError) { Raise<XlException>(message, excelError); }

// ---- reports --------------------------------------------------------------------------

CStr GetExceptionText(const CException* e) {
  if (!e) return CStr();
  // One more byte than the text may fill, for the terminator.
  char buffer[kExceptionTextLength + 1] = {};
  e->GetErrorMessage(buffer, sizeof buffer);
  buffer[kExceptionTextLength] = '\0';
  return CStr(buffer);
}

void ReportException(const CException* e) {
  const CStdException* own = dynamic_cast<const CStdException*>(e);
  uint32_t helpId = own ? static_cast<uint32_t>(own->GetCode()) : 0;
  ShowMessageBox(GetExceptionText(e), kStyleOk, helpId);
}

// ---- the add-in's message box ---------------------------------------------------------

bool ShowMessageBox(const char* text, uint32_t style, uint32_t helpId) {
  CStr caption = CStr::Load(kAppTitleId);
  int32_t answer = g_messageBox(text ? text : "", caption, style, helpId);
  return answer == kAnswerOk || answer == kAnswerRetry || answer == kAnswerYes;
}

MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction f) {
  MessageBoxFunction previous = g_messageBox;
  g_messageBox = f ? f : WindowsMessageBox;
  return previous;
}
