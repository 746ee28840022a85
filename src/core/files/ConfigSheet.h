#pragma once
// The configuration sheet an installer leaves with the customer: a header (the file name, the
// band and model, the date, where the configuration was last read from or written to), the
// eight channels in two tables "Basic" and "Advanced" under the grid's own column names with
// the values as the grid shows them, and an optional line of notes. Built here once, as an
// HTML text that the window prints and exports as PDF and that qz4t-cli writes as PDF or HTML.

#include "core/files/ConfigDocument.h"

#include <string>
#include <vector>

namespace qz4t {

// Where the configuration last came from or went to.
struct SheetLink {
    bool known = false;
    bool read = true; // read from the modem; false: written to it
    int port = 1;     // ComPort
    bool remote = false;
    int system = 0;
    std::vector<int> digipeaters;
    int target = 0;
};

struct SheetInfo {
    std::string fileName; // empty: "Untitled"
    std::string date;     // as the front end writes it
    SheetLink link;
    std::string notes; // empty: no notes line
};

// A column of the sheet: its heading (the grid's name for the column's boxes) and the column
// of the configuration's forms it shows.
struct SheetColumn {
    const char* heading;
    const char* column;
};
const std::vector<SheetColumn>& SheetBasicColumns();
const std::vector<SheetColumn>& SheetAdvancedColumns();

// The value of a cell as the grid shows it once the row's option rules have run: the box's
// text, "Yes" or "No" for a check box.
std::string SheetCellText(const Configuration& config, int channel, const SheetColumn& column);

// "Read from COM 1", "Written to COM 2 (remote system 1, digipeaters 5,17, target 9)", or
// "Not read from or written to a modem" when not known.
std::string SheetLinkText(const SheetLink& link);

// The whole sheet as an HTML document (texts given are escaped).
std::string SheetHtml(const Configuration& config, const SheetInfo& info);

} // namespace qz4t
