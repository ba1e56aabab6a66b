// The application object's base, XLL: the general Excel-add-in layer through which the
// exports reach the add-in. It owns the registration of the add-in's command functions
// with Excel (and the deletion of their names), the entry and exit guards of the
// export frame, the hidden channel window, the automation link to Excel's Application
// object, the add-in's entry in Excel's auto-load list, and the cached answers to where
// the add-in file lies, which Excel version hosts it and which window is Excel's main
// window. The one instance installs itself in theXll when it is constructed.
//
// The virtual operations are the slots the exports call; the base does the
// registration half of opening and closing and nothing else. The statistics add-in's
// subclass (XllQuorvex) overrides them.
//
// The object also answers the Excel layer's questions of the application
// (xlservices.h) while it lives.
#pragma once

#include <cstdint>

#include "app/xl_dispatch.h"
#include "foundation/cstr.h"
#include "framework/app.h"
#include "xll/xloper.h"
#include "xll/xlservices.h"
#include "xll/xlstatus.h"

// One command function that the add-in registers with Excel's REGISTER. A table of
// them ends with a record whose procedure name is null.
struct XllRegistration {
  const char* procedure;    // the exported function's name
  const char* typeText;     // REGISTER's type string ("A", "AJ", "PJ")
  int16_t macroType;        // passed to REGISTER as a number
  uint32_t category;        // below 15: a number; else the string id of its text
  uint32_t functionTextId;  // string id of the Excel name; 0: registered without one
  int16_t helpCount;        // number of argument-help texts
};

// The add-in's own command functions, in registration order.
extern const XllRegistration theXllRegistrations[];

// The framework's application object of the library (its InitInstance is the
// subclass's start-up when the library is loaded).
// String ids of command functions' Excel names that others call by name.
enum : uint32_t {
  IDS_FN_COMMAND = 57345,         // "QUORVEX.COMMAND"
  IDS_FN_TCARD = 57346,           // "QUORVEX.TCARD"
  IDS_FN_INITIALISE_OLE = 57350,  // "QUORVEX.INITIALISE.OLE"
};

class XLL : public CWinApp {
 public:
  // nameId: the string id of the application's name. derivedTable: a second table of
  // command functions registered after the base one, or null. The object becomes
  // theXll and the Excel layer's services; destroying it gives both back to whatever
  // held them before (the library's one object, when a test made another for a while).
  explicit XLL(uint32_t nameId, const XllRegistration* derivedTable = nullptr);
  ~XLL() override;
  XLL(const XLL&) = delete;
  XLL& operator=(const XLL&) = delete;

  // ---- the slots the exports call -----------------------------------------------
  // xlAutoOpen: registers the base table, then the derived one, and creates the
  // channel window unless it exists. Every record is tried; the first failure is thrown
  // once all have been.
  virtual void OnAutoOpen();
  // xlAutoClose: switches the sheet hooks off, deletes the Excel names of the registered
  // functions and destroys the channel window. Every step is tried; the first failure is
  // thrown at the end.
  virtual void OnAutoClose();
  // xlExecuteCommand: runs a command; the base knows none and answers false.
  virtual bool OnCommand(int32_t commandId);
  // xlOnTCard: a tutorial step; the base does nothing.
  virtual void OnTCard(int32_t code);
  // xlOnSheetActivated, xlOnSheetDeactivated: the base does nothing.
  virtual void OnSheetActivated();
  virtual void OnSheetDeactivated();
  // xlAutoAdd, xlAutoRemove: nothing to do.
  virtual void OnAutoAdd();
  virtual void OnAutoRemove();
  // xlAutoRegister: registers the command function of that name from the base table,
  // else from the derived one. Answers REGISTER's result, #VALUE! when no record
  // carries the name.
  virtual XlOper OnAutoRegister(const char* procedure);

  // ---- registration ---------------------------------------------------------------
  // Registers one record with REGISTER; answers REGISTER's result (a register id or
  // an error value).
  XlOper RegisterProcedure(const XllRegistration& record);
  // Deletes the record's Excel name (SET.NAME with the name alone); a record without
  // a function text is left alone.
  void UnregisterProcedure(const XllRegistration& record);
  // Sets theRegisterResult to #VALUE!, then registers the first record of the table
  // whose procedure name equals `procedure` without regard to case and stores
  // REGISTER's result there. Answers a copy of theRegisterResult.
  XlOper FindAndRegister(const XllRegistration* table, const char* procedure);
  // REGISTER.ID with the add-in's path and the procedure name.
  double GetRegisterId(const char* procedure);
  // The application's name (its name string).
  CStr GetName() const;
  const XllRegistration* GetDerivedTable() const { return m_derivedTable; }

  // ---- the export frame's guards ----------------------------------------------------
  // On the first framed call since loading (theLastRow still 0): reads Excel's
  // version, sets theLastRow for it, and refuses a version other than 7 and 8 by
  // raising CStdException 57499 with "95/97". Then switches Excel's macro error
  // handling off (ERROR(FALSE)); a failure of that call is ignored.
  void EnterExport();
  // ERROR(TRUE); a failure is ignored. Never throws.
  void LeaveExport() noexcept;

