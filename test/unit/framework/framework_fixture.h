// The test program's application object and resources, shared by the framework tests.
#pragma once

#include <gtest/gtest.h>

#include "framework/afxwin.h"
#include "framework/testing.h"
#include "win_testing_ui.h"

class TestApp : public CWinApp {
 public:
  TestApp() : CWinApp(nullptr) {}
  BOOL InitInstance() override {
    ++inits;
    return TRUE;
  }
  int inits = 0;
};

extern TestApp theTestApp;

// Dialog 9000: check box 9001, a static text 9002 holding a number, radio buttons 9003
// and 9004 (a group), OK and Cancel. String 300: a prompt; 0xE000: the title.
constexpr int kAutoLoadCheck = 9001, kNumberText = 9002, kRadioA = 9003, kRadioB = 9004;

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvwin::ResetUi();
    qvfw::ClearWndProcExceptions();
  }
  void TearDown() override {
    qvfw::DeleteTempMaps();
    qvwin::ResetUi();
  }
};
