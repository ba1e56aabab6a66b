// The add-in's own exceptions and the error report.
//
// Failures travel as framework exceptions (framework/exception.h), thrown by pointer and
// ended with Delete by whoever catches them. The add-in's user-facing failures are
// CStdException objects whose text comes from the string table, composed with numbered
// arguments (CStr::FormatMessage); failed Excel calls and coercions are XlException
// objects. The command that started the work shows the text with ReportException.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "foundation/cstr.h"
#include "framework/exception.h"

class CStdException : public CException {
 public:
  CStdException(const CStr& message, int32_t code) : m_message(message), m_code(code) {}

  const CStr& GetMessage() const { return m_message; }
  // The string-table id of the message when it was made from one; the help context.
  int32_t GetCode() const { return m_code; }

  // Copies at most maxLength - 1 characters of the message and a NUL into buffer;
  // answers true. helpContext is left alone.
  bool GetErrorMessage(char* buffer, uint32_t maxLength, uint32_t* helpContext = nullptr) const override;

  // Raises a new CStdException with code id. Its message is the string's text composed
  // with the arguments (CStr::FormatMessageV) when argFormat is given, else the text
  // unchanged; its first character is turned to upper case.
  [[noreturn]] static void ThrowId(uint32_t id, const char* argFormat = nullptr, ...)
      __attribute__((format(printf, 2, 3)));
  // The same with an explicit code.
  [[noreturn]] static void ThrowIdV(uint32_t id, int32_t code, const char* argFormat, va_list args);
  // Raises a new CStdException with the text unchanged and the code.
  [[noreturn]] static void Throw(const char* text, int32_t code);

 private:
  CStr m_message;
  int32_t m_code;
};

// A failed Excel call or coercion: code 0 and the Excel error code (an xlerr value).
class XlException : public CStdException {
 public:
  XlException(const CStr& message, int16_t excelError) : CStdException(message, 0), m_excelError(excelError) {}
  int16_t GetExcelError() const { return m_excelError; }

  // Raises a new XlException with the text of string id and the Excel error code.
  [[noreturn]] static void ThrowId(uint32_t id, int16_t excelError);
  // The same with the message given.
  [[noreturn]] static void Throw(const CStr& message, int16_t excelError);

 private:
  int16_t m_excelError;
};

// String-table ids of the Excel layer's messages.
enum : uint32_t {
  IDS_EXCEL_VERSION = 57499,
  IDS_COERCE_TYPE = 57500,
  IDS_COERCE_ARRAY = 57501,
  IDS_EXCEL_FAILED = 57502,
  IDS_OLE_INIT_FAILED = 57503,
};

constexpr uint32_t kExceptionTextLength = 1024;  // characters kept by GetExceptionText

// The exception's text (GetErrorMessage), at most kExceptionTextLength characters.
CStr GetExceptionText(const CException* e);

// Shows GetExceptionText in the add-in's message box with style MB_OK; the help id is
// the code of a CStdException (0 for an XlException and any other exception).
void ReportException(const CException* e);

// ---- the add-in's message box --------------------------------------------------------
//
// ShowMessageBox stands for the add-in's message box until the windowed one exists: the
// caption is the application title (string 57344), and the answer is true for OK, Retry
// and Yes. It calls one replaceable function. The default records every message and
// answers the box's default button.

// Windows' message-box answers.
enum : int32_t {
  kAnswerOk = 1,
  kAnswerCancel = 2,
  kAnswerAbort = 3,
  kAnswerRetry = 4,
  kAnswerIgnore = 5,
  kAnswerYes = 6,
  kAnswerNo = 7
};
constexpr uint32_t kAppTitleId = 57344;

bool ShowMessageBox(const char* text, uint32_t style, uint32_t helpId);

// Answers one of the kAnswer values.
using MessageBoxFunction = int32_t (*)(const char* text, const char* caption, uint32_t style, uint32_t helpId);
// Installs f (null: Windows' message box, the default); answers the previous function.
MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction f);
