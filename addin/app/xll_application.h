// The application object's base, XLL: the general Excel-add-in layer through which the
// exports reach the add-in. It owns the registration of the add-in's command functions
// with Excel (and the deletion of their names), the entry and exit guards of the
// export frame, and the cached answers to where the add-in file lies and which Excel
// version hosts it. The one instance installs itself in theXll when it is constructed.
//
// The virtual operations are the slots the exports call; the base does the
// registration half of opening and closing and nothing else. The statistics add-in's
// subclass (XllQuorvex) overrides them.
//
// The object also answers the Excel layer's questions of the application
// (xlservices.h) while it lives.
#pragma once

#include <cstdint>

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
  // xlAutoOpen: registers the base table, then the derived one. Every record is tried;
  // the first failure is thrown once all have been.
  virtual void OnAutoOpen();
  // xlAutoClose: switches the sheet hooks off and deletes the Excel names of the
  // registered functions. Every step is tried; the first failure is thrown at the end.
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

  // Excel's major version: the leading digits of GET.WORKSPACE(2), cached once known.
  int32_t GetExcelVersion();

  // The ESC poll of long loops (a status scope must be open): throws
  // &theCancelKeyException when the current scope allows ESC and the user pressed it.
  static void CheckCancelKey() { XlCheckCancelKey(); }

  // Switches Excel's sheet hooks (ON.SHEET for the two sheet functions) on or off;
  // nothing happens when they already are.
  void SetSheetHooks(bool on);
  bool GetSheetHooks() const { return m_sheetHooks != 0; }

  // Whether the automation link to Excel's Application object exists. Running a
  // macro from outside an Excel call (ExecuteExcel4Macro) and the command-bar and
  // merge operations of the Excel layer go through that link; until the automation
  // bridge makes one there is none.
  virtual bool HasAutomationLink() const { return false; }
  // Through the link (the layer asks only while it exists; the base has none and fails
  // as a failed Excel operation does): ExecuteExcel4Macro on Excel's Application
  // object; the enabled state of a command bar; UnMerge of the active cell.
  virtual void ExecuteExcel4Macro(const char* macroText, VARIANT* result);
  virtual void SetCommandBarEnabled(const char* name, bool on);
  virtual void UnMergeActiveCell();

  // Excel's main window, which the layer repaints under Excel 7; the base does not
  // know it (null).
  virtual HWND GetExcelHwnd() { return nullptr; }

 protected:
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
