// The folders of the add-in's data files.
#include "xll/xlfolders.h"

CStr theAddinFolder;
CStr theSystemFolder;
CStr theTemplateFolder;
CStr theTutorialHelpPath;
