// The add-in's exceptions, the error report and the add-in's message box.
#include "foundation/stdexception.h"

#include <cctype>
#include <cstring>
#include <new>

namespace {

// Message-box style bits (Windows' MB_ values).
constexpr uint32_t kStyleButtons = 0x0000000F;
constexpr uint32_t kStyleDefaultButton = 0x00000F00;
constexpr uint32_t kStyleOk = 0x0;

std::vector<MessageBoxRecord>& Records() {
  static std::vector<MessageBoxRecord> records;
  return records;
}

int32_t RecordMessageBox(const char* text, const char* caption, uint32_t style, uint32_t helpId) {
  try {
    Records().push_back(MessageBoxRecord{text, caption, style, helpId});
  } catch (const std::bad_alloc&) {
  } catch (CException* e) {
    e->Delete();
  }
  return DefaultAnswer(style);
}

MessageBoxFunction g_messageBox = RecordMessageBox;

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
    *first = static_cast<char>(std::toupper(static_cast<unsigned char>(*first)));
  }
  Raise<CStdException>(message, code);
}

void CStdException::Throw(const char* text, int32_t code) { Raise<CStdException>(CStr(text), code); }

void XlException::ThrowId(uint32_t id, int16_t excelError) { Raise<XlException>(CStr::Load(id), excelError); }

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
  g_messageBox = f ? f : RecordMessageBox;
  return previous;
}

const std::vector<MessageBoxRecord>& RecordedMessageBoxes() { return Records(); }

void ClearRecordedMessageBoxes() { Records().clear(); }

int32_t DefaultAnswer(uint32_t style) {
  // The buttons of each set, left to right (MB_OK, MB_OKCANCEL, MB_ABORTRETRYIGNORE,
  // MB_YESNOCANCEL, MB_YESNO, MB_RETRYCANCEL).
  static constexpr int32_t kButtons[6][3] = {
      {kAnswerOk, 0, 0},
      {kAnswerOk, kAnswerCancel, 0},
      {kAnswerAbort, kAnswerRetry, kAnswerIgnore},
      {kAnswerYes, kAnswerNo, kAnswerCancel},
      {kAnswerYes, kAnswerNo, 0},
      {kAnswerRetry, kAnswerCancel, 0},
  };
  uint32_t set = style & kStyleButtons;
  if (set > 5) set = 0;
  uint32_t index = (style & kStyleDefaultButton) >> 8;  // MB_DEFBUTTON1 = 0, 2 = 0x100, ...
  if (index > 2 || kButtons[set][index] == 0) index = 0;
  return kButtons[set][index];
}
