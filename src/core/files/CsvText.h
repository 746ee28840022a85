#pragma once
// CSV as the forms and the roster use it: cells split as RFC 4180 quotes them, and a field
// quoted when it needs to be.

#include <string>
#include <string_view>
#include <vector>

namespace qz4t {

// The rows of a text, each a list of fields; blank rows dropped. False with the reason when
// a quoted field does not end.
bool SplitCsv(std::string_view text, std::vector<std::vector<std::string>>& rows,
              std::string& error);
// The same, with the line of the file each row begins on (from 1; blank lines and line breaks
// inside quoted fields counted).
bool SplitCsv(std::string_view text, std::vector<std::vector<std::string>>& rows,
              std::vector<int>& lines, std::string& error);

// A field for a CSV row: in double quotes (inner quotes doubled) when it holds a comma, a
// quote or a line break; as it stands otherwise.
std::string CsvField(const std::string& text);

// A text cell of a sheet the programs write for people (a report, an export): as CsvField,
// and one that begins with "=", "+", "-", "@", a tab or a CR (which a spreadsheet would run
// as a formula) behind a single quote, in double quotes. The configuration forms' cells are
// numbers and codes and go through CsvField, byte for byte.
std::string CsvTextField(const std::string& text);

} // namespace qz4t
