/*
 * Splits CSV text into rows of fields and quotes single fields for writing. The shorter SplitCsv
 * forwards to the longer one, which walks the text once, building a field and a row as it goes.
 * CsvTextField adds a guard for spreadsheets and leaves other texts to CsvField.
 */
#include "core/files/CsvText.h"

namespace qz4t {

// The CSV cells of a text: rows of fields, quotes as RFC 4180 has them; blank rows dropped.
bool SplitCsv(std::string_view text, std::vector<std::vector<std::string>>& rows,
              std::string& error) {
    std::vector<int> lines;
    return SplitCsv(text, rows, lines, error);
}

// Rows and lines are appended to, not cleared, and grow together, so lines[i] belongs to rows[i]
// if both start empty. After a failure they still hold the rows completed before it.
bool SplitCsv(std::string_view text, std::vector<std::vector<std::string>>& rows,
              std::vector<int>& lines, std::string& error) {
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    // Set by a field's first character or opening quote. A quote met later outside quotes is kept
    // as text.
    bool fieldStarted = false;
    int line = 1;    // the line of the character looked at
    int rowLine = 1; // the line the row began on
    auto endRow = [&] {
        row.push_back(field);
        field.clear();
        fieldStarted = false;
        // A lone "" also counts as blank, while a single comma gives two empty fields and is kept.
        const bool blank = row.size() == 1 && row.front().empty();
        if (!blank) {
            rows.push_back(row);
            lines.push_back(rowLine);
        }
        row.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        // A CR LF pair counts once: the CR is passed over here and its LF is counted, either on
        // the next pass when inside quotes or by the branch that skips it below.
        if (ch == '\n' || (ch == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line; // counted after the character: a row ended here begins on the next line
        }
        if (quoted) {
            if (ch == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
        } else if (ch == '"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (ch == ',') {
            row.push_back(field);
            field.clear();
            fieldStarted = false;
        } else if (ch == '\n' || ch == '\r') {
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
                ++line;
            }
            endRow();
            rowLine = line;
        } else {
            field += ch;
            fieldStarted = true;
        }
    }
    if (quoted) {
        error = "unterminated quoted field";
        return false;
    }
    // Ends a last row that has no line break. The row check catches text ending in a comma: "a,"
    // gives "a" and an empty field.
    if (fieldStarted || !row.empty()) {
        endRow();
    }
    return true;
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string out = "\"";
    for (const char ch : text) {
        if (ch == '"') {
            out += '"';
        }
        out += ch;
    }
    return out + "\"";
}

std::string CsvTextField(const std::string& text) {
    if (text.empty() || std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos) {
        return CsvField(text);
    }
    // The result is quoted even without a comma: =1 becomes "'=1".
    std::string out = "\"'";
    for (const char ch : text) {
        if (ch == '"') {
            out += '"';
        }
        out += ch;
    }
    return out + "\"";
}

} // namespace qz4t
