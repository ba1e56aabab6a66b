// The folders of the add-in's data files, derived from the add-in's own file name when
// the library is loaded (XllQuorvex::InitInstance) and empty until then.
#pragma once

#include "foundation/cstr.h"

// The add-in file's folder, with a trailing backslash.
extern CStr theAddinFolder;
// theAddinFolder + "system\": help files, the tutorial workbook, "Examples\".
extern CStr theSystemFolder;
// theAddinFolder + "system\template\": the report templates.
extern CStr theTemplateFolder;
// theSystemFolder + "tutorial.hlp".
extern CStr theTutorialHelpPath;
