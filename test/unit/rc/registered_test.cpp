// The fixture script, compiled by qvrc at build time and linked into this test,
// registers itself as module "rc_fixture.test"; the registry must hand back exactly
// what the script says.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "rcdata.h"

namespace {

constexpr std::string_view kModule = "rc_fixture.test";

TEST(RegisteredFixture, StringsAreWindows1252Bytes) {
  std::string_view text;
  ASSERT_TRUE(rcdata::FindString(kModule, 7, &text));
  EXPECT_EQ(text, std::string_view("Gr\xFC\xDF"
                                   "e \xB7 \xB7 \"quoted\"\n"));
  ASSERT_TRUE(rcdata::FindString("RC_FIXTURE.TEST", 8, &text));  // module names ignore case
  EXPECT_EQ(text, "second");
  EXPECT_FALSE(rcdata::FindString(kModule, 9, &text));
  EXPECT_FALSE(rcdata::FindString("other.module", 7, &text));
}

TEST(RegisteredFixture, MenuTree) {
  const rcdata::Menu* menu = rcdata::FindMenu(kModule, rcdata::Number(200));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->Items().size(), 2u);
  const rcdata::MenuItem& file = menu->Items()[0];
  EXPECT_EQ(file.text, "&File");
  EXPECT_EQ(file.flags, rcdata::kMenuPopup);
  ASSERT_EQ(file.Children().size(), 3u);
  EXPECT_EQ(file.Children()[0].text, "&Open...\tCtrl+O");
  EXPECT_EQ(file.Children()[0].id, 10u);
  EXPECT_EQ(file.Children()[0].flags, rcdata::kMenuGrayed);
  EXPECT_TRUE(file.Children()[1].IsSeparator());
  const rcdata::MenuItem& recent = file.Children()[2];
  EXPECT_EQ(recent.flags, rcdata::kMenuPopup | rcdata::kMenuInactive);
  ASSERT_EQ(recent.Children().size(), 1u);
  EXPECT_EQ(recent.Children()[0].id, 11u);
  EXPECT_EQ(recent.Children()[0].flags, rcdata::kMenuChecked);
  EXPECT_EQ(menu->Items()[1].flags, rcdata::kMenuHelp);
  EXPECT_EQ(rcdata::FindMenu(kModule, rcdata::Number(201)), nullptr);
}

TEST(RegisteredFixture, DialogTemplate) {
  const rcdata::Dialog* d = rcdata::FindDialog(kModule, rcdata::Number(300));
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->extended);
  // DS_MODALFRAME | WS_POPUP | WS_SYSMENU, plus WS_CAPTION for CAPTION and DS_SETFONT for FONT
  EXPECT_EQ(d->style, 0x80C800C0u);
  EXPECT_EQ(d->x, 10);
  EXPECT_EQ(d->cy, 90);
  EXPECT_EQ(d->helpId, 77u);
  EXPECT_EQ(d->caption, "Options");
  EXPECT_EQ(d->fontFace, "MS Sans Serif");
  EXPECT_EQ(d->fontSize, 8);
  EXPECT_EQ(d->fontWeight, 700);
  EXPECT_TRUE(d->fontItalic);
  EXPECT_EQ(d->fontCharset, 0);
  EXPECT_FALSE(d->HasMenu());
  ASSERT_EQ(d->Controls().size(), 4u);

  const rcdata::DialogControl& label = d->Controls()[0];
  EXPECT_TRUE(rcdata::SameId(label.controlClass, rcdata::Number(rcdata::kClassStatic)));
  EXPECT_EQ(label.text.name, "&Name:");
  EXPECT_EQ(label.id, -1);              // 32-bit ids in DIALOGEX
  EXPECT_EQ(label.style, 0x50020000u);  // WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT

  const rcdata::DialogControl& spin = d->Controls()[2];
  EXPECT_TRUE(rcdata::SameId(spin.controlClass, rcdata::Name("msctls_updown32")));
  EXPECT_EQ(spin.style, 0x50000020u);
  EXPECT_EQ(spin.exStyle, 0x00020000u);
  EXPECT_EQ(spin.helpId, 55u);
  EXPECT_EQ(spin.x, 170);
  EXPECT_EQ(spin.cx, 10);

  // A named dialog is found by its name in any case.
  const rcdata::Dialog* named = rcdata::FindDialog(kModule, rcdata::Name("Names"));
  ASSERT_NE(named, nullptr);
  EXPECT_FALSE(named->extended);
  EXPECT_EQ(named->style, 0x80880000u);  // no STYLE: WS_POPUP | WS_BORDER | WS_SYSMENU
  ASSERT_EQ(named->Controls().size(), 1u);
  EXPECT_TRUE(rcdata::SameId(named->Controls()[0].controlClass, rcdata::Number(rcdata::kClassButton)));
}

TEST(RegisteredFixture, FilesAreStoredAsWindowsHandsThemOut) {
  const rcdata::Binary* bmp = rcdata::FindBinary(kModule, rcdata::Number(rcdata::kTypeBitmap), rcdata::Number(178));
  ASSERT_NE(bmp, nullptr);
  // the BITMAPINFOHEADER first: the 14-byte file header is gone
  ASSERT_EQ(bmp->size, 48u);
  EXPECT_EQ(bmp->data[0], 40);
  EXPECT_EQ(bmp->data[4], 2);  // width
  EXPECT_EQ(bmp->data[42], 0xFF);

  const rcdata::Binary* avi = rcdata::FindBinary(kModule, rcdata::Name("avi"), rcdata::Number(31));
  ASSERT_NE(avi, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(avi->data), avi->size), std::string("RIFF\x04\0\0\0AVI ", 12));
  EXPECT_EQ(rcdata::FindBinary(kModule, rcdata::Number(rcdata::kTypeRcData), rcdata::Number(31)), nullptr);
}

}  // namespace
