// The automation bridge XlDispatch against a probe object: references balance through
// copies, moves and the objects a call hands back; a server's exception arrives with
// its text; GetDispatchItem alone swallows failures; arguments arrive as written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/xl_dispatch.h"
#include "framework/exception.h"
#include "ole_host.h"

namespace {

// Members: 1 answers a new probe (an object); 2 raises with a description; 3 fails
// with DISP_E_TYPEMISMATCH; 4 fails with E_OUTOFMEMORY; 5 answers its first argument
// as text; 6 is a Boolean property. Every object made counts itself while it lives.
class Probe : public qvole::DispatchObject {
 public:
  explicit Probe(int* alive) : m_alive(alive) { ++*m_alive; }
  bool flag = false;
  std::vector<std::string> calls;

 protected:
  ~Probe() override { --*m_alive; }
  HRESULT OnInvoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* error, UINT*) override {
    switch (id) {
      case 1:
        if (result) {
          result->vt = VT_DISPATCH;
          result->pdispVal = new Probe(m_alive);
        }
        return S_OK;
      case 2:
        return qvole::DispatchException(error, E_FAIL, "Probe", "The probe refused.");
      case 3:
        return DISP_E_TYPEMISMATCH;
      case 4:
        return E_OUTOFMEMORY;
      case 5: {
        VARIANT text;
        HRESULT got = DispGetParam(params, 0, VT_BSTR, &text, nullptr);
        if (FAILED(got)) return got;
        calls.push_back(qvole::FromBstr(text.bstrVal) + " of " + std::to_string(params->cArgs));
        if (result) VariantCopy(result, &text);
        VariantClear(&text);
        return S_OK;
      }
      case 6:
        if (flags & DISPATCH_PROPERTYPUT) {
          if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) return E_INVALIDARG;
          VARIANT value;
          HRESULT got = DispGetParam(params, static_cast<UINT>(DISPID_PROPERTYPUT), VT_BOOL, &value, nullptr);
          if (FAILED(got)) return got;
          flag = value.boolVal != VARIANT_FALSE;
          return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  int* m_alive;
};

// Runs f and answers "dispatch: TEXT", "ole: CODE", "memory" or "" for nothing thrown.
template <typename F>
std::string Failure(F f) {
  try {
    f();
  } catch (COleDispatchException* e) {
    std::string text = std::string("dispatch: ") + e->GetDescription();
    e->Delete();
    return text;
  } catch (COleException* e) {
    std::string text = "ole: " + std::to_string(static_cast<uint32_t>(e->GetCode()));
    e->Delete();
    return text;
  } catch (CMemoryException* e) {
    e->Delete();
    return "memory";
  }
  return "";
}

TEST(XlDispatchTest, ReferencesBalanceThroughHoldersAndTheObjectsCallsHandBack) {
  int alive = 0;
  Probe* probe = new Probe(&alive);
  {
    XlDispatch held(probe, false);  // lent: the holder takes no reference
    EXPECT_EQ(probe->References(), 1u);
    XlDispatch copy(held);  // a copy owns one
    EXPECT_EQ(probe->References(), 2u);
    XlDispatch assigned;
    assigned = copy;
    EXPECT_EQ(probe->References(), 3u);
    assigned = assigned;  // itself: nothing changes
    EXPECT_EQ(probe->References(), 3u);
    XlDispatch moved(std::move(assigned));
    EXPECT_TRUE(assigned.IsEmpty());
    EXPECT_EQ(probe->References(), 3u);

    XlDispatch child = held.GetDispatchProperty(1);
    XlDispatch other = held.CallDispatch(1);
    EXPECT_EQ(alive, 3);
    child.Release();
    EXPECT_TRUE(child.IsEmpty());
    EXPECT_EQ(alive, 2);
    XlDispatch item = held.GetDispatchItem(1, {"x"});
    EXPECT_EQ(alive, 3);
  }
  EXPECT_EQ(alive, 1);  // every child gone, the lent object untouched
  EXPECT_EQ(probe->References(), 1u);
  probe->Release();
  EXPECT_EQ(alive, 0);
}

TEST(XlDispatchTest, FailuresArriveAsTheFrameworksExceptions) {
  int alive = 0;
  Probe* probe = new Probe(&alive);
  XlDispatch link(probe, true);
  struct Case {
    const char* what;
    DISPID id;
    std::string failure;
  } cases[] = {
      {"the server's exception with its text", 2, "dispatch: The probe refused."},
      {"any other failing result", 3, "ole: " + std::to_string(static_cast<uint32_t>(DISP_E_TYPEMISMATCH))},
      {"out of memory", 4, "memory"},
      {"no such member", 99, "ole: " + std::to_string(static_cast<uint32_t>(DISP_E_MEMBERNOTFOUND))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Failure([&] { link.CallVoid(c.id); }), c.failure);
    EXPECT_EQ(Failure([&] { link.GetDispatchProperty(c.id); }), c.failure);
    // Only an item asked for swallows the failure: the holder is empty.
    XlDispatch item;
    EXPECT_EQ(Failure([&] { item = link.GetDispatchItem(c.id, {"Chart"}); }), "");
    EXPECT_TRUE(item.IsEmpty());
  }
  EXPECT_EQ(Failure([] { XlDispatch().CallVoid(1); }), "ole: " + std::to_string(static_cast<uint32_t>(E_UNEXPECTED)));
  EXPECT_EQ(alive, 1);
}

TEST(XlDispatchTest, ArgumentsAndPropertyPutsArriveAsWritten) {
  int alive = 0;
  Probe* probe = new Probe(&alive);
  XlDispatch link(probe, false);
  VARIANT answer = link.CallVariant(5, {"Caf\xE9"});
  ASSERT_EQ(answer.vt, VT_BSTR);
  EXPECT_EQ(qvole::FromBstr(answer.bstrVal), "Caf\xE9");  // Windows-1252 both ways
  XlVariantClear(&answer);
  EXPECT_EQ(answer.vt, VT_EMPTY);
  link.CallVoid(5, {"last", 2.5, int32_t{3}});  // the first written is the first read
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Caf\xE9 of 1", "last of 3"}));
  link.SetBoolProperty(6, true);
  EXPECT_TRUE(probe->flag);
  link.SetBoolProperty(6, false);
  EXPECT_FALSE(probe->flag);

  VARIANT moved = theVarTrue;
  VARIANT target;
  XlVariantMove(&target, &moved);
  EXPECT_EQ(moved.vt, VT_EMPTY);
  EXPECT_EQ(target.vt, VT_BOOL);
  EXPECT_EQ(theVarMissing.vt, VT_ERROR);
  EXPECT_EQ(theVarMissing.scode, DISP_E_PARAMNOTFOUND);
  probe->Release();
  EXPECT_EQ(alive, 0);
}

}  // namespace
