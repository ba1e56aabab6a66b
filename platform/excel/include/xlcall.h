// The Excel C API as the add-in and the simulated Excel share it: the XLOPER value,
// references, type codes, ownership bits, error and return codes, and the function
// numbers of Excel's worksheet functions, macro commands and special calls.
//
// The layout follows the 32-bit API: an XLOPER is an 8-byte value union followed by the
// 16-bit type word, a reference area (XLREF) is six bytes. Pointers keep this machine's
// size, so that the add-in and the host pass them unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

// The Windows base types the API uses, identical to the Windows stand-in's own
// declarations (a repeated typedef of the same type is allowed).
typedef uint8_t BYTE;
// Fixed-width types give the sizes the API expects on every platform: WORD is 16 bits and DWORD 32
// bits, so row numbers, counts and sheet ids have the same width in the add-in and in the host.
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef char* LPSTR;
typedef void* HANDLE;

#pragma pack(push, 2)
// One rectangular area, named by its first and last row and first and last column. A single cell
// has rwFirst == rwLast and colFirst == colLast. Under the 2-byte packing the struct is 2 + 2 + 1
// + 1 = 6 bytes with no padding. Columns are a BYTE, so they run from 0 to 255.
typedef struct xlref {
  WORD rwFirst;
  WORD rwLast;
  BYTE colFirst;
  BYTE colLast;
} XLREF, *LPXLREF;

// The areas of a multi-area reference. `count` says how many XLREFs follow, and the one-element
// array is the trailing-array idiom. A block for n areas therefore needs sizeof(XLMREF) + (n - 1)
// * sizeof(XLREF) bytes. Under the packing, the areas start at offset 2, right after `count`.
typedef struct xlmref {
  WORD count;
  XLREF reftbl[1];  // really `count` areas
} XLMREF, *LPXLMREF;
#pragma pack(pop)

// One Excel value of any type: xltype says which union member is live, and only that member may be
// read. The struct lies outside the packed region, so it takes the compiler's natural alignment.
typedef struct xloper {
  union {
    double num;  // xltypeNum
    LPSTR str;   // xltypeStr: counted string, first byte the length
    WORD xbool;  // xltypeBool
    WORD err;    // xltypeErr
    short w;     // xltypeInt
    // The 2-byte count plus the packed 6-byte XLREF make this member 8 bytes.
    struct {
      WORD count;  // always 1
      XLREF ref;
    } sref;  // xltypeSRef
    // A reference on the sheet given by idSheet, which may hold several areas. The areas are not
    // stored in the XLOPER: lpmref points to a separate XLMREF.
    struct {
      XLMREF* lpmref;
      DWORD idSheet;
    } mref;  // xltypeRef
    // A block of rows * columns XLOPERs at lparray. For example, rows 2 and columns 3 give 6
    // elements. Each element is a full XLOPER with its own type word.
    struct {
      struct xloper* lparray;
      WORD rows;
      WORD columns;
    } array;  // xltypeMulti
    // xlflow holds one of the flow codes defined below, and valflow is read through the member
    // that goes with that code.
    struct {
      union {
        short level;    // xlflowRestart
        short tbctrl;   // xlflowPause
        DWORD idSheet;  // xlflowGoto
      } valflow;
      WORD rw;
      BYTE col;
      BYTE xlflow;
    } flow;  // xltypeFlow
    // lpbData and hdata share storage, so only one of them is meaningful at a time. cbData gives
    // the length in bytes.
    struct {
      union {
        BYTE* lpbData;
        HANDLE hdata;
      } h;
      int32_t cbData;
    } bigdata;  // xltypeBigData
  } val;
  // The type code, possibly with an ownership bit OR'ed in. Mask those bits off before comparing
  // with the type codes.
  WORD xltype;
} XLOPER, *LPXLOPER;

