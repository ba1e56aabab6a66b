// The framework in one header: application, windows, dialogs, graphics wrappers and the
// exception family.
#pragma once

#include "framework/app.h"
#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/exception.h"
#include "framework/gdi.h"
#include "framework/wnd.h"
