// The value scales of report charts: the divisor and its suffix for a
// maximum, and the Y-axis maximum of charts that share a scale.
#pragma once

#include <string>

// Divisor and label for values up to maximum: 10^12, 10^9, 10^6, 1000 or 1
// with "x000,000,000,000" ... "x000" or no label; hundredfold raises every
// threshold a hundred times. With parentheses a label is enclosed in them.
void ChooseScaleFactor(float& divisor, std::string& label, double maximum, bool parentheses, bool hundredfold);

// The Y-axis maximum for a scaled group maximum k.
double ChartAxisMaximum(double k);

// The missing value of result data.
inline constexpr float kReportMissingValue = -99999.0f;
