// The framework's exception family.
//
// Framework exceptions are thrown by pointer and ended by whoever catches them with
// Delete:
//
//   try { ... } catch (CException* e) { ...; e->Delete(); }
//
// Exceptions made with new delete themselves in Delete. The memory exception is one
// static object (an allocation failure must not need an allocation), and its Delete
// leaves it alone.
#pragma once

#include <cstdint>

#include "win_types.h"

// Root of the framework's classes. Only what the system uses: a virtual destructor, so
// that objects are deleted through a base pointer. It lives here because the exception
// family is the first of the framework's classes to derive from it.
#ifndef QV_FRAMEWORK_COBJECT
#define QV_FRAMEWORK_COBJECT
class CObject {
 public:
  virtual ~CObject() = default;

 protected:
  constexpr CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};
#endif

class CException : public CObject {
 public:
  // autoDelete: Delete frees the object (true for exceptions made with new).
  constexpr explicit CException(bool autoDelete = true) : m_autoDelete(autoDelete) {}
  ~CException() override = default;

  // Ends the exception: deletes it when it was made with new; does nothing otherwise.
  void Delete();

  // Copies the exception's text into buffer (at most maxLength - 1 characters and a
  // terminating NUL) and answers whether there is a text. helpContext, when given,
  // receives 0. The base class has no text: the buffer gets "" and the answer is false.
  virtual bool GetErrorMessage(char* buffer, uint32_t maxLength, uint32_t* helpContext = nullptr) const;

 protected:
  // Copies text into buffer the way every GetErrorMessage does: at most maxLength - 1
  // characters, always terminated (nothing is written when maxLength is 0).
  static void CopyErrorText(const char* text, char* buffer, uint32_t maxLength);

 private:
  bool m_autoDelete;
};

// Allocation failure. There is one instance, theMemoryException.
class CMemoryException : public CException {
 public:
  // Constant-initialised, so that it exists before any static constructor can fail.
  constexpr CMemoryException() : CException(false) {}
  bool GetErrorMessage(char* buffer, uint32_t maxLength, uint32_t* helpContext = nullptr) const override;
};

// An operation ended after the user was already told why (no text of its own).
class CUserException : public CException {};

// A failing OLE call, with its result code.
class COleException : public CException {
 public:
  explicit COleException(HRESULT code) : m_code(code) {}
  HRESULT GetCode() const { return m_code; }
  bool GetErrorMessage(char* buffer, uint32_t maxLength, uint32_t* helpContext = nullptr) const override;

 private:
  HRESULT m_code;
};

// A failing automation call whose server gave a description of the failure.
class COleDispatchException : public CException {
 public:
  COleDispatchException(const char* description, uint32_t helpContext, uint16_t errorCode);
  ~COleDispatchException() override;
  const char* GetDescription() const { return m_description; }
  uint16_t GetErrorCode() const { return m_errorCode; }
  // The description, and the server's help context.
  bool GetErrorMessage(char* buffer, uint32_t maxLength, uint32_t* helpContext = nullptr) const override;

 private:
  char* m_description;  // never null
  uint32_t m_helpContext;
  uint16_t m_errorCode;
};

extern CMemoryException theMemoryException;

// Throw helpers.
[[noreturn]] void ThrowMemoryException();           // throws &theMemoryException
[[noreturn]] void ThrowUserException();             // throws a new CUserException
[[noreturn]] void ThrowOleException(HRESULT code);  // E_OUTOFMEMORY throws the memory exception
[[noreturn]] void ThrowOleDispatchException(const char* description, uint32_t helpContext = 0,
                                            uint16_t errorCode = 0);
