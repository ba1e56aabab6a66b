// Entering the add-in in Excel's start-up list and Add-in Manager list, and taking it out.
#pragma once

#include <string>

void RegisterExcelAddIns(const std::string& section, bool add);
void UpdateExcelOpenList(const std::string& key, const std::string& upperPath, bool add);
const char* OpenValueName(int index);  // "OPEN", "OPEN1", ... (a shared buffer)
