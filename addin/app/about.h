// The About box (dialog 130): bitmap 178, the version and build date, the notice lines
// and the list of the add-in's modules.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/cstr.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_dialog.h"

class DialogAbout : public Dialog {
 public:
  // One line of the module list: the module's name and its version text ("v1.32").
  struct ModuleLine {
    CStr name;
    CStr version;
  };

  static constexpr UINT kTemplateId = 130;
  static constexpr UINT kBitmapId = 178;

  // versionHundredths: 132 for 1.32. A missing bitmap draws nothing.
  DialogAbout(CWnd* parent, int32_t versionHundredths, const char* buildDate, std::vector<ModuleLine> modules);
  // The same with the lines of the add-in's registered modules.
  DialogAbout(CWnd* parent, int32_t versionHundredths, const char* buildDate);

  // One line per module of the add-in's module list, in its order.
  static std::vector<ModuleLine> RegisteredModules();

  LRESULT OnPaintMessage(WPARAM, LPARAM);

 private:
  CXDib m_bitmap;
  int32_t m_version;
  CStr m_buildDate;
  std::vector<ModuleLine> m_modules;

  DECLARE_MESSAGE_MAP()
};

// String-table ids of the About box.
enum : uint32_t {
  IDS_ABOUT_NOTICE = 4,
  IDS_ABOUT_MODULES = 6,
  IDS_ABOUT_VERSION = 8,
  IDS_ABOUT_COPYRIGHT = 16,
  IDS_ABOUT_LICENCE = 17,
};
