// Programs of this machine that run as processes: a running program's file is in use,
// and CreateProcess starts an executable that lies in the machine folder.
#pragma once

#include <string>
#include <sys/stat.h>

namespace qvsys {

// True when some process runs the program whose file this is (the same file, by device
// and inode): such a file cannot be deleted, as on Windows.
bool IsRunningProgram(const struct stat& info);

// Starts the executable at `hostPath` with the arguments of a Windows command line, in the
// same machine folder, without waiting for it. False when it is no executable here.
bool StartMachineProgram(const std::string& hostPath, const std::string& commandLine, int* processId);

// Whether this process was started by StartMachineProgram: its Sleep then also lets real
// time pass, so that the process it waits for can end.
bool StartedAsMachineProgram();

}  // namespace qvsys
