// CValue and CValueType.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <limits>
#include <memory>

#include "data/value.h"

namespace {

// A minimal CRefCounted subclass whose destructor bumps a static counter, so tests can see exactly
// when the last CValue holding it lets go, and whose own type tag lets IsObjectOfType be tested.
class Counted : public CRefCounted {
 public:
  // The address of this static function serves as the tag, unique to the class within the process,
  // so no tag numbers need to be assigned.
  static CTypeTag TypeTag() { return reinterpret_cast<CTypeTag>(&TypeTag); }
  // Matches its own tag first and otherwise defers to the base, so a Counted also answers to every
  // tag the base accepts.
  bool IsOfType(CTypeTag tag) const override { return tag == TypeTag() || CRefCounted::IsOfType(tag); }
  ~Counted() override { ++destroyed; }
  static int destroyed;
};
// Each test that reads the counter resets it first, so objects destroyed by earlier tests don't
// change the result.
int Counted::destroyed = 0;

// Reads the raw 16 bytes: the type code in bytes 0 to 3, a double or long from byte 8, and for an
// array the element count in bytes 4 to 7 with the items pointer at byte 8.
TEST(CValueTest, LayoutKeepsScalarsFromByteEightAndArrayCountsInBytesFourToSeven) {
  static_assert(sizeof(CValue) == 16);
  CValue value;
  value.SetDouble(2.5);
  unsigned char bytes[16];
  // Copying into a byte buffer and then into typed locals reads the layout without casting Bytes()
  // to other pointer types.
  std::memcpy(bytes, value.Bytes(), sizeof bytes);
  int32_t code;
  std::memcpy(&code, bytes, 4);
  EXPECT_EQ(code, TypeContinuous);
  double stored;
  std::memcpy(&stored, bytes + 8, 8);
  EXPECT_EQ(stored, 2.5);

  value.SetLong(-7);
  std::memcpy(bytes, value.Bytes(), sizeof bytes);
  int32_t storedLong;
  // Only four bytes are read at offset 8, so -7 coming back shows the long sits in the first four
  // bytes of the scalar slot.
  std::memcpy(&storedLong, bytes + 8, 4);
  EXPECT_EQ(storedLong, -7);

  double items[3] = {1, 2, 3};
  // Byte 8 is checked to equal items itself, so the array value keeps the caller's pointer and the
  // buffer must outlive it.
  CValue array(TypeContinuous | TypeArray, items, 3);
  std::memcpy(bytes, array.Bytes(), sizeof bytes);
  int32_t count;
  void* pointer;
  std::memcpy(&count, bytes + 4, 4);
  std::memcpy(&pointer, bytes + 8, sizeof pointer);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(pointer, items);
  // ElementPtr(2) steps two doubles past the stored pointer, reaching the third item, 3.0.
  EXPECT_EQ(*static_cast<double*>(array.ElementPtr(2)), 3.0);
}

// For a double, infinities and NaNs count as missing, while zero, negative zero, the largest
// finite double and the smallest denormal do not; theMissingValue is missing as well.
TEST(CValueTest, IsMissingForEmptyNullObjectsAndDoublesWithAllExponentBits) {
  struct Case {
    const char* what;
    double value;
    bool missing;
  } const cases[] = {
      {"+inf", std::numeric_limits<double>::infinity(), true},
      {"-inf", -std::numeric_limits<double>::infinity(), true},
      {"quiet NaN", std::numeric_limits<double>::quiet_NaN(), true},
      {"signalling NaN", std::numeric_limits<double>::signaling_NaN(), true},
      {"theMissingValue", theMissingValue, true},
      {"0.0", 0.0, false},
      {"-0.0", -0.0, false},
      {"DBL_MAX", DBL_MAX, false},
      {"denormal", 4.9e-324, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CValue value;
    value.SetDouble(c.value);
    EXPECT_EQ(value.IsMissing(), c.missing);
  }
  // A default value and one built from a null object pointer are both missing.
  EXPECT_TRUE(CValue().IsMissing());
  EXPECT_TRUE(CValue(static_cast<CRefCounted*>(nullptr)).IsMissing());
  // Floats, longs, bools, strings and codes are never missing here.
  const float nanFloat = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(CValue(TypeFloat, &nanFloat, 0).IsMissing());
  const int16_t zeroCode = 0;
  EXPECT_FALSE(CValue(TypeNominal, &zeroCode, 0).IsMissing());
  CValue text;
  text.SetString("");
  EXPECT_FALSE(text.IsMissing());
  CValue flag;
  flag.SetBool(false);
  EXPECT_FALSE(flag.IsMissing());
}

// For an array or a reference, only the first element decides; with no element at all (zero count,
// null items, null reference, null first object) the value is missing without any read.
TEST(CValueTest, IsMissingOfArraysAndReferencesTestsTheFirstElementAndNeverReadsAnAbsentOne) {
  double items[2] = {theMissingValue, 1.0};
  EXPECT_TRUE(CValue(TypeContinuous | TypeArray, items, 2).IsMissing());
  // Starting at items + 1 puts 1.0 first, so the missing value in slot 0 is out of view.
  EXPECT_FALSE(CValue(TypeContinuous | TypeArray, items + 1, 1).IsMissing());

  // No element to read: an empty heap block (any read is out of bounds under ASan),
  // a null items pointer, a null reference.
  std::unique_ptr<double[]> none(new double[0]);
  EXPECT_TRUE(CValue(TypeContinuous | TypeArray, none.get(), 0).IsMissing());
  // A null items pointer with a non-zero count is still missing, so the count alone never leads to
  // a read.
  EXPECT_TRUE(CValue(TypeContinuous | TypeArray, nullptr, 5).IsMissing());
  EXPECT_TRUE(CValue(TypeContinuous | TypeByRef).IsMissing());
  std::unique_ptr<CRefCounted*[]> noObjects(new CRefCounted*[0]);
  EXPECT_TRUE(CValue(TypeObject | TypeArray, noObjects.get(), 0).IsMissing());
  CRefCounted* nullObjects[1] = {nullptr};
  EXPECT_TRUE(CValue(TypeObject | TypeArray, nullObjects, 1).IsMissing());
}

// A value holding an object owns one reference: a copy adds one, SetObject(nullptr) drops it and
// makes the value empty, and the last holder leaving scope destroys the object.
TEST(CValueTest, ObjectValuesHoldOneReferenceAndNullBecomesEmpty) {
  Counted::destroyed = 0;
  // The object starts with no references; the CValue below takes the only one, so the test never
  // releases it directly.
  Counted* object = new Counted();
  {
    CValue value(object);
    EXPECT_EQ(value.GetType(), TypeObject);
    EXPECT_EQ(object->GetRefCount(), 1);
    CValue copy = value;
    EXPECT_EQ(object->GetRefCount(), 2);
    EXPECT_TRUE(copy == value);
    EXPECT_TRUE(copy.IsObjectOfType(Counted::TypeTag()));
    EXPECT_FALSE(CValue().IsObjectOfType(Counted::TypeTag()));
    copy.SetObject(nullptr);
    EXPECT_EQ(copy.GetType(), TypeEmpty);
    EXPECT_EQ(object->GetRefCount(), 1);
  }
  // Both holders have left the block, so the count reached zero and the destructor ran exactly
  // once.
  EXPECT_EQ(Counted::destroyed, 1);

  // The cast selects the object constructor; a null object gives TypeEmpty, and copying that stays
  // empty.
  CValue empty(static_cast<CRefCounted*>(nullptr));
  EXPECT_EQ(empty.GetType(), TypeEmpty);
  CValue copyOfEmpty(empty);
  EXPECT_EQ(copyOfEmpty.GetType(), TypeEmpty);
}

// Copies of a string share one block: clearing one holder leaves the text to the others, and
// equality compares the block, not the characters.
TEST(CValueTest, StringsShareTheirBlockAndCompareByIt) {
  CValue first;
  first.SetString("Weight");
  CValue copy = first;
  first.Clear();
  EXPECT_STREQ(copy.GetString(), "Weight");  // released only by its last holder

  CValue again;
  again.SetString("Weight");
  EXPECT_FALSE(again == copy);  // equal texts built separately
  CValue shared = copy;
  EXPECT_TRUE(shared == copy);
  // Passing the value's own text back in checks that the text survives being replaced by itself.
  shared.SetString(shared.GetString());  // from its own text
  EXPECT_STREQ(shared.GetString(), "Weight");
  EXPECT_TRUE(CValue() == CValue());
}

// Construction flattens its input: a by-reference double is read through and stored by value,
// count -1 takes count and items from another array value, and TypeValue adopts the nested value's
// type and its string.
TEST(CValueTest, ConstructionResolvesReferencesArraysAndNestedValues) {
  double number = 4.25;
  double* pointer = &number;
  // The constructor receives the address of the pointer, dereferences it, and drops TypeByRef, so
  // 4.25 is held by value.
  CValue resolved(TypeContinuous | TypeByRef, &pointer, 0);
  EXPECT_EQ(resolved.GetType(), TypeContinuous);
  EXPECT_EQ(resolved.GetDouble(), 4.25);

  double items[2] = {5, 6};
  CValue array(TypeContinuous | TypeArray, items, 2);
  CValue fromArray(TypeContinuous | TypeArray, &array, -1);  // count and items from the array value
  EXPECT_EQ(fromArray.GetCount(), 2);
  EXPECT_EQ(fromArray.GetPointer(), items);

  CValue inner;
  inner.SetString("nested");
  CValue outer(TypeValue, &inner, 0);
  EXPECT_EQ(outer.GetType(), TypeString);  // the nested value's own code replaces TypeValue
  inner.Clear();
  EXPECT_STREQ(outer.GetString(), "nested");

  // Clearing an array leaves its items alone.
  array.Clear();
  EXPECT_EQ(items[0], 5.0);
  EXPECT_EQ(items[1], 6.0);
}

// SizeOf(3) gives bytes for three elements: 2 each for nominal or ordinal codes (6), 8 per double
// (24), 4 per long or float (12), 1 per bool (3), a pointer each for references and objects. An
// array of doubles sizes as its elements. ListIndex puts nominal at 0, ordinal 1, string 3, long 4
// and every other type listed at 2.
TEST(CValueTypeTest, SizesAndListIndexes) {
  struct Case {
    const char* what;
    int32_t code;
    size_t sizeOfThree;
    int32_t listIndex;
  } const cases[] = {
      {"nominal", TypeNominal, 6, 0},
      {"ordinal", TypeOrdinal, 6, 1},
      {"continuous", TypeContinuous, 24, 2},
      {"string", TypeString, 3 * sizeof(CStr), 3},
      {"long", TypeLong, 12, 4},
      {"float", TypeFloat, 12, 2},
      {"bool", TypeBool, 3, 2},
      {"reference", TypeContinuous | TypeByRef, 3 * sizeof(void*), 2},
      {"object", TypeObject, 3 * sizeof(void*), 2},
      {"array of doubles", TypeContinuous | TypeArray, 24, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CValueType(c.code).SizeOf(3), c.sizeOfThree);
    EXPECT_EQ(CValueType(c.code).ListIndex(), c.listIndex);
  }
  EXPECT_EQ(CValueType(0x8000444).GetBase(), TypeContinuous);
  // Index 0 gives TypeNominal, 4 gives TypeLong and 5 gives TypeEmpty.
  EXPECT_EQ(GetVariableType(0), TypeNominal);
  EXPECT_EQ(GetVariableType(4), TypeLong);
  EXPECT_EQ(GetVariableType(5), TypeEmpty);
}

}  // namespace