// Type codes.
#define xltypeNum 0x0001
// Each type code is a single bit, so a set of accepted types can be one mask: xltypeNum |
// xltypeStr is 0x0003.
#define xltypeStr 0x0002
#define xltypeBool 0x0004
#define xltypeRef 0x0008
#define xltypeErr 0x0010
#define xltypeFlow 0x0020
#define xltypeMulti 0x0040
// Missing and Nil carry no data in the union.
#define xltypeMissing 0x0080
#define xltypeNil 0x0100
#define xltypeSRef 0x0400
#define xltypeInt 0x0800
// Shares its bits with two other types: 0x0002 | 0x0800 = 0x0802. A single-bit test such as xltype
// & xltypeStr is therefore also true for big data, so compare the whole masked word instead.
#define xltypeBigData (xltypeStr | xltypeInt)

// Ownership bits of the type word.
#define xlbitXLFree 0x1000
// Both ownership bits lie above every type code (the highest is 0x0800), so xltype & ~(xlbitXLFree
// | xlbitDLLFree) recovers the type. For example, 0x4040 masks to 0x0040, which is xltypeMulti.
#define xlbitDLLFree 0x4000

// Error codes (xltypeErr).
#define xlerrNull 0
// These are plain values of val.err, not bits, so compare them with ==. xlerrValue (15) has all
// the bits of xlerrDiv0 (7) set. A zeroed err reads as xlerrNull.
#define xlerrDiv0 7
#define xlerrValue 15
#define xlerrRef 23
#define xlerrName 29
#define xlerrNum 36
#define xlerrNA 42

// Flow codes (xltypeFlow).
#define xlflowHalt 1
// The flow codes go in flow.xlflow, which is a BYTE; the largest code, 64, fits.
#define xlflowGoto 2
#define xlflowRestart 8
#define xlflowPause 16
#define xlflowResume 64

// Return codes of Excel4 and Excel4v.
#define xlretSuccess 0
// Excel4 and Excel4v return one of these codes. Each non-zero code is a distinct bit, and 0 means
// the call itself succeeded; an error value inside operRes is a separate matter.
#define xlretAbort 1
#define xlretInvXlfn 2
#define xlretInvCount 4
#define xlretInvXloper 8
#define xlretStackOvfl 16
#define xlretFailed 32
#define xlretUncalced 64

// Bits added to a function number.
#define xlCommand 0x8000
// These bits are OR'ed onto a function number. All of them lie above the largest number defined
// here (465), so they never collide with it. For example, xlcOpen is 1 | 0x8000 = 0x8001, and
// xlcOpen | xlPrompt is 0x9001.
#define xlSpecial 0x4000
#define xlIntl 0x2000
#define xlPrompt 0x1000

// Special functions.
#define xlFree (0 | xlSpecial)
// Special calls carry only the xlSpecial bit on a small index: xlFree is 0x4000 and xlCoerce is
// 0x4002.
#define xlStack (1 | xlSpecial)
#define xlCoerce (2 | xlSpecial)
#define xlSet (3 | xlSpecial)
#define xlSheetId (4 | xlSpecial)
#define xlSheetNm (5 | xlSpecial)
#define xlAbort (6 | xlSpecial)
#define xlGetInst (7 | xlSpecial)
#define xlGetHwnd (8 | xlSpecial)
#define xlGetName (9 | xlSpecial)
#define xlEnableXLMsgs (10 | xlSpecial)
#define xlDisableXLMsgs (11 | xlSpecial)
#define xlDefineBinaryName (12 | xlSpecial)
#define xlGetBinaryName (13 | xlSpecial)

