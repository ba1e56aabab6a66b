// The framework's exception family and its throw helpers.
#include "framework/exception.h"

#include <cstdio>
#include <cstring>
#include <new>

// A single static instance serves every memory exception, so throwing one needs no allocation.
// constinit makes it exist before any dynamic initialization runs.
constinit CMemoryException theMemoryException;

void CException::Delete() {
  // Only objects flagged m_autoDelete are freed; the others stay with whoever owns them.
  if (m_autoDelete) delete this;
}

void CException::CopyErrorText(const char* text, char* buffer, uint32_t maxLength) {
  if (buffer == nullptr || maxLength == 0) return;
  size_t length = text ? std::strlen(text) : 0;
  // At most maxLength - 1 characters are copied, and the result is always terminated. A null text
  // gives "". For example, "Out of memory." with maxLength 5 gives "Out ".
  if (length > maxLength - 1) length = maxLength - 1;
  if (length) std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

bool CException::GetErrorMessage(char* buffer, uint32_t maxLength, uint32_t* helpContext) const {
  if (helpContext) *helpContext = 0;
  CopyErrorText("", buffer, maxLength);
  // false means the base class has no message, though the buffer still gets an empty string.
  return false;
}

bool CMemoryException::GetErrorMessage(char* buffer, uint32_t maxLength, uint32_t* helpContext) const {
  if (helpContext) *helpContext = 0;
  CopyErrorText("Out of memory.", buffer, maxLength);
  return true;
}

bool COleException::GetErrorMessage(char* buffer, uint32_t maxLength, uint32_t* helpContext) const {
  if (helpContext) *helpContext = 0;
  char text[64];
  std::snprintf(text, sizeof text, "An OLE operation failed (error 0x%08lX).",
                static_cast<unsigned long>(static_cast<uint32_t>(m_code)));
  CopyErrorText(text, buffer, maxLength);
  return true;
}

COleDispatchException::COleDispatchException(const char* description, uint32_t helpContext, uint16_t errorCode)
    : m_description(nullptr), m_helpContext(helpContext), m_errorCode(errorCode) {
  const char* text = description ? description : "";
  size_t size = std::strlen(text) + 1;
  // The description is copied into a buffer this object owns, and the destructor frees it. A null
  // description becomes "".
  m_description = new char[size];
  std::memcpy(m_description, text, size);
}

COleDispatchException::~COleDispatchException() { delete[] m_description; }

bool COleDispatchException::GetErrorMessage(char* buffer, uint32_t maxLength, uint32_t* helpContext) const {
  if (helpContext) *helpContext = m_helpContext;
  CopyErrorText(m_description, buffer, maxLength);
  return true;
}

void ThrowMemoryException() { throw &theMemoryException; }

// An exception object that cannot be allocated becomes the memory exception.
template <typename T, typename... Args>
[[noreturn]] static void ThrowNew(Args... args) {
  T* e = nullptr;
  try {
    e = new T(args...);
  } catch (const std::bad_alloc&) {
    // If the new exception cannot be allocated, the shared memory exception is thrown instead, so
    // e is never null when it is thrown.
    ThrowMemoryException();
  }
  throw e;
}

void ThrowUserException() { ThrowNew<CUserException>(); }

void ThrowOleException(HRESULT code) {
  // E_OUTOFMEMORY goes straight to the shared memory exception, with no allocation tried.
  if (code == E_OUTOFMEMORY) ThrowMemoryException();
  ThrowNew<COleException>(code);
}

void ThrowOleDispatchException(const char* description, uint32_t helpContext, uint16_t errorCode) {
  ThrowNew<COleDispatchException>(description, helpContext, errorCode);
}
