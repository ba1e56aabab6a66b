// Category and Categories.
#include "core_support.h"

namespace core_test {
namespace {

using Labels = std::vector<std::string>;

// Label builds a category with a label only: no value kind and the missing value as its number.
// Number builds a category that has a numeric value.
Category* Label(const char* label) { return new Category(label, true, Category::ValueNone, theMissingValue, false); }
Category* Number(const char* label, double value) { return new Category(value, label, true); }

// Sorted adds put the missing category first, then labels compared without case, then valued
// categories. So B2 falls between b and c, and "one" (1) and "two" (2) follow every plain label.
TEST(CategoriesTest, SortedInsertOrdersLabelsWithoutCaseThenValues) {
  CRefPtr<Categories> set = new Categories(TypeNominal, nullptr);
  set->Add(Label("b"), true);
  set->Add(Label("A"), true);
  set->Add(Label("c"), true);
  EXPECT_EQ(DisplayOrder(*set), (Labels{"", "A", "b", "c"}));
  set->Add(Number("two", 2), true);
  set->Add(Number("one", 1), true);
  set->Add(Label("B2"), true);
  EXPECT_EQ(DisplayOrder(*set), (Labels{"", "A", "b", "B2", "c", "one", "two"}));
  // Unsorted additions keep the order of a header line.
  set->Add(Label("a0"), false);
  EXPECT_EQ(DisplayOrder(*set).back(), "a0");
  // Positions are renumbered so that each one equals its display index, even after an unsorted
  // add.
  for (int32_t i = 0; i < set->GetCount(); ++i) EXPECT_EQ(set->GetAt(i)->GetPosition(), i);
}

// Code 0 is the missing category's. Other codes are handed out in the order categories are added,
// whatever their display order.
TEST(CategoriesTest, CodesStayWithTheirCategoryAndFreedCodesAreReused) {
  CRefPtr<Categories> set = new Categories(TypeNominal, nullptr);
  CRefPtr<Category> low = set->Add(Label("Low"), true);
  CRefPtr<Category> high = set->Add(Label("High"), true);
  EXPECT_EQ(set->GetMissing()->GetCode(), 0);
  EXPECT_EQ(low->GetCode(), 1);
  EXPECT_EQ(high->GetCode(), 2);  // display order High, Low; codes unchanged
  set->Remove(low);
  // A removed category loses its code and its owner. Its code 1 stays empty until the next add
  // takes it.
  EXPECT_EQ(low->GetCode(), -1);
  EXPECT_EQ(low->GetOwner(), nullptr);
  EXPECT_EQ(set->GetByCode(1), nullptr);
  Category* medium = set->Add(Label("Medium"), true);
  EXPECT_EQ(medium->GetCode(), 1);
  EXPECT_EQ(DisplayOrder(*set), (Labels{"", "High", "Medium"}));

  CRefPtr<Categories> other = new Categories(TypeNominal, nullptr);
  // Removing a category the set does not own leaves both sets untouched.
  set->Remove(other->GetMissing());  // belongs to another set: ignored
  EXPECT_EQ(other->GetMissing()->GetOwner(), other.Get());
}

// A second label "Low", a second value 2, or a rename to "Low" each throw 8196, and afterwards the
// count, the stamp and the old label are all unchanged.
TEST(CategoriesTest, DuplicatesRaiseMessage8196AndChangeNothing) {
  CRefPtr<Categories> set = new Categories(TypeNominal, nullptr);
  set->Add(Label("Low"), true);
  CRefPtr<Category> two = set->Add(Number("2", 2), true);
  const uint32_t stamp = set->GetStamp();
  std::string text;
  EXPECT_EQ(ThrownCode([&] { set->Add(Label("Low"), true); }, &text), 8196);
  EXPECT_EQ(text, "Categories already has a category ''Low''");
  // "two" clashes with "2" on its value 2, not on its label.
  EXPECT_EQ(ThrownCode([&] { set->Add(Number("two", 2), true); }), 8196);  // same value
  EXPECT_EQ(ThrownCode([&] { two->SetLabel("Low", false); }), 8196);
  EXPECT_EQ(set->GetCount(), 3);
  EXPECT_EQ(set->GetStamp(), stamp);
  EXPECT_STREQ(two->GetLabel(), "2");
}

TEST(CategoriesTest, OrdinalTypeNeedsDistinctValues) {
  CRefPtr<Categories> set = new Categories(TypeNominal, nullptr);
  CRefPtr<Category> low = set->Add(Number("Low", 1), true);
  CRefPtr<Category> high = set->Add(Label("High"), true);
  // High has no value yet, so switching to ordinal throws 97 and the set stays nominal. Once High
  // has the value 3, the switch succeeds.
  EXPECT_EQ(ThrownCode([&] { set->SetType(TypeOrdinal); }), 97);
  EXPECT_EQ(set->GetType(), TypeNominal);
  high->SetNumber(3);
  set->SetType(TypeOrdinal);
  EXPECT_EQ(set->GetType(), TypeOrdinal);
  std::string text;
  // Under ordinal, the duplicate-value check runs first and throws 8196. Removing the value throws
  // 98. Neither attempt changes the value 3.
  EXPECT_EQ(ThrownCode([&] { high->SetValue(Category::ValueNumber, 1); }, &text), 8196);  // the value clashes first
  EXPECT_EQ(ThrownCode([&] { high->SetNumber(theMissingValue); }, &text), 98);
  EXPECT_EQ(high->GetValue(), 3.0);
}

TEST(CategoriesTest, TextsUsedCategoriesAndAssign) {
  CRefPtr<Categories> set = new Categories(TypeNominal, nullptr);
  CRefPtr<Category> yes = set->Add(new Category("Yes", true, Category::ValueBool, 1, false), true);
  CRefPtr<Category> low = set->Add(Label("Low"), true);
  // The text quotes the label and appends the value in parentheses. GetText(true) keeps only the
  // value part.
  EXPECT_STREQ(yes->GetText(), "category ''Yes' (=TRUE)'");
  EXPECT_STREQ(yes->GetText(true), "category '(=TRUE)'");
  EXPECT_STREQ(low->GetText(), "category ''Low''");
  EXPECT_EQ(set->GetUsed(), 0);
  low->SetOccurs();
  // GetUsed skips the missing category even when it is marked as occurring, so only Low is
  // counted.
  set->GetMissing()->SetOccurs();  // never counted
  CRefPtrArray used;
  EXPECT_EQ(set->GetUsed(&used), 1);
  EXPECT_EQ(used.GetAt(0), low.Get());
  EXPECT_STREQ(set->GetUsedText(), "Low");

  CRefPtr<Categories> edited = new Categories(TypeNominal, nullptr);
  edited->Add(new Category("Given", false, Category::ValueNone, theMissingValue, false), true);
  edited->Add(Number("Valued", 5), true);
  edited->Add(Label("Read"), true);
  // Assign replaces the set's categories with copies of the edited ones, sorted. Given and Valued
  // count as user-defined and Read does not.
  set->Assign(*edited, true);
  EXPECT_EQ(DisplayOrder(*set), (Labels{"", "Given", "Read", "Valued"}));
  EXPECT_TRUE(set->FindByLabel("Given")->IsUserDefined());
  EXPECT_TRUE(set->FindByValue(5)->IsUserDefined());
  EXPECT_FALSE(set->FindByLabel("Read")->IsUserDefined());
  // Yes has lost its owner, so the old categories have left the set.
  EXPECT_EQ(yes->GetOwner(), nullptr);  // the old ones left the set
}

}  // namespace
}  // namespace core_test