// Worksheet and macro-sheet functions.
#define xlfCount 0
// Worksheet and macro-sheet function numbers carry no flag bit, so their value is the plain
// number, starting with xlfCount at 0.
#define xlfIsna 2
#define xlfIserror 3
#define xlfSum 4
#define xlfAverage 5
#define xlfMin 6
#define xlfMax 7
#define xlfRow 8
#define xlfColumn 9
#define xlfNa 10
#define xlfText 48
#define xlfGoto 53
#define xlfHalt 54
#define xlfNow 74
#define xlfAreas 75
#define xlfRows 76
#define xlfColumns 77
#define xlfOffset 78
#define xlfAbsref 79
#define xlfRelref 80
#define xlfArgument 81
#define xlfError 84
#define xlfType 86
#define xlfEcho 87
#define xlfSetName 88
#define xlfCaller 89
#define xlfDeref 90
#define xlfWindows 91
#define xlfDocuments 93
#define xlfActiveCell 94
#define xlfSelection 95
#define xlfResult 96
#define xlfGetFormula 106
#define xlfGetName 107
#define xlfNames 122
#define xlfGetDef 145
#define xlfReftext 146
#define xlfTextref 147
#define xlfIndirect 148
#define xlfRegister 149
#define xlfCall 150
#define xlfAddBar 151
#define xlfAddMenu 152
#define xlfAddCommand 153
#define xlfEnableCommand 154
#define xlfCheckCommand 155
#define xlfRenameCommand 156
#define xlfShowBar 157
#define xlfDeleteMenu 158
#define xlfDeleteCommand 159
#define xlfGetChartItem 160
#define xlfDialogBox 161
#define xlfCounta 169
#define xlfCancelKey 170
#define xlfGetBar 182
#define xlfGetCell 185
#define xlfGetWorkspace 186
#define xlfGetWindow 187
#define xlfGetDocument 188
#define xlfGetNote 191
#define xlfDeleteBar 200
#define xlfUnregister 201
#define xlfGetObject 246
#define xlfAddToolbar 253
#define xlfDeleteToolbar 254
#define xlfResetToolbar 256
#define xlfEvaluate 257
#define xlfGetToolbar 258
#define xlfGetTool 259
#define xlfAppTitle 262
#define xlfWindowTitle 263
#define xlfSaveToolbar 264
#define xlfEnableTool 265
#define xlfPressTool 266
#define xlfRegisterId 267
#define xlfGetWorkbook 268

