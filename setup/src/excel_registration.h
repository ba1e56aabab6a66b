// Entering the add-in in Excel's start-up list and Add-in Manager list, and taking it out.
#pragma once

#include <set>
#include <string>

// `keep`: add-in paths (upper case) that stay registered: removing skips their lines.
// Adding where no version the section names has Excel's settings keys (Excel has never
// started here) makes them, as Excel's first start would. Answers false when adding left
// the add-in in no start-up list although a line asked for one.
bool RegisterExcelAddIns(const std::string& section, bool add, const std::set<std::string>& keep = {});
// The add-in paths (upper case) of the section's lines, with the directory ids as set.
std::set<std::string> ExcelAddInPaths(const std::string& section);
// False when the list's key cannot be opened (nothing changed).
bool UpdateExcelOpenList(const std::string& key, const std::string& upperPath, bool add);
const char* OpenValueName(int index);  // "OPEN", "OPEN1", ... (a shared buffer)
