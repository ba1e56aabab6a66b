// The library's DllMain: the framework starts the application object (InitInstance)
// when Windows loads the add-in, and ends it when the add-in is freed.
#include "framework/app.h"

QV_FRAMEWORK_DLLMAIN()
