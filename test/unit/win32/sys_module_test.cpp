// Modules over the dynamic loader (with DllMain attach and detach) and resources.
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rcdata.h"
#include "sys_support/machine_fixture.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;
using systest::MachineTest;

using AnswerFunction = int (*)();

// Tests modules loaded through LoadLibraryA and the resources registered for them. ModuleTest
// points QV_TEST_MODULE_LOG at a file under root_, where the test module's DllMain writes one line
// per attach and detach, and LogLines reads those lines back so each test can check how many
// attaches and detaches a sequence of loads and frees produced. ResourceTest registers a fixed
// table of strings, one menu, one dialog and two binary resources under the name sysres.xll around
// each test. It then reads them back through LoadStringA, FindResourceA, LoadResource,
// LockResource and SizeofResource.
class ModuleTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    log_ = root_ / "dllmain.log";
    // The overwrite flag 1 replaces any value already set, so each test's DllMain lines go to this
    // test's own file.
    setenv("QV_TEST_MODULE_LOG", log_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QV_TEST_MODULE_LOG");
    MachineTest::TearDown();
  }
  // Reads the whole log on every call and never clears it, so a later call still sees the earlier
  // attach line ahead of the detach.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::string text = systest::ReadText(log_);
    for (size_t pos = 0; pos < text.size();) {
      size_t end = text.find('\n', pos);
      lines.push_back(text.substr(pos, end - pos));
      pos = end + 1;
    }
    return lines;
  }
  // The Windows spelling of the module's path in the program folder, which is the path DllMain
  // logs and GetModuleFileNameA reports when the module is loaded by that name.
  std::string ModuleWindowsPath() const {
    return qvwin::WindowsPath((systest::ProgramFolder() / "qvtestmod.dll").string());
  }
  fs::path log_;
};

TEST_F(ModuleTest, LoadLibraryAttachesOnceAndTheLastFreeLibraryDetaches) {
  // Three successful loads below make three references, yet the log shows a single attach; three
  // FreeLibrary calls are needed before detach.
  HMODULE first = LoadLibraryA("qvtestmod.dll");
  ASSERT_NE(first, nullptr);
  // A second reference by another spelling: no extension means ".dll"; case does not matter.
  EXPECT_EQ(LoadLibraryA("QVTESTMOD"), first);
  EXPECT_EQ(LoadLibraryA(ModuleWindowsPath().c_str()), first);
  std::string path = ModuleWindowsPath();
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"attach call " + path}));  // DllMain sees its own path

  EXPECT_EQ(GetModuleHandleA("QvTestMod.dll"), first);
  char name[MAX_PATH];
  // The answer is the path's length without its terminating null.
  EXPECT_EQ(GetModuleFileNameA(first, name, sizeof name), path.size());
  EXPECT_EQ(name, path);
  EXPECT_EQ(qvwin::ModuleResourceName(first), "qvtestmod.dll");

  auto answer = reinterpret_cast<AnswerFunction>(GetProcAddress(first, "TestModuleAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(GetProcAddress(first, "NoSuchFunction"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  // printf is reachable from the module but not exported by it, so lookup by name fails.
  EXPECT_EQ(GetProcAddress(first, "printf"), nullptr);  // found only in what the module uses
  EXPECT_EQ(GetProcAddress(first, MAKEINTRESOURCE(1)), nullptr);

  // The module's own resources, registered while it is loaded.
  char text[32];
  EXPECT_EQ(LoadStringA(first, 1, text, sizeof text), 13);
  EXPECT_STREQ(text, "loaded module");

  EXPECT_TRUE(FreeLibrary(first));
  // After two of the three frees one reference remains, so no detach is logged yet.
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(LogLines().size(), 1u);  // one reference is left
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"attach call " + path, "detach call " + path}));
  // A fourth free fails because the handle no longer names a loaded module.
  EXPECT_FALSE(FreeLibrary(first));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetModuleHandleA("qvtestmod.dll"), nullptr);
  // The module's strings go away with it, so the stale handle finds nothing.
  EXPECT_EQ(LoadStringA(first, 1, text, sizeof text), 0);
}

TEST_F(ModuleTest, GetModuleFileNameAnswersTheFullPathAsLoadLibraryWasFirstGivenIt) {
  std::string path = ModuleWindowsPath();
  std::string upper;
  for (char c : path) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_NE(upper, path);
  // The first spelling given is the one kept; loading again by the real-case path returns the same
  // module and changes neither the name nor the log.
  HMODULE module = LoadLibraryA(upper.c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(LoadLibraryA(path.c_str()), module);  // a later spelling changes nothing
  char name[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameA(module, name, sizeof name), upper.size());
  EXPECT_EQ(name, upper);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"attach call " + upper}));
  // Two loads made two references, so two frees release the module.
  FreeLibrary(module);
  FreeLibrary(module);
}

