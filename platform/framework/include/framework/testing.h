// For hosts and tests: what the framework noted instead of letting it escape.
#pragma once

#include <string>
#include <vector>

namespace qvfw {

// The texts of exceptions that reached the framework's window procedure and were caught
// there, in order ("<message number in hex>: <the exception's text>").
std::vector<std::string> WndProcExceptions();
void ClearWndProcExceptions();

// Forgets every temporary wrapper (FromHandle objects). Pointers to them become invalid.
void DeleteTempMaps();

}  // namespace qvfw