// Macro commands.
#define xlcBeep (0 | xlCommand)
// xlcBeep is 0 | xlCommand, or 0x8000. Only the command bit tells it apart from xlfCount, so that
// bit must never be stripped from a command number.
#define xlcOpen (1 | xlCommand)
#define xlcOpenLinks (2 | xlCommand)
#define xlcCloseAll (3 | xlCommand)
#define xlcSave (4 | xlCommand)
#define xlcSaveAs (5 | xlCommand)
#define xlcFileDelete (6 | xlCommand)
#define xlcPageSetup (7 | xlCommand)
#define xlcPrint (8 | xlCommand)
#define xlcPrinterSetup (9 | xlCommand)
#define xlcSetPrintArea (11 | xlCommand)
#define xlcSetPrintTitles (12 | xlCommand)
#define xlcFont (15 | xlCommand)
#define xlcDisplay (16 | xlCommand)
#define xlcCalculateNow (20 | xlCommand)
#define xlcCalculation (21 | xlCommand)
#define xlcSort (28 | xlCommand)
#define xlcFormatNumber (31 | xlCommand)
#define xlcAlignment (32 | xlCommand)
#define xlcStyle (33 | xlCommand)
#define xlcBorder (34 | xlCommand)
#define xlcCellProtection (35 | xlCommand)
#define xlcColumnWidth (36 | xlCommand)
#define xlcUndo (37 | xlCommand)
#define xlcCut (38 | xlCommand)
#define xlcCopy (39 | xlCommand)
#define xlcPaste (40 | xlCommand)
#define xlcClear (41 | xlCommand)
#define xlcPasteSpecial (42 | xlCommand)
#define xlcEditDelete (43 | xlCommand)
#define xlcInsert (44 | xlCommand)
#define xlcFillRight (45 | xlCommand)
#define xlcFillDown (46 | xlCommand)
#define xlcClose (47 | xlCommand)
#define xlcDefineName (61 | xlCommand)
#define xlcCreateNames (62 | xlCommand)
#define xlcFormulaGoto (63 | xlCommand)
#define xlcFormulaFind (64 | xlCommand)
#define xlcSelectLastCell (65 | xlCommand)
#define xlcShowActiveCell (66 | xlCommand)
#define xlcGalleryArea (67 | xlCommand)
#define xlcGalleryBar (68 | xlCommand)
#define xlcGalleryColumn (69 | xlCommand)
#define xlcGalleryLine (70 | xlCommand)
#define xlcGalleryPie (71 | xlCommand)
#define xlcGalleryScatter (72 | xlCommand)
#define xlcCombination (73 | xlCommand)
#define xlcGridlines (76 | xlCommand)
#define xlcAxes (78 | xlCommand)
#define xlcLegend (79 | xlCommand)
#define xlcAttachText (80 | xlCommand)
#define xlcSelectChart (82 | xlCommand)
#define xlcSelectPlotArea (83 | xlCommand)
#define xlcPatterns (84 | xlCommand)
#define xlcMainChart (85 | xlCommand)
#define xlcScale (87 | xlCommand)
#define xlcFormatLegend (88 | xlCommand)
#define xlcFormatText (89 | xlCommand)
#define xlcHide (93 | xlCommand)
#define xlcUnhide (94 | xlCommand)
#define xlcWorkspace (95 | xlCommand)
#define xlcFormula (96 | xlCommand)
#define xlcFormulaFill (97 | xlCommand)
#define xlcFormulaArray (98 | xlCommand)
#define xlcActivate (103 | xlCommand)
#define xlcActivateNext (104 | xlCommand)
#define xlcActivatePrev (105 | xlCommand)
#define xlcSelect (109 | xlCommand)
#define xlcDeleteName (110 | xlCommand)
#define xlcDeleteFormat (111 | xlCommand)
#define xlcVline (112 | xlCommand)
#define xlcHline (113 | xlCommand)
#define xlcVpage (114 | xlCommand)
#define xlcHpage (115 | xlCommand)
#define xlcVscroll (116 | xlCommand)
#define xlcHscroll (117 | xlCommand)
#define xlcAlert (118 | xlCommand)
#define xlcNew (119 | xlCommand)
#define xlcCancelCopy (120 | xlCommand)
#define xlcShowClipboard (121 | xlCommand)
#define xlcMessage (122 | xlCommand)
#define xlcPasteLink (124 | xlCommand)
#define xlcAppActivate (125 | xlCommand)
#define xlcRowHeight (127 | xlCommand)
#define xlcFormatMove (128 | xlCommand)
#define xlcFormatSize (129 | xlCommand)
#define xlcSelectSpecial (132 | xlCommand)
#define xlcFreezePanes (135 | xlCommand)
#define xlcSplit (137 | xlCommand)
#define xlcOnWindow (138 | xlCommand)
#define xlcOnData (139 | xlCommand)
#define xlcDisableInput (140 | xlCommand)
#define xlcEcho (141 | xlCommand)
#define xlcOutline (142 | xlCommand)
#define xlcListNames (143 | xlCommand)
#define xlcFileClose (144 | xlCommand)
#define xlcSaveWorkbook (145 | xlCommand)
#define xlcOnTime (148 | xlCommand)
#define xlcWait (149 | xlCommand)
#define xlcFormatFont (150 | xlCommand)
#define xlcFillUp (151 | xlCommand)
#define xlcFillLeft (152 | xlCommand)
#define xlcNote (154 | xlCommand)
#define xlcShortMenus (155 | xlCommand)
#define xlcSetUpdateStatus (159 | xlCommand)
#define xlcColorPalette (161 | xlCommand)
#define xlcWindowRestore (163 | xlCommand)
#define xlcWindowMaximize (164 | xlCommand)
#define xlcCalculateDocument (167 | xlCommand)
#define xlcOnKey (168 | xlCommand)
#define xlcAppRestore (169 | xlCommand)
#define xlcAppMove (170 | xlCommand)
#define xlcAppSize (171 | xlCommand)
#define xlcAppMinimize (172 | xlCommand)
#define xlcAppMaximize (173 | xlCommand)
#define xlcBringToFront (174 | xlCommand)
#define xlcSendToBack (175 | xlCommand)
#define xlcMainChartType (185 | xlCommand)
#define xlcSelectEnd (187 | xlCommand)
#define xlcStandardFont (190 | xlCommand)
#define xlcShowDetail (204 | xlCommand)
#define xlcObjectProperties (207 | xlCommand)
#define xlcDuplicate (211 | xlCommand)
#define xlcApplyStyle (212 | xlCommand)
#define xlcAssignToObject (213 | xlCommand)
#define xlcHideObject (215 | xlCommand)
#define xlcShowToolbar (220 | xlCommand)
#define xlcPrintPreview (222 | xlCommand)
#define xlcShowLevels (224 | xlCommand)
#define xlcOnRecalc (227 | xlCommand)
#define xlcEditSeries (228 | xlCommand)
#define xlcDefineStyle (229 | xlCommand)
#define xlcCreateObject (236 | xlCommand)
#define xlcZoom (256 | xlCommand)
#define xlcWindowMinimize (260 | xlCommand)
#define xlcCustomizeToolbar (276 | xlCommand)
#define xlcAddTool (277 | xlCommand)
#define xlcOnDoubleclick (279 | xlCommand)
#define xlcOnEntry (280 | xlCommand)
#define xlcWorkbookAdd (281 | xlCommand)
#define xlcWorkbookMove (282 | xlCommand)
#define xlcWorkbookCopy (283 | xlCommand)
#define xlcWorkbookOptions (284 | xlCommand)
#define xlcSaveWorkspace (285 | xlCommand)
#define xlcChartWizard (288 | xlCommand)
#define xlcDeleteTool (289 | xlCommand)
#define xlcMoveTool (290 | xlCommand)
#define xlcWorkbookSelect (291 | xlCommand)
#define xlcWorkbookActivate (292 | xlCommand)
#define xlcAssignToTool (293 | xlCommand)
#define xlcCopyTool (295 | xlCommand)
#define xlcResetTool (296 | xlCommand)
#define xlcPasteTool (298 | xlCommand)
#define xlcWorkbookNew (302 | xlCommand)
#define xlcOnSheet (303 | xlCommand)
#define xlcOptionsCalculation (320 | xlCommand)
#define xlcOptionsEdit (321 | xlCommand)
#define xlcOptionsView (322 | xlCommand)
#define xlcAddinManager (323 | xlCommand)
#define xlcMenuEditor (324 | xlCommand)
#define xlcAttachToolbars (325 | xlCommand)
#define xlcOptionsChart (327 | xlCommand)
#define xlcEditTool (343 | xlCommand)
#define xlcChartTrend (350 | xlCommand)
#define xlcWorkbookInsert (354 | xlCommand)
#define xlcOptionsTransition (355 | xlCommand)
#define xlcOptionsGeneral (356 | xlCommand)
#define xlcDataLabel (379 | xlCommand)
#define xlcInsertTitle (380 | xlCommand)
#define xlcFontProperties (381 | xlCommand)
#define xlcMacroOptions (382 | xlCommand)
#define xlcWorkbookHide (383 | xlCommand)
#define xlcWorkbookUnhide (384 | xlCommand)
#define xlcWorkbookDelete (385 | xlCommand)
#define xlcWorkbookName (386 | xlCommand)
#define xlcSelectAll (396 | xlCommand)
#define xlcSaveCopyAs (456 | xlCommand)
#define xlcFormatChart (465 | xlCommand)

// The callback into Excel, exported by the callback library.
#if defined(_WIN32)
#define XLCALL_EXPORT __declspec(dllexport)
#else
// Outside Windows, default visibility keeps Excel4 and Excel4v exported from the shared library
// even when a build hides symbols by default.
#define XLCALL_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// C linkage keeps the names unmangled, so they can be found by name. The call runs function xlfn
// on `count` arguments taken from opers, writes the answer into operRes and returns one of the
// xlret codes.
XLCALL_EXPORT int Excel4v(int xlfn, LPXLOPER operRes, int count, LPXLOPER opers[]);
// The same call with the argument pointers passed as varargs. Each of the `count` extra arguments
// must be an LPXLOPER, because nothing checks their types.
XLCALL_EXPORT int Excel4(int xlfn, LPXLOPER operRes, int count, ...);
}
