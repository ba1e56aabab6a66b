// The Setup API calls the installer makes: INF files of the Windows 4 style, file queues
// with their notifications, and install sections (files, INI entries, registry entries).
//
// Everything acts on the machine folder and the registry of the Windows stand-in. What is
// not offered answers a failure (see README.md).
#pragma once

#include "windows.h"

// Pointer forms the Setup API declarations use (the same types as elsewhere).
typedef void* PVOID;
// PINT receives SetupGetIntField's value, and PDWORD receives the buffer sizes the text readers
// report.
typedef UINT* PUINT;
typedef INT* PINT;
typedef DWORD* PDWORD;

// Handles are opaque pointers. The implementation accepts only those it handed out and has not yet
// closed, and answers ERROR_INVALID_HANDLE for anything else.
typedef void* HINF;
typedef void* HSPFILEQ;

// A position in an open INF. Inf and CurrentInf hold the handle, while Section and Line are
// zero-based indexes into the parsed sections and their lines; every read checks them again.
struct INFCONTEXT {
  void* Inf;
  void* CurrentInf;
  UINT Section;
  UINT Line;
};
typedef INFCONTEXT* PINFCONTEXT;

// SetupOpenInfFile styles.
#define INF_STYLE_NONE 0x00000000
#define INF_STYLE_OLDNT 0x00000001
// SetupOpenInfFileA accepts only this style, and only with a null class; any other style answers
// ERROR_WRONG_INF_STYLE.
#define INF_STYLE_WIN4 0x00000002

// Setup API errors (FormatMessage knows their texts).
#define APPLICATION_ERROR_MASK 0x20000000u
#define ERROR_SEVERITY_ERROR 0xC0000000u
// These codes carry both the error severity and the application bit, 0xC0000000 | 0x20000000 =
// 0xE0000000, so they stay apart from plain Win32 codes such as ERROR_CANCELLED.
#define ERROR_EXPECTED_SECTION_NAME 0xE0000000u
#define ERROR_BAD_SECTION_NAME_LINE 0xE0000001u
#define ERROR_SECTION_NAME_TOO_LONG 0xE0000002u
#define ERROR_GENERAL_SYNTAX 0xE0000003u
#define ERROR_WRONG_INF_STYLE 0xE0000100u
#define ERROR_SECTION_NOT_FOUND 0xE0000101u
#define ERROR_LINE_NOT_FOUND 0xE0000102u
#define ERROR_CANCELLED 1223L

// Install section parts (SetupInstallFromInfSection).
#define SPINST_LOGCONFIG 0x00000001
#define SPINST_INIFILES 0x00000002
#define SPINST_REGISTRY 0x00000004
#define SPINST_INI2REG 0x00000008
#define SPINST_FILES 0x00000010
// The union of the five parts above: 0x01 | 0x02 | 0x04 | 0x08 | 0x10 = 0x1F.
#define SPINST_ALL 0x0000001F

// Copy styles.
#define SP_COPY_DELETESOURCE 0x0000001
#define SP_COPY_REPLACEONLY 0x0000002
// Of these styles, the queue commit reads REPLACEONLY, NEWER, NOOVERWRITE and NOSKIP.
#define SP_COPY_NEWER 0x0000004
#define SP_COPY_NOOVERWRITE 0x0000008
#define SP_COPY_NOSKIP 0x0000400
#define SP_COPY_NOBROWSE 0x0008000

// Queue notifications and their answers.
#define SPFILENOTIFY_STARTQUEUE 0x00000001
#define SPFILENOTIFY_ENDQUEUE 0x00000002
#define SPFILENOTIFY_STARTSUBQUEUE 0x00000003
#define SPFILENOTIFY_ENDSUBQUEUE 0x00000004
#define SPFILENOTIFY_STARTDELETE 0x00000005
#define SPFILENOTIFY_ENDDELETE 0x00000006
#define SPFILENOTIFY_DELETEERROR 0x00000007
#define SPFILENOTIFY_STARTRENAME 0x00000008
#define SPFILENOTIFY_ENDRENAME 0x00000009
#define SPFILENOTIFY_RENAMEERROR 0x0000000a
// Each start, end and error trio must stay consecutive. The commit derives end and error as start
// + 1 and start + 2, so STARTCOPY 0x0b gives ENDCOPY 0x0c and COPYERROR 0x0d.
#define SPFILENOTIFY_STARTCOPY 0x0000000b
#define SPFILENOTIFY_ENDCOPY 0x0000000c
#define SPFILENOTIFY_COPYERROR 0x0000000d

// Passed as Param1 of the sub-queue notifications and as Param2 of the per-file start
// notifications.
#define FILEOP_COPY 0
#define FILEOP_RENAME 1
#define FILEOP_DELETE 2

