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

// A field for a CSV row: in double quotes (inner quotes doubled) when it holds a comma, a
// quote or a line break; as it stands otherwise.
std::string CsvField(const std::string& text);

// A text cell for a table a spreadsheet opens: one that begins with =, +, -, @, a tab or a
// carriage return gets a leading apostrophe, so that it is shown, never run as a formula;
// then quoted as CsvField quotes it.
std::string CsvTextCell(const std::string& text);

} // namespace qz4t