  // ---- cached answers -------------------------------------------------------------
  // The add-in's full file path as Excel knows it (xlGetName), cached once known.
  CStr GetLibraryPath();
  // The text after the last backslash of the library path ("quorvex.xll"), and the
  // text before it (the folder, without a trailing backslash).
  CStr GetLibraryFileName();
  CStr GetLibraryFolder();

  // Excel's major version: the leading digits of GET.WORKSPACE(2), cached once known.
  int32_t GetExcelVersion();

  // The ESC poll of long loops (a status scope must be open): throws
  // &theCancelKeyException when the current scope allows ESC and the user pressed it.
  static void CheckCancelKey() { XlCheckCancelKey(); }

  // Switches Excel's sheet hooks (ON.SHEET for the two sheet functions) on or off;
  // nothing happens when they already are.
  void SetSheetHooks(bool on);
  bool GetSheetHooks() const { return m_sheetHooks != 0; }

  // ---- the automation link (xll_automation.cpp) -------------------------------------
  // Whether the automation link to Excel's Application object exists. Running a
  // macro from outside an Excel call (ExecuteExcel4Macro) and the command-bar and
  // merge operations of the Excel layer go through that link; while it is empty the
  // add-in counts as not started.
  virtual bool HasAutomationLink() const { return !m_automation.IsEmpty(); }
  const XlDispatch& GetAutomation() const { return m_automation; }
  // Through the link (without it each fails as a failed Excel operation does):
  // ExecuteExcel4Macro (350) on Excel's Application object, the answer moved into
  // *result when one is given; the enabled property (0x60040005) of the command bar of
  // that name, when CommandBars (1439) has it; UnMerge (1384) of ActiveCell (305).
  virtual void ExecuteExcel4Macro(const char* macroText, VARIANT* result);
  virtual void SetCommandBarEnabled(const char* name, bool on);
  virtual void UnMergeActiveCell();

  // Starts the automation link (step 2 of start-up): OLE, Excel's Application object
  // entered in the running-object table (NEW(6) and CLOSE(FALSE) under Excel 8, message
  // 0x412 to Excel's main window under Excel 7), found there by its version's class id,
  // and proved to belong to the Excel that loaded this library by running
  // "QUORVEX.INITIALISE.OLE()" through it. Another Excel's object is let go and message
  // 57503 raised; any other failure raises the framework's exception of it.
  void StartOle();
  // Empties the link, releasing its reference.
  void ReleaseAutomation() { m_automation.Release(); }

  // Excel's main window: the first top-level window of class "XLMAIN" whose handle has
  // the low 16 bits that xlGetHwnd answers; cached once found, null when none matches.
  virtual HWND GetExcelHwnd();
  // The framework's window object of it (null when there is none), the parent of the
  // add-in's dialogs.
  CWnd* GetExcelWnd() { return CWnd::FromHandle(GetExcelHwnd()); }

  // ---- Excel's auto-load list (auto_load.cpp) ---------------------------------------
  // Walks the start-up list of Excel's settings ("OPEN", "OPEN1", ... under "Microsoft
  // Excel", also read as "OPEN 1", ...) up to the first number with no entry in either
  // spelling and tidies it: entries that name this add-in's file but not its full path
  // (in remove mode: every entry of it) are dropped, the rest close up under consecutive
  // names "OPEN", "OPEN1", ... and every other name goes. Paths
  // and file names compare without regard to case. Answers whether an entry with the
  // full path was found (never in remove mode); *slotName, when given, receives its
  // name, or the first free name when none was found.
  bool ScanOpenList(bool removeMode, CStr* slotName);
  // Whether the add-in stands in the list (which is tidied on the way).
  bool IsAutoLoad();
  // Removes every entry of the add-in, then, when on, enters /R "<full path>" under the
  // first free name; either way the add-in's value in "Add-in Manager" is written.
  void SetAutoLoad(bool on);

 protected:
  XlDispatch m_automation;  // the automation link; empty until the OLE start-up succeeds
  HWND m_excelHwnd = nullptr;
  uint32_t m_nameId;
  const XllRegistration* m_derivedTable;
  CStr m_libraryPath;
  int32_t m_excelVersion = 0;
  int32_t m_sheetHooks = 0;  // whether the ON.SHEET hooks are on

 private:
  // The Excel layer's view of this object.
  class Services : public XlServices {
   public:
    explicit Services(XLL& app) : m_app(app) {}
    // The version read by the first framed call; before that, the one the layer
    // derives from its last row.
    int32_t GetExcelVersion() override;
    HWND GetExcelHwnd() override { return m_app.GetExcelHwnd(); }
    bool HasAutomationLink() override { return m_app.HasAutomationLink(); }
    void SetCommandBarEnabled(const char* name, bool on) override { m_app.SetCommandBarEnabled(name, on); }
    void UnMergeActiveCell() override { m_app.UnMergeActiveCell(); }
    void ExecuteExcel4Macro(const char* macroText, VARIANT* result) override {
      m_app.ExecuteExcel4Macro(macroText, result);
    }

   private:
    XLL& m_app;
  };

  Services m_services{*this};
  XLL* m_previousXll;
  XlServices* m_previousServices;
};

// The application object, or null before it is constructed and after it is gone.
extern XLL* theXll;
