// Automation objects and their reference counts, VARIANT ownership and conversion, OLE
// start-up and the running-object table through which the add-in finds Excel.
#include <cmath>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "ole2.h"
#include "ole_host.h"

namespace {

// An automation object that counts its own destruction and answers a value property
// (DISPID_VALUE) and one method (7) that fails with an exception.
class Probe : public qvole::DispatchObject {
 public:
  // destroyed points at the caller's counter, which must outlive the Probe; value is what the
  // value property answers.
  explicit Probe(int* destroyed, LONG value = 0) : destroyed_(destroyed), value_(value) {}

 protected:
  // The destructor is protected, so code outside the class cannot delete a Probe; each test here
  // ends one through its last Release, and the counter shows when that happened.
  ~Probe() override { ++*destroyed_; }
  // Only a property get of DISPID_VALUE with no arguments succeeds; a null result means the caller
  // wants no value, and S_OK is still answered.
  HRESULT OnInvoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) override {
    if (id == DISPID_VALUE && (flags & DISPATCH_PROPERTYGET) != 0 && params->cArgs == 0) {
      if (result != nullptr) {
        result->vt = VT_I4;
        result->lVal = value_;
      }
      return S_OK;
    }
    // The thrown exception leaves OnInvoke; the tests below show Invoke answering it as
    // DISP_E_EXCEPTION, with the message as the description.
    if (id == 7) throw std::runtime_error("Probe failed.");
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  int* destroyed_;
  LONG value_;
};

// Invoke is called with IID_NULL and an empty DISPPARAMS, the form the checks at the end of the
// next test accept; error may be null.
HRESULT CallValue(IDispatch* object, VARIANT* result, EXCEPINFO* error = nullptr, DISPID id = DISPID_VALUE) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, result, error, nullptr);
}

