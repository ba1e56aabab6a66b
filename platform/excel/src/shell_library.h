// Opening add-in libraries for the simulated Excel.
//
// The three functions below are the only place where the host touches the dynamic
// loader, so that loading can later go through the Windows stand-in's LoadLibrary
// without changing any caller.
#pragma once

#include <string>

namespace simexcel::shell {

using LibraryHandle = void*;

// Opens the shared library at `path`; on failure answers null and puts the loader's
// reason into `error`.
LibraryHandle OpenLibrary(const std::string& path, std::string& error);

// The address of the exported symbol `name`, or null when the library has none.
void* FindSymbol(LibraryHandle library, const char* name);

// Closes a library opened by OpenLibrary; null is ignored.
void CloseLibrary(LibraryHandle library);

}  // namespace simexcel::shell