TEST_F(ModuleTest, AModuleThatRefusesToAttachIsNotLoaded) {
  // Unset right after the load so the refusal affects only this call; the refused module is still
  // detached, as the log shows.
  setenv("QV_TEST_MODULE_REFUSE", "1", 1);
  EXPECT_EQ(LoadLibraryA("qvtestmod.dll"), nullptr);
  unsetenv("QV_TEST_MODULE_REFUSE");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  std::string path = ModuleWindowsPath();
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"attach call " + path, "detach call " + path}));
  EXPECT_EQ(GetModuleHandleA("qvtestmod.dll"), nullptr);
}

TEST_F(ModuleTest, ModulesStillLoadedAtExitAreDetached) {
  std::string path = ModuleWindowsPath();
  // The child loads the module and exits without freeing it, so the detach line carries "exit"
  // rather than "call".
  auto result = RunChild("qvsys_child", {"load", path}, {{"QV_TEST_MODULE_LOG", log_.string()}});
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"attach call " + path, "detach exit " + path}));
}

TEST_F(ModuleTest, LoadLibraryFailures) {
  EXPECT_EQ(LoadLibraryA("nosuchmodule.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  systest::WriteText(InMachine("C/WINDOWS/SYSTEM/broken.dll"), "not a library");
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadLibraryA("broken.dll"), nullptr);  // found in the system folder, but unusable
  // The program that asked says what is wrong; the stand-in prints nothing of its own.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  EXPECT_EQ(qvwin::LoadLibraryProblem(), "");  // no shared object at all
  char name[8];
  // 0x10 is not a handle of any module.
  EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(0x10), name, sizeof name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(ModuleTest, ModulesThatTheLoaderMappedHaveHandlesToo) {
  HMODULE program = GetModuleHandleA(nullptr);
  ASSERT_NE(program, nullptr);
  // Static so that its address lies inside the program's own image.
  static int insideTheProgram = 0;
  EXPECT_EQ(qvwin::ModuleFromAddress(&insideTheProgram), program);
  // The null module stands for the program, named by the executable's file name.
  EXPECT_EQ(qvwin::ModuleResourceName(nullptr), fs::read_symlink("/proc/self/exe").filename().string());

  HMODULE library = GetModuleHandleA("LIBQVWIN32.SO");  // linked into the program, never LoadLibrary'd
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(qvwin::ModuleFromAddress(reinterpret_cast<const void*>(&GetLastError)), library);
  char path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(library, path, sizeof path), 0u);
  // Keeps only the part after the last backslash of the Windows-style path.
  EXPECT_EQ(fs::path(std::string(path).substr(std::string(path).rfind('\\') + 1)), "libqvwin32.so");
  // A short buffer: cut and terminated, the answer is the buffer's size.
  char small[6];
  // With 6 bytes, 5 characters and a terminator are copied; the answer equals the buffer size and
  // the last error marks the cut.
  EXPECT_EQ(GetModuleFileNameA(library, small, sizeof small), 6u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::string(small), std::string(path, 5));
}

// ---- resources -----------------------------------------------------------------

const rcdata::StringEntry kStrings[] = {{1, "Quorvex"}, {15, "Loading Quorvex..."}, {57344, "Caf\xE9"}};
const rcdata::MenuItem kPopupItems[] = {{0, 10002, "&About...", nullptr, 0}};
const rcdata::MenuItem kMenuItems[] = {{rcdata::kMenuPopup, 0, "&Help", kPopupItems, 1}};
const rcdata::Menu kMenus[] = {{rcdata::Number(151), kMenuItems, 1}};
const rcdata::DialogControl kControls[] = {
    {rcdata::Number(rcdata::kClassButton), rcdata::Name("OK"), 1, 0, 0, 0, 0, 0, 0, 0}};
const rcdata::Dialog kDialogs[] = {
    {rcdata::Number(9000), false, 0, 0, 0, 0, 100, 50, 0, "Quorvex", "", 0, 0, false, 0, {}, {}, kControls, 1}};
const unsigned char kBitmap[] = {40, 0, 0, 0, 1, 2, 3};
const unsigned char kAvi[] = {'R', 'I', 'F', 'F'};
const rcdata::Binary kBinaries[] = {
    {rcdata::Number(rcdata::kTypeBitmap), rcdata::Number(167), kBitmap, sizeof kBitmap},
    {rcdata::Name("AVI"), rcdata::Name("SEARCH"), kAvi, sizeof kAvi},
};
// Each count must match its array: 3 strings, 1 menu, 1 dialog, 2 binaries.
const rcdata::ModuleResources kResources{kStrings, 3, kMenus, 1, kDialogs, 1, kBinaries, 2};

class ResourceTest : public ::testing::Test {
 protected:
  void SetUp() override { rcdata::RegisterModule("sysres.xll", &kResources); }
  void TearDown() override { rcdata::UnregisterModule("sysres.xll", &kResources); }
  // Looked up by name when the fixture is built, before SetUp registers the table; FindResourceA
  // on an unregistered name still yields a handle that fails with ERROR_RESOURCE_DATA_NOT_FOUND.
  HINSTANCE module_ = qvwin::ResourceModule("sysres.xll");
};

TEST_F(ResourceTest, LoadStringCopiesAtMostTheBufferLessOne) {
  struct Case {
    UINT id;
    int size;
    int answer;
    const char* text;
  } cases[] = {
      {15, 64, 18, "Loading Quorvex..."},
      {15, 19, 18, "Loading Quorvex..."},
      {15, 18, 17, "Loading Quorvex.."},
      {15, 2, 1, "L"},
      {15, 1, 0, ""},
      {57344, 8, 4, "Caf\xE9"},
      {16, 64, 0, ""},  // an unknown id
  };
  for (const Case& c : cases) {
    char buffer[80];
    // The 'z' fill shows which bytes LoadStringA wrote; e.g. size 18 copies 17 characters plus a
    // null, answers 17, and leaves buffer[18] as 'z'.
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(LoadStringA(module_, c.id, buffer, c.size), c.answer) << c.id << "/" << c.size;
    EXPECT_STREQ(buffer, c.text) << c.id << "/" << c.size;
    EXPECT_EQ(buffer[c.size], 'z');  // nothing beyond the buffer
  }
  char buffer[4] = "abc";
  // A zero size copies nothing, not even a terminator.
  EXPECT_EQ(LoadStringA(module_, 15, buffer, 0), 0);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(qvwin::ModuleResourceName(module_), "sysres.xll");
  // Module names are matched regardless of case.
  EXPECT_EQ(qvwin::ResourceModule("SYSRES.XLL"), module_);
  EXPECT_EQ(GetModuleHandleA("sysres.xll"), module_);
}

TEST_F(ResourceTest, FindResourceByNumberNameAndType) {
  HRSRC bitmap = FindResourceA(module_, MAKEINTRESOURCE(167), RT_BITMAP);
  ASSERT_NE(bitmap, nullptr);
  // "#167" is the text form of number 167, and type 2 is RT_BITMAP's number, so this finds the
  // same resource.
  EXPECT_EQ(FindResourceA(module_, "#167", MAKEINTRESOURCE(2)), bitmap);
  EXPECT_EQ(SizeofResource(module_, bitmap), sizeof kBitmap);
  const void* bytes = LockResource(LoadResource(module_, bitmap));
  EXPECT_EQ(std::memcmp(bytes, kBitmap, sizeof kBitmap), 0);

  // Names and types given as strings match regardless of case.
  HRSRC avi = FindResourceA(module_, "search", "avi");
  ASSERT_NE(avi, nullptr);
  EXPECT_EQ(SizeofResource(module_, avi), 4u);

  HRSRC menu = FindResourceA(module_, MAKEINTRESOURCE(151), RT_MENU);
  ASSERT_NE(menu, nullptr);
  // Menu and dialog resources lock to their structured rcdata objects rather than raw bytes.
  auto* structured = static_cast<const rcdata::Menu*>(LockResource(LoadResource(module_, menu)));
  EXPECT_EQ(structured->Items()[0].Children()[0].id, 10002u);
  auto* dialog = static_cast<const rcdata::Dialog*>(
      LockResource(LoadResource(module_, FindResourceA(module_, MAKEINTRESOURCE(9000), RT_DIALOG))));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->caption, "Quorvex");

  struct Miss {
    HMODULE module;
    LPCSTR name;
    LPCSTR type;
    DWORD error;
  } misses[] = {
      {module_, MAKEINTRESOURCE(168), RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},
      {module_, MAKEINTRESOURCE(167), RT_RCDATA, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {module_, MAKEINTRESOURCE(152), RT_MENU, ERROR_RESOURCE_NAME_NOT_FOUND},
      {qvwin::ResourceModule("unregistered.dll"), MAKEINTRESOURCE(167), RT_BITMAP, ERROR_RESOURCE_DATA_NOT_FOUND},
  };
  // A known type with an unknown number reports the name missing, a type with no resources reports
  // the type missing, and an unregistered module reports no data.
  for (const Miss& m : misses) {
    EXPECT_EQ(FindResourceA(m.module, m.name, m.type), nullptr);
    EXPECT_EQ(GetLastError(), m.error);
  }
  EXPECT_EQ(LoadResource(module_, nullptr), nullptr);
  // A handle that names no resource answers size 0.
  EXPECT_EQ(SizeofResource(module_, reinterpret_cast<HRSRC>(0x40)), 0u);
}

}  // namespace
