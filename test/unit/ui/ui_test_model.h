// A small item model for the list tests: items of a level, a type mask and a text.
#pragma once

#include <cstring>
#include <initializer_list>

#include "ui/ui_listdata.h"

namespace ui_test {

struct TestItem {
  uint32_t flags;
  char text[24];
};

class TestModel : public ControlListData {
 public:
  struct Spec {
    int level;
    uint32_t type;
    const char* text;
  };
  TestModel(std::initializer_list<Spec> specs) : ControlListData(&m_array.Untyped(), sizeof(TestItem)) {
    for (const Spec& s : specs) {
      TestItem item{};
      m_array.Add(item);
      Item& it = ItemAt(GetCount() - 1);
      it.Reset();
      it.SetLevel(s.level);
      it.SetTypeMask(s.type);
      std::strncpy(m_array[GetCount() - 1].text, s.text, sizeof item.text - 1);
    }
  }
  bool GetItemText(int32_t item, int32_t, CStr& out) override {
    out = item >= 0 ? m_array[item].text : "";
    return true;
  }

 private:
  CDynArrayOf<TestItem> m_array;
};

}  // namespace ui_test
