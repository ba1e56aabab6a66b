// The functions the add-in library exports to Excel, and the static values they hand
// to Excel.
//
// Most exports run in the export frame (export_frame.h) and forward to a slot of the
// application object theXll. Nothing is thrown out of any of them.
#pragma once

#include <cstdint>

#include "xlcall.h"
#include "xll/xloper.h"

#define XLL_EXPORT extern "C" __attribute__((visibility("default")))

XLL_EXPORT int xlAutoOpen();
XLL_EXPORT int xlAutoClose();
XLL_EXPORT LPXLOPER xlAutoRegister(LPXLOPER procedure);
XLL_EXPORT int xlAutoAdd();
XLL_EXPORT int xlAutoRemove();
XLL_EXPORT LPXLOPER xlAddInManagerInfo(LPXLOPER action);
XLL_EXPORT void xlAutoFree(LPXLOPER value);
XLL_EXPORT LPXLOPER xlPreExecuteCommand(int32_t commandId);
XLL_EXPORT short xlExecuteCommand();
XLL_EXPORT short xlOnSheetActivated();
XLL_EXPORT short xlOnSheetDeactivated();
XLL_EXPORT short xlOnWindow();
XLL_EXPORT short xlOnTCard(int32_t code);
XLL_EXPORT short xlInitialiseOLE();

// Values handed to Excel; a later call overwrites them.
// The result of xlAutoRegister, and of xlAddInManagerInfo's failure path. Starts
// missing.
extern XlOper theRegisterResult;
// The result of xlPreExecuteCommand and xlAddInManagerInfo. Starts nil.
extern XlOper theCommandResult;
// The command id xlPreExecuteCommand keeps for the xlExecuteCommand that follows.
extern int32_t theCommandId;
// Set by xlInitialiseOLE: proves that an automation link talks to this Excel.
extern uint8_t theOleConfirmed;