TEST(DispatchObjectTest, ReferencesCountUpAndTheLastReleaseEndsTheObject) {
  int destroyed = 0;
  Probe* probe = new Probe(&destroyed);
  EXPECT_EQ(probe->References(), 1u);  // the creator's

  // Asking for IUnknown yields the IDispatch pointer itself, and each successful query adds a
  // reference, which takes the count from 1 to 3.
  void* asked = nullptr;
  ASSERT_EQ(probe->QueryInterface(IID_IUnknown, &asked), S_OK);
  EXPECT_EQ(asked, static_cast<void*>(static_cast<IDispatch*>(probe)));
  ASSERT_EQ(probe->QueryInterface(IID_IDispatch, &asked), S_OK);
  EXPECT_EQ(probe->References(), 3u);
  // Preset to a non-null value, so the check below shows that a failed query clears the out
  // pointer.
  asked = reinterpret_cast<void*>(1);
  // An interface the Probe does not implement.
  const IID other = {0x00020401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  EXPECT_EQ(probe->QueryInterface(other, &asked), E_NOINTERFACE);
  EXPECT_EQ(asked, nullptr);
  EXPECT_EQ(probe->QueryInterface(IID_IDispatch, nullptr), E_POINTER);
  EXPECT_EQ(probe->References(), 3u);  // failures take no reference

  // Release answers the new count; only the drop to 0 runs the destructor.
  EXPECT_EQ(probe->Release(), 2u);
  EXPECT_EQ(probe->Release(), 1u);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(probe->Release(), 0u);
  EXPECT_EQ(destroyed, 1);
}

TEST(DispatchObjectTest, InvokeChecksItsCallAndTurnsFailuresIntoDispatchExceptions) {
  int destroyed = 0;
  Probe* probe = new Probe(&destroyed, 42);
  VARIANT result;
  result.vt = VT_R8;  // stale content is replaced
  ASSERT_EQ(CallValue(probe, &result), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 42);
  EXPECT_EQ(CallValue(probe, nullptr), S_OK);  // no result wanted

  // On the thrown exception Invoke fills EXCEPINFO with scode E_FAIL and the message; the caller
  // owns its strings and frees them below.
  EXCEPINFO error;
  EXPECT_EQ(CallValue(probe, &result, &error, 7), DISP_E_EXCEPTION);
  EXPECT_EQ(error.scode, E_FAIL);
  EXPECT_EQ(qvole::FromBstr(error.bstrDescription), "Probe failed.");
  SysFreeString(error.bstrSource);
  SysFreeString(error.bstrDescription);
  EXPECT_EQ(CallValue(probe, &result, nullptr, 7), DISP_E_EXCEPTION);  // without EXCEPINFO too
  EXPECT_EQ(CallValue(probe, &result, nullptr, 99), DISP_E_MEMBERNOTFOUND);

  // These calls fail in Invoke's own checks: any riid other than IID_NULL, a null DISPPARAMS, or a
  // count of one argument with no argument array.
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  DISPPARAMS missingArgs{nullptr, nullptr, 1, 0};
  EXPECT_EQ(probe->Invoke(DISPID_VALUE, IID_IDispatch, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
  EXPECT_EQ(probe->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, &result, nullptr, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(probe->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYGET, &missingArgs, &result, nullptr, nullptr),
            E_INVALIDARG);

  // The Probe knows no names, answers DISPID_UNKNOWN in the out id, and has no type information,
  // so a count preset to 9 becomes 0.
  DISPID id = 0;
  LPOLESTR name = const_cast<LPOLESTR>(u"Workbooks");
  EXPECT_EQ(probe->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, DISPID_UNKNOWN);
  UINT count = 9;
  EXPECT_EQ(probe->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  // CallValue took no reference, so the creator's is the last one and this Release ends the Probe.
  probe->Release();
  EXPECT_EQ(destroyed, 1);
}

TEST(VariantTest, ClearAndCopyOwnTextsAndReferences) {
  int destroyed = 0;
  Probe* probe = new Probe(&destroyed);
  VARIANT object;
  VariantInit(&object);
  object.vt = VT_DISPATCH;
  // The creator's reference moves into the VARIANT without an AddRef, so clearing this VARIANT
  // later is what ends the Probe.
  object.pdispVal = probe;  // takes the creator's reference

  VARIANT copy;
  VariantInit(&copy);
  // Copying a VT_DISPATCH adds a reference; clearing releases it and leaves VT_EMPTY.
  ASSERT_EQ(VariantCopy(&copy, &object), S_OK);
  EXPECT_EQ(probe->References(), 2u);
  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(copy.vt, VT_EMPTY);
  EXPECT_EQ(probe->References(), 1u);

  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  // The text must come back from ToBstr and FromBstr byte for byte.
  text.bstrVal = qvole::ToBstr("Caf\xE9");
  ASSERT_EQ(VariantCopy(&copy, &text), S_OK);
  EXPECT_NE(copy.bstrVal, text.bstrVal);  // a text of its own
  EXPECT_EQ(qvole::FromBstr(copy.bstrVal), "Caf\xE9");
  // Copying over a text frees it; copying onto itself changes nothing.
  ASSERT_EQ(VariantCopy(&copy, &object), S_OK);
  EXPECT_EQ(copy.vt, VT_DISPATCH);
  EXPECT_EQ(VariantCopy(&copy, &copy), S_OK);
  EXPECT_EQ(probe->References(), 2u);

  // A reference to someone else's value is not owned.
  LONG number = 5;
  VARIANT byRef;
  VariantInit(&byRef);
  // A VT_BYREF VARIANT only points at the LONG; clearing it neither frees nor changes the value.
  byRef.vt = VT_BYREF | VT_I4;
  byRef.plVal = &number;
  EXPECT_EQ(VariantClear(&byRef), S_OK);
  EXPECT_EQ(number, 5);

  // copy and object each hold one reference, so the destructor runs only when the second of them
  // is cleared; clearing text frees its string.
  VariantClear(&copy);
  VariantClear(&text);
  VariantClear(&object);
  EXPECT_EQ(destroyed, 1);
}

// Builds a VT_R8 VARIANT owning nothing.
VARIANT Number(double value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_R8;
  v.dblVal = value;
  return v;
}

VARIANT Text(const char* text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = qvole::ToBstr(text);
  return v;
}

// Only VT_BOOL, VT_I4 and VT_ERROR receive the value; any other type keeps the zeroed content from
// VariantInit, which is how VT_EMPTY and VT_NULL are made; true is stored as VARIANT_TRUE, shown
// as -1.
VARIANT Of(VARTYPE vt, LONG value = 0) {
  VARIANT v;
  VariantInit(&v);
  v.vt = vt;
  if (vt == VT_BOOL) v.boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
  if (vt == VT_I4) v.lVal = value;
  if (vt == VT_ERROR) v.scode = value;
  return v;
}

// The converted value as text, to compare across types.
std::string Shown(const VARIANT& v) {
  switch (v.vt) {
    case VT_EMPTY:
      return "empty";
    case VT_I2:
      return "i2 " + std::to_string(v.iVal);
    case VT_I4:
      return "i4 " + std::to_string(v.lVal);
    case VT_UI1:
      return "ui1 " + std::to_string(v.bVal);
    case VT_R4:
      return "r4 " + std::to_string(v.fltVal);
    case VT_R8:
      return "r8 " + std::to_string(v.dblVal);
    case VT_BOOL:
      return "bool " + std::to_string(v.boolVal);
    case VT_ERROR:
      // scode is shown unsigned, so a failure code prints as a large positive number.
      return "error " + std::to_string(static_cast<uint32_t>(v.scode));
    case VT_BSTR:
      return "\"" + qvole::FromBstr(v.bstrVal) + "\"";
    default:
      return "vt " + std::to_string(v.vt);
  }
}

// The cases cover rounding halves to even (2.5 to 2, 3.5 to 4, -2.5 to -2), range limits (32768
// exceeds VT_I2, -1 and 1e10 exceed their targets while 255.4 rounds into VT_UI1), 15 significant
// digits in text, any nonzero number as true (-1), "C"-locale parsing, and types with no
// conversion.
TEST(VariantTest, ChangeTypeConvertsAsAutomationDoes) {
  struct Case {
    VARIANT source;
    VARTYPE target;
    USHORT flags;
    HRESULT answer;
    std::string result;
  } cases[] = {
      {Of(VT_I4, 42), VT_BSTR, 0, S_OK, "\"42\""},
      {Number(2.5), VT_I4, 0, S_OK, "i4 2"},  // halves to even
      {Number(3.5), VT_I4, 0, S_OK, "i4 4"},
      {Number(-2.5), VT_I2, 0, S_OK, "i2 -2"},
      {Number(1e10), VT_I4, 0, DISP_E_OVERFLOW, ""},
      {Number(32768), VT_I2, 0, DISP_E_OVERFLOW, ""},
      {Number(255.4), VT_UI1, 0, S_OK, "ui1 255"},
      {Number(-1), VT_UI1, 0, DISP_E_OVERFLOW, ""},
      {Number(0.1), VT_BSTR, 0, S_OK, "\"0.1\""},
      {Number(1.0 / 3.0), VT_BSTR, 0, S_OK, "\"0.333333333333333\""},  // 15 digits
      {Number(1e20), VT_BSTR, 0, S_OK, "\"1E+20\""},
      {Number(0), VT_BOOL, 0, S_OK, "bool 0"},
      {Number(0.5), VT_BOOL, 0, S_OK, "bool -1"},
      {Text(" 12.5 "), VT_R8, 0, S_OK, "r8 12.500000"},
      {Text("1,5"), VT_R8, 0, DISP_E_TYPEMISMATCH, ""},  // the "C" locale only
      {Text("abc"), VT_I4, 0, DISP_E_TYPEMISMATCH, ""},
      {Text("1e400"), VT_R8, 0, DISP_E_OVERFLOW, ""},
      {Text("true"), VT_BOOL, 0, S_OK, "bool -1"},
      {Text("False"), VT_BOOL, 0, S_OK, "bool 0"},
      {Text("True"), VT_I4, 0, DISP_E_TYPEMISMATCH, ""},
      {Of(VT_BOOL, 1), VT_BSTR, 0, S_OK, "\"-1\""},
      {Of(VT_BOOL, 1), VT_BSTR, VARIANT_ALPHABOOL, S_OK, "\"True\""},
      {Of(VT_BOOL, 1), VT_I4, 0, S_OK, "i4 -1"},
      {Of(VT_EMPTY), VT_I4, 0, S_OK, "i4 0"},
      {Of(VT_EMPTY), VT_BSTR, 0, S_OK, "\"\""},
      {Of(VT_NULL), VT_I4, 0, DISP_E_TYPEMISMATCH, ""},
      {Of(VT_ERROR, DISP_E_PARAMNOTFOUND), VT_ERROR, 0, S_OK, "error 2147614724"},
      {Of(VT_ERROR, DISP_E_PARAMNOTFOUND), VT_I4, 0, DISP_E_TYPEMISMATCH, ""},
      {Of(VT_I4, 1), VT_DATE, 0, DISP_E_BADVARTYPE, ""},
  };
  // Not const, because each source is cleared after its case to free its text.
  for (Case& c : cases) {
    std::string what = Shown(c.source) + " -> vt " + std::to_string(c.target);
    VARIANT out;
    VariantInit(&out);
    // On failure out must stay VT_EMPTY, as it was set before the call.
    EXPECT_EQ(VariantChangeType(&out, &c.source, c.flags, c.target), c.answer) << what;
    if (c.answer == S_OK) {
      EXPECT_EQ(out.vt, c.target) << what;
      EXPECT_EQ(Shown(out), c.result) << what;
    } else {
      EXPECT_EQ(out.vt, VT_EMPTY) << what;  // left as it was
    }
    // Both VARIANTs are cleared every pass, so no text outlives its case.
    VariantClear(&out);
    VariantClear(&c.source);
  }
}

TEST(VariantTest, ChangeTypeInPlaceReadsReferencesAndAsksObjectsForTheirValue) {
  VARIANT v = Text("17");
  // Source and destination are the same VARIANT: the string is read before it is freed.
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);  // the text is freed
  EXPECT_EQ(Shown(v), "i4 17");

  // A VT_BYREF source is converted from the double it points at, which the call leaves untouched.
  double number = 2.75;
  VARIANT byRef;
  VariantInit(&byRef);
  byRef.vt = VT_BYREF | VT_R8;
  byRef.pdblVal = &number;
  ASSERT_EQ(VariantChangeType(&v, &byRef, 0, VT_BSTR), S_OK);
  EXPECT_EQ(Shown(v), "\"2.75\"");
  VariantClear(&v);

  int destroyed = 0;
  VARIANT object;
  VariantInit(&object);
  object.vt = VT_DISPATCH;
  object.pdispVal = new Probe(&destroyed, 9);
  // Without flags a VT_DISPATCH is asked for its value property, which Probe answers with 9;
  // VARIANT_NOVALUEPROP forbids that call, hence the mismatch.
  ASSERT_EQ(VariantChangeType(&v, &object, 0, VT_R8), S_OK);
  EXPECT_EQ(Shown(v), "r8 9.000000");
  EXPECT_EQ(VariantChangeType(&v, &object, VARIANT_NOVALUEPROP, VT_R8), DISP_E_TYPEMISMATCH);
  // VT_UNKNOWN yields the same object with a reference added, which the clear on the next line
  // releases before object's own.
  ASSERT_EQ(VariantChangeType(&v, &object, 0, VT_UNKNOWN), S_OK);
  EXPECT_EQ(v.punkVal, static_cast<IUnknown*>(object.pdispVal));
  VariantClear(&v);
  VariantClear(&object);
  EXPECT_EQ(destroyed, 1);
}

TEST(VariantTest, DispGetParamFindsArgumentsByPositionOrName) {
  // Open("Book.xls", 3) with a named argument 5 = TRUE: named ones first, then the
  // positional ones last first.
  VARIANT args[] = {Of(VT_BOOL, 1), Of(VT_I4, 3), Text("Book.xls")};
  DISPID named[] = {5};
  DISPPARAMS call{args, named, 3, 1};
  VARIANT value;
  UINT argErr = 99;
  // rgvarg lists named arguments first, then positional ones from last to first, so position 0 is
  // rgvarg[2], position 1 is rgvarg[1] and the named DISPID 5 is rgvarg[0]; each is converted to
  // the asked type.
  ASSERT_EQ(DispGetParam(&call, 0, VT_BSTR, &value, &argErr), S_OK);
  EXPECT_EQ(Shown(value), "\"Book.xls\"");
  VariantClear(&value);
  ASSERT_EQ(DispGetParam(&call, 1, VT_R8, &value, &argErr), S_OK);
  EXPECT_EQ(Shown(value), "r8 3.000000");
  ASSERT_EQ(DispGetParam(&call, 5, VT_BOOL, &value, &argErr), S_OK);
  EXPECT_EQ(Shown(value), "bool -1");
  // Three arguments minus one named leaves two positional ones; a missing argument leaves argErr
  // untouched.
  EXPECT_EQ(DispGetParam(&call, 2, VT_I4, &value, &argErr), DISP_E_PARAMNOTFOUND);  // only two positional
  EXPECT_EQ(argErr, 99u);
  // A text that is no number fails the conversion: argErr gets that argument's index in rgvarg,
  // and value stays VT_EMPTY.
  EXPECT_EQ(DispGetParam(&call, 0, VT_I4, &value, &argErr), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(argErr, 2u);  // the index in rgvarg
  EXPECT_EQ(value.vt, VT_EMPTY);

  // A property put carries its value as the named argument DISPID_PROPERTYPUT.
  VARIANT put[] = {Of(VT_BOOL, 0)};
  DISPID putName[] = {DISPID_PROPERTYPUT};
  DISPPARAMS putCall{put, putName, 1, 1};
  // DISPID_PROPERTYPUT is a negative DISPID, passed through the unsigned position parameter to
  // select the named argument; position 0 is not found because the only argument is named.
  ASSERT_EQ(DispGetParam(&putCall, static_cast<UINT>(DISPID_PROPERTYPUT), VT_BOOL, &value, nullptr), S_OK);
  EXPECT_EQ(Shown(value), "bool 0");
  EXPECT_EQ(DispGetParam(&putCall, 0, VT_BOOL, &value, nullptr), DISP_E_PARAMNOTFOUND);
  // args are cleared here to free the text; put holds only a VT_BOOL.
  for (VARIANT& arg : args) VariantClear(&arg);
}

// Each test starts with no running objects and OLE not started on this thread.
class RunningObjectTest : public ::testing::Test {
 protected:
  // Reset before and after, so registrations, start-up counts and an injected failure never carry
  // from one test into the next.
  void SetUp() override { qvole::ResetOle(); }
  void TearDown() override { qvole::ResetOle(); }
};

// The flow follows Excel and the add-in: Excel registers its application, and the add-in looks it
// up by class and asks for IDispatch.
TEST_F(RunningObjectTest, TheAddInFindsTheApplicationThatExcelRegistered) {
  IUnknown* found = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(GetActiveObject(qvole::CLSID_ExcelApplication8, nullptr, &found), CO_E_NOTINITIALIZED);
  EXPECT_EQ(found, nullptr);

  int destroyed = 0;
  Probe* application = new Probe(&destroyed);
  DWORD cookie = 0;
  // Registering as Excel also starts OLE on the thread, which the following OleInitialize reports
  // with S_FALSE; the table's reference brings the count to 2.
  ASSERT_EQ(qvole::RegisterExcelApplication(application, 8, &cookie), S_OK);
  EXPECT_EQ(application->References(), 2u);    // the table holds one
  EXPECT_EQ(OleInitialize(nullptr), S_FALSE);  // Excel started OLE on this thread already

  // The lookup adds a reference (3) and the query another (4); releasing the IUnknown brings it
  // back to 3.
  ASSERT_EQ(GetActiveObject(qvole::CLSID_ExcelApplication8, nullptr, &found), S_OK);
  EXPECT_EQ(found, static_cast<IUnknown*>(application));
  void* dispatch = nullptr;
  ASSERT_EQ(found->QueryInterface(IID_IDispatch, &dispatch), S_OK);
  found->Release();  // as the add-in does once it holds IDispatch
  EXPECT_EQ(application->References(), 3u);
  // Only the class for version 8 was registered, so a lookup of version 7 fails and nulls the out
  // pointer.
  EXPECT_EQ(GetActiveObject(qvole::CLSID_ExcelApplication7, nullptr, &found), MK_E_UNAVAILABLE);
  EXPECT_EQ(found, nullptr);

  // Revoking drops the table's reference, leaving dispatch's and the creator's; a cookie works
  // once only.
  EXPECT_EQ(RevokeActiveObject(cookie, nullptr), S_OK);
  EXPECT_EQ(RevokeActiveObject(cookie, nullptr), E_INVALIDARG);
  EXPECT_EQ(GetActiveObject(qvole::CLSID_ExcelApplication8, nullptr, &found), MK_E_UNAVAILABLE);
  EXPECT_EQ(application->References(), 2u);
  static_cast<IDispatch*>(dispatch)->Release();
  application->Release();
  EXPECT_EQ(destroyed, 1);
}

TEST_F(RunningObjectTest, TheFirstObjectOfAClassIsHandedOutUntilItIsRevoked) {
  ASSERT_EQ(OleInitialize(nullptr), S_OK);
  int destroyed = 0;
  Probe* first = new Probe(&destroyed, 1);
  Probe* second = new Probe(&destroyed, 2);
  DWORD firstCookie = 0, secondCookie = 0;
  const CLSID& excel7 = qvole::ExcelApplicationClassId(7);
  // A weak registration takes no reference; a second registration of the same class still gets its
  // own cookie, but answers MK_S_MONIKERALREADYREGISTERED, and lookups keep handing out the first
  // object until it is revoked.
  EXPECT_EQ(RegisterActiveObject(first, excel7, ACTIVEOBJECT_WEAK, &firstCookie), S_OK);
  EXPECT_EQ(first->References(), 1u);  // weak: no reference held
  EXPECT_EQ(RegisterActiveObject(second, excel7, ACTIVEOBJECT_STRONG, &secondCookie), MK_S_MONIKERALREADYREGISTERED);
  EXPECT_NE(firstCookie, secondCookie);

  IUnknown* found = nullptr;
  ASSERT_EQ(GetActiveObject(excel7, nullptr, &found), S_OK);
  EXPECT_EQ(found, static_cast<IUnknown*>(first));
  found->Release();
  ASSERT_EQ(RevokeActiveObject(firstCookie, nullptr), S_OK);
  ASSERT_EQ(GetActiveObject(excel7, nullptr, &found), S_OK);
  EXPECT_EQ(found, static_cast<IUnknown*>(second));
  found->Release();

  // Revoking the strong registration gives its reference back.
  EXPECT_EQ(second->References(), 2u);
  ASSERT_EQ(RevokeActiveObject(secondCookie, nullptr), S_OK);
  EXPECT_EQ(second->References(), 1u);
  // first never had a reference beyond the creator's, so each of these releases ends one Probe.
  first->Release();
  second->Release();
  EXPECT_EQ(destroyed, 2);
}

TEST_F(RunningObjectTest, BadArgumentsAndAThreadWithoutOleAreRefused) {
  int destroyed = 0;
  Probe* object = new Probe(&destroyed);
  DWORD cookie = 0;
  // Without OLE or COM started, the registration is refused before any reference is taken.
  EXPECT_EQ(RegisterActiveObject(object, qvole::CLSID_ExcelApplication8, 0, &cookie), CO_E_NOTINITIALIZED);
  EXPECT_EQ(object->References(), 1u);
  // CoInitialize is enough for the table: the refusals below come from the bad arguments, not from
  // start-up.
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(RegisterActiveObject(nullptr, qvole::CLSID_ExcelApplication8, 0, &cookie), E_INVALIDARG);
  EXPECT_EQ(RegisterActiveObject(object, qvole::CLSID_ExcelApplication8, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(qvole::RegisterExcelApplication(nullptr, 8, &cookie), E_INVALIDARG);
  EXPECT_EQ(GetActiveObject(qvole::CLSID_ExcelApplication8, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(RevokeActiveObject(12345, nullptr), E_INVALIDARG);
  // This CoUninitialize balances the single CoInitialize, so the thread is back to no start-up and
  // OleInitialize counts as a first one.
  CoUninitialize();
  EXPECT_EQ(OleInitialize(nullptr), S_OK);  // counted: the thread had none left
  object->Release();
  EXPECT_EQ(destroyed, 1);
}

TEST_F(RunningObjectTest, AnInjectedStartUpFailureIsAnsweredOnceAndInitialisesNothing) {
  // The injected failure applies only to the next OleInitialize, and after it the thread counts as
  // not started.
  qvole::FailNextOleInitialize(E_OUTOFMEMORY);
  EXPECT_EQ(OleInitialize(nullptr), E_OUTOFMEMORY);
  IUnknown* found = nullptr;
  EXPECT_EQ(GetActiveObject(qvole::CLSID_ExcelApplication8, nullptr, &found), CO_E_NOTINITIALIZED);
  EXPECT_EQ(OleInitialize(nullptr), S_OK);  // the next one starts OLE as usual
}

}  // namespace
