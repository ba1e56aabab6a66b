// What the test add-in counts, read by the tests through its export testaddin_State.
#pragma once

struct TestAddinState {
  int opened = 0;
  int closed = 0;
  int freed = 0;  // answers given back through xlAutoFree
  int sheetActivations = 0;
  int lastCommand = 0;
};
