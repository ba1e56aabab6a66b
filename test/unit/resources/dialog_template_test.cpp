// The add-in's dialog templates as compiled from addin/resources/quorvex.rc.
#include <gtest/gtest.h>

#include <string>

#include "rcdata.h"

namespace {

// The auto-load dialog: its caption, the question, the check box 9001 and OK, and no
// Cancel button.
TEST(AddinDialogTemplates, AutoLoadDialogAsksOnceWithACheckBoxAndOk) {
  const rcdata::Dialog* dialog = rcdata::FindDialog("quorvex.xll", rcdata::Number(9000));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->caption, "Quorvex");
  ASSERT_EQ(dialog->Controls().size(), 3u);
  const rcdata::DialogControl& text = dialog->Controls()[0];
  EXPECT_EQ(text.controlClass.number, rcdata::kClassStatic);
  EXPECT_EQ(std::string(text.text.name),
            "To save time in future, Quorvex can automatically start when you start Excel.  This option is also "
            "available on the Tools | Add-Ins menu.");
  const rcdata::DialogControl& box = dialog->Controls()[1];
  EXPECT_EQ(box.id, 9001);
  EXPECT_EQ(box.controlClass.number, rcdata::kClassButton);
  EXPECT_EQ(box.style & 0xF, 3u);  // BS_AUTOCHECKBOX
  EXPECT_EQ(std::string(box.text.name), "Yes, start Quorvex when I start Excel");
  EXPECT_EQ(dialog->Controls()[2].id, 1);                                                    // IDOK
  for (const rcdata::DialogControl& control : dialog->Controls()) EXPECT_NE(control.id, 2);  // no IDCANCEL
}

}  // namespace