#define FILEOP_ABORT 0
#define FILEOP_DOIT 1
#define FILEOP_SKIP 2
// Retry shares the value of DOIT, so an error notification answered with FILEOP_DOIT tries the
// operation again.
#define FILEOP_RETRY FILEOP_DOIT

// Reaches the callback through Param1 of per-file notifications. Win32Error holds the failure for
// error notifications and is zero for end notifications.
struct FILEPATHS_A {
  LPCSTR Target;
  LPCSTR Source;  // null for a deletion
  UINT Win32Error;
  DWORD Flags;
};
typedef FILEPATHS_A FILEPATHS;
typedef FILEPATHS_A* PFILEPATHS;

// What the answer means depends on the notification. Zero at a queue or sub-queue start cancels,
// and per-file notifications answer with a FILEOP_ value.
typedef UINT(CALLBACK* PSP_FILE_CALLBACK_A)(PVOID Context, UINT Notification, UINT_PTR Param1, UINT_PTR Param2);
typedef PSP_FILE_CALLBACK_A PSP_FILE_CALLBACK;

HINF WINAPI SetupOpenInfFileA(LPCSTR FileName, LPCSTR InfClass, DWORD InfStyle, PUINT ErrorLine);
void WINAPI SetupCloseInfFile(HINF InfHandle);

BOOL WINAPI SetupFindFirstLineA(HINF InfHandle, LPCSTR Section, LPCSTR Key, PINFCONTEXT Context);
BOOL WINAPI SetupGetLineByIndexA(HINF InfHandle, LPCSTR Section, DWORD Index, PINFCONTEXT Context);
LONG WINAPI SetupGetLineCountA(HINF InfHandle, LPCSTR Section);
BOOL WINAPI SetupGetLineTextA(PINFCONTEXT Context, HINF InfHandle, LPCSTR Section, LPCSTR Key, LPSTR ReturnBuffer,
                              DWORD ReturnBufferSize, PDWORD RequiredSize);
BOOL WINAPI SetupGetStringFieldA(PINFCONTEXT Context, DWORD FieldIndex, LPSTR ReturnBuffer, DWORD ReturnBufferSize,
                                 PDWORD RequiredSize);
BOOL WINAPI SetupGetMultiSzFieldA(PINFCONTEXT Context, DWORD FieldIndex, LPSTR ReturnBuffer, DWORD ReturnBufferSize,
                                  LPDWORD RequiredSize);
BOOL WINAPI SetupGetIntField(PINFCONTEXT Context, DWORD FieldIndex, PINT IntegerValue);
BOOL WINAPI SetupSetDirectoryIdA(HINF InfHandle, DWORD Id, LPCSTR Directory);

HSPFILEQ WINAPI SetupOpenFileQueue();
BOOL WINAPI SetupCloseFileQueue(HSPFILEQ QueueHandle);
// LayoutInfHandle must be null or the same handle as InfHandle; any other value answers
// ERROR_INVALID_PARAMETER.
BOOL WINAPI SetupInstallFilesFromInfSectionA(HINF InfHandle, HINF LayoutInfHandle, HSPFILEQ FileQueue,
                                             LPCSTR SectionName, LPCSTR SourceRootPath, UINT CopyFlags);
BOOL WINAPI SetupCommitFileQueueA(HWND Owner, HSPFILEQ QueueHandle, PSP_FILE_CALLBACK_A MsgHandler, PVOID Context);

PVOID WINAPI SetupInitDefaultQueueCallback(HWND OwnerWindow);
void WINAPI SetupTermDefaultQueueCallback(PVOID Context);
UINT WINAPI SetupDefaultQueueCallbackA(PVOID Context, UINT Notification, UINT_PTR Param1, UINT_PTR Param2);

BOOL WINAPI SetupInstallFromInfSectionA(HWND Owner, HINF InfHandle, LPCSTR SectionName, UINT Flags,
                                        HKEY RelativeKeyRoot, LPCSTR SourceRootPath, UINT CopyFlags,
                                        PSP_FILE_CALLBACK_A MsgHandler, PVOID Context, void* DeviceInfoSet,
                                        void* DeviceInfoData);

// The unsuffixed names map to the ANSI forms, the only ones this header declares.
#define SetupOpenInfFile SetupOpenInfFileA
#define SetupFindFirstLine SetupFindFirstLineA
#define SetupGetLineByIndex SetupGetLineByIndexA
#define SetupGetLineCount SetupGetLineCountA
#define SetupGetLineText SetupGetLineTextA
#define SetupGetStringField SetupGetStringFieldA
#define SetupGetMultiSzField SetupGetMultiSzFieldA
#define SetupSetDirectoryId SetupSetDirectoryIdA
#define SetupInstallFilesFromInfSection SetupInstallFilesFromInfSectionA
#define SetupCommitFileQueue SetupCommitFileQueueA
#define SetupDefaultQueueCallback SetupDefaultQueueCallbackA
#define SetupInstallFromInfSection SetupInstallFromInfSectionA
