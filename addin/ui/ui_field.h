// The edit fields of the custom controls: ControlField, a single-line edit that also
// serves as the edit list's in-place editor; ControlFieldNumeric, which accepts only
// numbers that fit its digits and decimals; ControlFieldString, which limits its length.
#pragma once

#include <cstdint>

#include "foundation/cstr.h"
#include "ui/ui_control.h"

class ControlField : public Control {
 public:
  // A child edit (class "Edit", automatic horizontal scrolling, tab stop) at the
  // rectangle, with the parent's font.
  bool CreateField(CWnd* parent, const RECT& rect);

  // Tab, Enter, Esc, PgUp, PgDn, Up and Down go to the parent as WM_KEYDOWN.
  LRESULT OnKeyDownMessage(WPARAM key, LPARAM data);
  LRESULT OnGetDlgCodeMessage(WPARAM, LPARAM);

 protected:
  DECLARE_MESSAGE_MAP()
};

class ControlFieldNumeric : public ControlField {
 public:
  // An in-place field made as a ControlField, showing the value.
  bool CreateInPlace(CWnd* parent, const RECT& rect, int32_t digits, int32_t decimals, bool negative, double value);
  // A right-aligned field with a client edge.
  bool Create(const RECT& rect, CWnd* parent, UINT id, int32_t digits, int32_t decimals, bool negative);
  // Takes over a field of a dialog template.
  bool Subclass(CWnd* dialog, UINT id, int32_t digits, int32_t decimals, bool negative);

  // Digits and decimals up to 10 each; the text limit counts the point and the sign,
  // at most 15 characters.
  void SetFormat(int32_t digits, int32_t decimals, bool negative);
  // The value with the digits as width and the decimals as precision, trailing zeros
  // dropped unless keepZeros; the missing value shows as the empty text.
  void SetValue(double value, bool keepZeros = false);
  // A field's text as a number; the missing value when it is empty.
  static double ParseValue(const char* text);
  // The text as a number (ParseValue).
  double GetValue() const;
  int32_t Digits() const { return m_digits; }
  int32_t Decimals() const { return m_decimals; }

  // Whether typing `ch` (a digit, 8 for Backspace, 9 for Delete, '.') over the current
  // selection leaves a text that fits.
  bool AllowsEdit(int ch) const;
  // The same for a text and a selection [start, end).
  static bool AllowsEdit(const char* text, int32_t start, int32_t end, int ch, int32_t digits, int32_t decimals);
  // The text of a value as SetValue shows it.
  static CStr FormatValue(double value, int32_t digits, int32_t decimals, bool keepZeros);

  LRESULT OnCharMessage(WPARAM ch, LPARAM data);
  LRESULT OnNumericKeyDownMessage(WPARAM key, LPARAM data);

 private:
  int32_t m_digits = 0;
  int32_t m_decimals = 0;
  bool m_negative = false;

  DECLARE_MESSAGE_MAP()
};

class ControlFieldString : public ControlField {
 public:
  bool CreateInPlace(CWnd* parent, const RECT& rect, int32_t maxLength, const char* text);
  bool Subclass(CWnd* dialog, UINT id, int32_t maxLength);

  // At the maximum length a printable character is refused unless it replaces a
  // selection.
  LRESULT OnCharMessage(WPARAM ch, LPARAM data);

 private:
  int32_t m_maxLength = 0;

  DECLARE_MESSAGE_MAP()
};
