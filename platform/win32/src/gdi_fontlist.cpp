// The installed font faces, a settable list (qvwin::SetInstalledFontFaces), and
// EnumFonts over it. The default is the faces of a fresh Windows 95.
#include <cstring>
#include <string>
#include <vector>

#include "gdi_internal.h"
#include "win_testing_ui.h"

namespace {

// Filled with the default faces on the first call. SetInstalledFontFaces replaces the whole list,
// and EnumFontsA reads it.
std::vector<std::string>& Faces() {
  static std::vector<std::string> faces = qvwin::DefaultFontFaces();
  return faces;
}

// These two faces are reported as raster fonts; every other face is reported as TrueType.
bool IsRasterFace(const std::string& face) { return face == "MS Sans Serif" || face == "System"; }

// Compares without regard to ASCII case, after first checking that the lengths match.
bool SameFace(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

int WINAPI EnumFontsA(HDC hdc, LPCSTR faceName, FONTENUMPROCA proc, LPARAM lParam) {
  if (qvgdi::FindDc(hdc) == nullptr || proc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Otherwise the result is the last value the callback returned.
  int answer = 1;                                  // nothing enumerated
  const std::vector<std::string> faces = Faces();  // a copy: the callback may change the list
  for (const std::string& face : faces) {
    // A null face name enumerates every face. A given name enumerates only the faces that match
    // it, ignoring case.
    if (faceName != nullptr && !SameFace(face, faceName)) continue;
    LOGFONTA lf{};
    lf.lfHeight = 16;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    // The zeroed LOGFONTA keeps its last byte as the terminator, so faces longer than 31
    // characters are cut short.
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    TEXTMETRICA tm = qvgdi::Metrics(lf);
    answer = proc(&lf, &tm, IsRasterFace(face) ? RASTER_FONTTYPE : TRUETYPE_FONTTYPE, lParam);
    // A zero from the callback stops the enumeration, and that zero is returned.
    if (answer == 0) break;
  }
  return answer;
}

namespace qvwin {

std::vector<std::string> DefaultFontFaces() {
  return {"Arial", "Courier New", "Times New Roman", "Symbol", "Wingdings", "MS Sans Serif", "System"};
}

void SetInstalledFontFaces(const std::vector<std::string>& faces) { Faces() = faces; }

std::vector<std::string> InstalledFontFaces() { return Faces(); }

}  // namespace qvwin
