// Embedded charts inside the host: entering a chart, the chart forms of the commands
// that also act on cells, and the chart sections of the file format and of the
// printed sheet. The model is in simexcel/chart.h.
#pragma once

#include <ostream>
#include <string>

#include "simexcel/fileformat.h"
#include "simexcel/host.h"

namespace simexcel {

// The chart the active window has entered, or null; `sheet` receives the sheet that
// holds it.
DrawingObject* EnteredChart(Model& model, Sheet** sheet = nullptr);

// "[Book]Sheet name" of a window that has entered a chart; "" for one that has not (or
// whose chart is gone).
std::string ChartWindowTitle(const Window& window);

// ACTIVATE of a title that names no sheet: "[Book]Sheet name" enters the embedded
// chart "name" of that sheet. xlretFailed when there is no such chart.
int ActivateChartWindow(CallContext& ctx, const std::string& title);

// The chart forms of SELECT, FORMULA and PATTERNS, run while a chart is entered.
int ChartSelect(CallContext& ctx);
int ChartFormula(CallContext& ctx);
int ChartPatterns(CallContext& ctx);

// The "chart" sections of a sheet in the file format, and the lines `print` shows
// (the sheet's text boxes follow its charts in both).
void WriteCharts(FileWriteContext& out, const Sheet& sheet);
void PrintCharts(const Sheet& sheet, std::ostream& out);

// Text boxes (textboxes.cpp): PATTERNS on a selected text box, whether one is
// selected, GET.OBJECT types 4 to 9 (an object's corners) of any drawing object, and
// their "textbox" lines in the file format and in a printed sheet.
int TextBoxPatterns(CallContext& ctx);
bool IsTextBoxSelected(Model& model);
int ObjectPosition(CallContext& ctx, const DrawingObject& object, int type);
void WriteTextBoxes(FileWriteContext& out, const Sheet& sheet);
void PrintTextBoxes(const Sheet& sheet, std::ostream& out);

}  // namespace simexcel
