// XlOper: who owns what after copies, moves, resizing and coercion, and the value
// operations. Double frees and leaks show under the sanitizer build; Excel's own
// blocks are counted by the simulated Excel.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "foundation/dynarray.h"
#include "support_layer.h"
#include "xll/xlcall_layer.h"
#include "xll/xloper.h"
#include "xll/xlref.h"
#include "xll/xlsheet.h"

using namespace layer_test;

namespace {

class OperTest : public ExcelTest {
 protected:
  // A 2 x 1 array of the add-in holding a string and a number.
  static XlOper OwnArray() {
    XlOper array(2, 1);
    XlOper text("owned");
    static_cast<XLOPER&>(array.Element(0)) = text;  // the array takes the block over
    text.xltype = xltypeNil;
    array.Element(1).xltype = xltypeNum;
    array.Element(1).val.num = 7;
    return array;
  }
  // An array that Excel allocated (marked xlbitXLFree).
  XlOper ExcelArray() {
    data().SetValue(0, 0, simexcel::Value::Number(1));
    data().SetValue(1, 0, simexcel::Value::Text("two"));
    data().SetValue(2, 0, simexcel::Value::Number(3));
    XlRef ref(XlRect(XLREF{0, 2, 0, 0}), Data());
    XlOper values;
    ref.GetValues(values);
    return values;
  }
};

TEST_F(OperTest, StringsAreCutAt255Characters) {
  const std::string longText(300, 'x');
  XlOper fromC(longText.c_str());
  XlOper fromCStr{CStr(longText.c_str())};
  XlOper set;
  set.SetString(longText.c_str());
  for (const XlOper* v : {&fromC, &fromCStr, &set}) {
    ASSERT_EQ(v->xltype, xltypeStr);
    EXPECT_EQ(static_cast<unsigned char>(v->val.str[0]), 255);
    EXPECT_EQ(v->GetString(), CStr(std::string(255, 'x').c_str()));
  }
}

TEST_F(OperTest, CopyingAnArrayMovesOwnershipToExactlyOneSide) {
  XlOper source = OwnArray();
  XLOPER* elements = source.val.array.lparray;
  {
    XlOper copy;
    copy.CopyFrom(source, true);
    EXPECT_EQ(copy.xltype, xltypeMulti | xlbitDLLFree);
    EXPECT_EQ(source.xltype, xltypeMulti);  // now a view of the copy's block
    EXPECT_EQ(copy.val.array.lparray, elements);
    source.Free();  // a view frees nothing
    EXPECT_EQ(copy.GetText(), "{\"owned\"; 7}");
  }  // the copy frees the elements and the block once

  // Without take-over the copy is the view.
  XlOper owner = OwnArray();
  XlOper view;
  view.CopyFrom(owner, false);
  EXPECT_EQ(view.xltype, xltypeMulti);
  EXPECT_EQ(owner.xltype, xltypeMulti | xlbitDLLFree);
  view.Free();
  EXPECT_EQ(owner.GetText(), "{\"owned\"; 7}");

  // Strings and references are copied into the copy's own blocks.
  XlOper text("text");
  XlOper textCopy;
  textCopy.CopyFrom(text, true);
  EXPECT_NE(textCopy.val.str, text.val.str);
  EXPECT_TRUE(textCopy.Equals(text));
  textCopy.CopyFrom(textCopy, true);  // self-copy does nothing
  EXPECT_EQ(textCopy.GetString(), "text");
}

TEST_F(OperTest, ExcelsArrayTakenOverIsGivenBackOnce) {
  {
    XlOper excel = ExcelArray();
    ASSERT_EQ(excel.xltype, xltypeMulti | xlbitXLFree);
    XlOper holder;
    holder.CopyFrom(excel, true);
    EXPECT_EQ(excel.xltype, xltypeMulti);
    XlOper moved(std::move(holder));
    EXPECT_EQ(holder.xltype, xltypeNil);
    EXPECT_EQ(moved.xltype, xltypeMulti | xlbitXLFree);
    EXPECT_EQ(host().OutstandingBlocks(), 1u);
  }
  EXPECT_EQ(host().OutstandingBlocks(), 0u);
  EXPECT_EQ(host().BadFrees(), 0u);
}

TEST_F(OperTest, ResizeReallocatesOnlyTheAddinsOwnBlocks) {
  // The add-in's block: elements beyond the new count are freed, new ones are nil-typed 0.
  XlOper own = OwnArray();
  own.Resize(3, 2);
  EXPECT_EQ(own.xltype, xltypeMulti | xlbitDLLFree);
  EXPECT_EQ(own.GetRows(), 3);
  EXPECT_EQ(own.GetColumns(), 2);
  EXPECT_EQ(own.Element(0).xltype, xltypeStr);
  EXPECT_EQ(own.Element(5).xltype, 0);
  own.Resize(1, 1);  // drops the number and the empty elements
  EXPECT_EQ(own.GetText(), "{\"owned\"}");

  // Excel's block: the elements that fit are copied into a block of the add-in and
  // Excel gets its block back through xlFree.
  XlOper excel = ExcelArray();
  ASSERT_EQ(host().OutstandingBlocks(), 1u);
  excel.Resize(2, 1);
  EXPECT_EQ(excel.xltype, xltypeMulti | xlbitDLLFree);
  EXPECT_EQ(host().OutstandingBlocks(), 0u);
  EXPECT_EQ(host().BadFrees(), 0u);
  EXPECT_EQ(excel.GetText(), "{1; \"two\"}");

  // A view: the viewed array stays untouched.
  XlOper owner = OwnArray();
  XlOper view;
  view.CopyFrom(owner, false);
  view.Resize(4, 1);
  EXPECT_NE(view.val.array.lparray, owner.val.array.lparray);
  EXPECT_EQ(owner.GetRows(), 2);
  EXPECT_EQ(owner.GetText(), "{\"owned\"; 7}");
  view.Element(2).xltype = xltypeNil;
  view.Element(3).xltype = xltypeNil;
  EXPECT_EQ(view.GetText(), "{\"owned\"; 7; #EMPTY; #EMPTY}");

  // A value that is no array becomes a zero-filled one.
  XlOper number = XlOper::FromNumber(1);
  number.Resize(1, 3);
  EXPECT_EQ(number.GetElementCount(), 3);
  EXPECT_EQ(number.Element(2).xltype, 0);
}

TEST_F(OperTest, CoercionFailuresNameTheirReason) {
  data().SetValue(0, 0, simexcel::Value::Text("2.5"));
  XlRef cell(XlRect(XLREF{0, 0, 0, 0}), Data());
  XlRef twoCells(XlRect(XLREF{0, 1, 0, 0}), Data());

  // A single cell goes through Excel.
  XlOper number(cell, xltypeNum);
  EXPECT_TRUE(number.EqualsNumber(2.5));
  // A value that already has an accepted type is copied without a call.
  ClearLog();
  XlOper text("abc");
  XlOper same(text, xltypeStr | xltypeNum);
  EXPECT_TRUE(same.EqualsText("abc"));
  EXPECT_TRUE(Calls().empty());

  struct Case {
    const char* what;
    XlOper source;
    const char* message;
    int16_t excelError;
  };
  XlOper array(1, 2);
  array.Element(0).xltype = xltypeNil;
  array.Element(1).xltype = xltypeNil;
  XlOper twoCellRef;
  twoCellRef.CopyFrom(twoCells, false);
  XlOper missing;
  missing.xltype = xltypeMissing;
  Case cases[] = {
      {"two-cell reference", std::move(twoCellRef), "Unable to coerce array....", xlerrValue},
      {"two-element array", std::move(array), "Unable to coerce array....", xlerrValue},
      {"missing", std::move(missing), "Unable to coerce type", xlerrValue},
      {"error", XlOper::FromError(xlerrDiv0), "Unable to coerce type", xlerrDiv0},
  };
  for (Case& c : cases) {
    XlOper out = XlOper::FromNumber(1);
    try {
      out.Coerce(c.source, xltypeNum, false);
      ADD_FAILURE() << c.what << ": nothing thrown";
    } catch (XlException* e) {
      EXPECT_EQ(std::string(e->GetMessage().c_str()), c.message) << c.what;
      EXPECT_EQ(e->GetExcelError(), c.excelError) << c.what;
      e->Delete();
    }
    EXPECT_TRUE(out.EqualsError(xlerrValue)) << c.what << ": the value is #VALUE! after a failure";
  }
}

TEST_F(OperTest, EqualityComparesTypesAndValues) {
  XlOper upper("ABC\xC9");
  XlOper lower("abc\xE9");
  XlOper nil;
  XlOper otherNil;
  EXPECT_FALSE(upper.Equals(lower));
  EXPECT_TRUE(upper.Equals(lower, true));
  EXPECT_FALSE(XlOper("ab").Equals(XlOper("abc"), true));
  EXPECT_TRUE(nil.Equals(otherNil));
  EXPECT_FALSE(XlOper::FromNumber(1).Equals(XlOper::FromBool(true)));
  EXPECT_TRUE(XlOper::FromError(xlerrNA).EqualsError(xlerrNA));
  EXPECT_FALSE(XlOper::FromNumber(xlerrNA).EqualsError(xlerrNA));
  EXPECT_TRUE(XlOper::True.EqualsBool(true));
  EXPECT_TRUE(upper.EqualsText("ABC\xC9"));
  EXPECT_FALSE(upper.EqualsText("abc\xE9"));
  EXPECT_TRUE(XlOper("").IsEmpty());
  EXPECT_TRUE(nil.IsEmpty());
  EXPECT_FALSE(XlOper::FromNumber(0).IsEmpty());
  // The ownership bits never change what type a value is.
  XlOper flagged("abc");
  flagged.xltype |= xlbitDLLFree;
  EXPECT_TRUE(flagged.IsString());
  EXPECT_TRUE(flagged.Equals(XlOper("abc")));
}

TEST_F(OperTest, FormatTextUsesExcelsText) {
  EXPECT_EQ(XlOper::FromNumber(0.125).FormatText("0.00"), "0.13");
  EXPECT_EQ(CallsOf("TEXT").size(), 1u);
}

TEST_F(OperTest, AllocationFailureRaisesTheMemoryException) {
  SetAllocationFailureAfter(1);
  EXPECT_TRUE(ThrowsMemoryException([] { XlOper text("abc"); }));
  XlOper array(1, 1);
  SetAllocationFailureAfter(1);
  EXPECT_TRUE(ThrowsMemoryException([&] { array.Resize(2, 2); }));
  EXPECT_EQ(array.GetElementCount(), 1);  // unchanged
  SetAllocationFailureAfter(0);
}

}  // namespace
