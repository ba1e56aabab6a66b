#include "simexcel/fileformat.h"
#include "simexcel/host.h"

namespace simexcel {

void RegisterSectionReader(const std::string&, SectionReader) {}
void RegisterSectionWriter(const std::string&, SectionWriter) {}
bool SaveSectionsFile(Host&, const std::string&, std::string*) { return false; }
Workbook* Host::OpenFile(const std::string&, std::string* error, bool) {
  if (error) *error = "not yet";
  return nullptr;
}
bool Host::SaveWorkbook(Workbook*, const std::string&, bool, std::string*) { return false; }

}  // namespace simexcel
