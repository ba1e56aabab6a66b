// The automation bridge: XlDispatch, the holder of one IDispatch interface, through which
// the add-in calls Excel's Application object (the application's automation link is
// one), with the VARIANT helpers and the search of the running-object table.
//
// Calls raise the framework's exceptions: a failure the server described
// (DISP_E_EXCEPTION) a COleDispatchException with the server's text, any other failing
// HRESULT a COleException (E_OUTOFMEMORY the memory exception). Only GetDispatchItem
// swallows failures, answering an empty holder.
//
//   XlDispatch bars = link.GetDispatchProperty(kDispCommandBars);
//   XlDispatch chart = bars.GetDispatchItem(DISPID_VALUE, {"Chart"});
//   if (!chart.IsEmpty()) chart.SetBoolProperty(kDispCommandBarEnabled, false);
#pragma once

#include <cstdint>
#include <initializer_list>

#include "ole2.h"

// Dispatch ids of Excel's object model that the add-in uses.
enum : DISPID {
  kDispExecuteExcel4Macro = 350,
  kDispWorkbooks = 572,
  kDispOpen = 682,
  kDispCommandBars = 1439,
  kDispActiveCell = 305,
  kDispUnMerge = 1384,
  kDispCommandBarEnabled = 0x60040005,
};

// Class ids of Excel's Application object.
extern const CLSID theExcel8ApplicationId;  // {00024500-0000-0000-C000-000000000046}
extern const CLSID theExcel7ApplicationId;  // {00020841-0000-0000-C000-000000000046}

// Constant arguments: VT_EMPTY, an omitted optional argument (VT_ERROR with
// DISP_E_PARAMNOTFOUND), TRUE, VT_NULL, FALSE.
extern const VARIANT theVarEmpty;
extern const VARIANT theVarMissing;
extern const VARIANT theVarTrue;
extern const VARIANT theVarNull;
extern const VARIANT theVarFalse;

// VARIANT helpers: a move (the source becomes VT_EMPTY), a clear that leaves VT_EMPTY
// alone, and a reference taken or given back when the pointer is not null.
void XlVariantMove(VARIANT* destination, VARIANT* source);
void XlVariantClear(VARIANT* value);
void XlAddRef(IUnknown* object);
void XlRelease(IUnknown* object);

// One argument of a call: a text (Windows-1252, passed as a BSTR the argument owns), a
// number, a Boolean, an object (the caller's reference is lent) or a VARIANT (lent).
class XlDispatchArg {
 public:
  XlDispatchArg(const char* text);      // NOLINT: arguments are written as they are
  XlDispatchArg(double number);         // NOLINT
  XlDispatchArg(int32_t number);        // NOLINT
  XlDispatchArg(bool value);            // NOLINT
  XlDispatchArg(IDispatch* object);     // NOLINT
  XlDispatchArg(const VARIANT& value);  // NOLINT
  ~XlDispatchArg();
  XlDispatchArg(const XlDispatchArg&) = delete;
  XlDispatchArg& operator=(const XlDispatchArg&) = delete;

  const VARIANT& Get() const { return m_value; }

 private:
  VARIANT m_value;
  bool m_ownsText = false;
};

using XlDispatchArgs = std::initializer_list<XlDispatchArg>;

class XlDispatch {
 public:
  XlDispatch() = default;
  // Holds `dispatch`; release: whether the holder owns (and will release) a reference.
  XlDispatch(IDispatch* dispatch, bool release);
  // A copy takes a reference of its own.
  XlDispatch(const XlDispatch& other);
  XlDispatch& operator=(const XlDispatch& other);
  XlDispatch(XlDispatch&& other) noexcept;
  XlDispatch& operator=(XlDispatch&& other) noexcept;
  ~XlDispatch() { Release(); }

  // Holds another interface (what was held is released first).
  void Attach(IDispatch* dispatch, bool release);
  // Empties the holder, releasing its reference when it owns one.
  void Release();
  bool IsEmpty() const { return m_dispatch == nullptr; }
  IDispatch* GetInterface() const { return m_dispatch; }

  // IDispatch::Invoke. flags: DISPATCH_METHOD, DISPATCH_PROPERTYGET (or both),
  // DISPATCH_PROPERTYPUT (the one argument then goes as the named DISPID_PROPERTYPUT).
  // resultType: VT_EMPTY (no result; `result` is ignored), VT_VARIANT (`result` is a
  // VARIANT* that receives the answer) or VT_DISPATCH (`result` is an IDispatch** that
  // receives an owned reference, null for an empty answer).
  void Invoke(DISPID id, WORD flags, VARTYPE resultType, void* result, XlDispatchArgs args) const;

  // A property that is an object.
  XlDispatch GetDispatchProperty(DISPID id) const;
  // A property with arguments that is an object; any failure gives an empty holder.
  XlDispatch GetDispatchItem(DISPID id, XlDispatchArgs args) const;
  // A method (or property) call answering an object.
  XlDispatch CallDispatch(DISPID id, XlDispatchArgs args = {}) const;
  // A method (or property) call answering a VARIANT the caller clears.
  VARIANT CallVariant(DISPID id, XlDispatchArgs args = {}) const;
  // A method call without result.
  void CallVoid(DISPID id, XlDispatchArgs args = {}) const;
  void SetBoolProperty(DISPID id, bool value) const;

 private:
  IDispatch* m_dispatch = nullptr;
  bool m_release = false;
};

// The object standing in the running-object table under the class id, as IDispatch
// (an owned reference). A failure raises (E_OUTOFMEMORY as the memory exception, any
// other as a COleException).
IDispatch* GetActiveExcel(const CLSID& classId);
