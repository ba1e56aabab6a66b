// The headless Windows stand-in: one header for the whole Windows API subset the
// system uses. Each area lives in its own header beside this one.
#pragma once

#include "win_types.h"
#if __has_include("win_user.h")
#include "win_user.h"
#endif
#if __has_include("win_gdi.h")
#include "win_gdi.h"
#endif
#if __has_include("win_registry.h")
#include "win_registry.h"
#endif
#if __has_include("win_files.h")
#include "win_files.h"
#endif
#if __has_include("win_module.h")
#include "win_module.h"
#endif
#if __has_include("win_system.h")
#include "win_system.h"
#endif
#if __has_include("win_controls.h")
#include "win_controls.h"
#endif
#include "win_commctrl.h"
#include "win_shell.h"
