/*
 * Builds the configuration sheet as one HTML string. SheetHtml writes the header rows, then calls
 * the file-local Table once for each of the two column lists, and Table gets the text of each cell
 * from SheetCellText. SheetCellText and SheetLinkText return plain text; HtmlEscaped is applied
 * only where that text enters the markup, so escaping it earlier would escape it twice. Nothing
 * but the two constant column lists outlives a call.
 */
#include "core/files/ConfigSheet.h"

#include "core/model/Bands.h"
#include "core/model/RowConversion.h"
#include "core/model/TextHelpers.h"

#include <sstream>
#include <string_view>

namespace qz4t {

namespace {

// Appends one table with a row per channel. The title goes into the markup unescaped, so it must
// be a literal without HTML special characters. Channels count from 0 in the code and from 1 on
// the sheet.
void Table(std::ostringstream& html, const char* title, const Configuration& config,
           const std::vector<SheetColumn>& columns) {
    html
        << "<h2>" << title << "</h2>\n"
        << "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">\n<tr><th></th>";
    for (const SheetColumn& column : columns) {
        html << "<th>" << HtmlEscaped(column.heading) << "</th>";
    }
    html << "</tr>\n";
    for (int channel = 0; channel < kChannelCount; ++channel) {
        html << "<tr><th>Channel " << channel + 1 << "</th>";
        for (const SheetColumn& column : columns) {
            html << "<td align=\"center\">" << HtmlEscaped(SheetCellText(config, channel, column))
                 << "</td>";
        }
        html << "</tr>\n";
    }
    html << "</table>\n";
}

} // namespace

const std::vector<SheetColumn>& SheetBasicColumns() {
    // Built on the first call and kept, so the returned reference stays valid. The order here is
    // the order across the sheet. The second string is the key given to FindColumn: one it does
    // not find leaves the whole column blank.
    static const std::vector<SheetColumn> columns{
        {"System Code", "SysCode"},   {"RX Freq.", "RxFreq"},     {"TX Freq.", "TxFreq"},
        {"Broad.", "Broad"},          {"Flow Control", "Cts485"}, {"Time DTX", "TimeDtx"},
        {"Baud Rate DTE", "BaudDte"}, {"Parity", "ParityLabel"},  {"Baud Rate Radio", "BaudRadio"},
    };
    return columns;
}

const std::vector<SheetColumn>& SheetAdvancedColumns() {
    static const std::vector<SheetColumn> columns{
        {"Its Addr", "ItsAdr"},
        {"Target", "TarAdr"},
        {"Digip.", "DigAdr"},
        {"ACK", "Ack"},
        {"Nak to Dte", "Nak2Dte"},
        {"Addr to Dte", "Add2Dte"},
        {"Rx Addr for Tx", "RxAddForTx"},
        {"Echo", "Echo"},
        {"Addr from Dte", "AddFromDte"},
        {"Repetition", "Repeat"},
        {"PwsavOff", "PwSavOff"},
        {"PwSava", "PwSava"},
    };
    return columns;
}

std::string SheetCellText(const Configuration& config, int channel, const SheetColumn& column) {
    const Column* found = FindColumn(column.column);
    if (!found) {
        return {};
    }
    const std::string text = CellText(config, channel, *found);
    // The string_view makes this compare characters; == on two const char* would compare
    // addresses.
    const bool repeat = std::string_view(column.column) == "Repeat";
    // Only check boxes and Repeat depend on the option rules, so other cells are done here.
    if (found->kind != ColumnKind::Flag && !repeat) {
        return text;
    }
    // The grid's option rules run once the row is shown: a box they clear shows unticked, and
    // Repetition shows 0 while Ack is off.
    OptionTicks ticks = RowFromTable(TableOf(config), channel).options;
    bool repeatOff = false;
    // The rules are asked for once, with the row's ticks as converted from the table. The steps
    // are applied in order, so the last RepeatOff or RepeatOn decides.
    for (const ModeStep& step : ModeRulesFor(ticks)) {
        if (step.action == ModeStep::ClearAndDisable) {
            ticks[static_cast<std::size_t>(step.box)] = false;
        } else if (step.action == ModeStep::RepeatOff) {
            repeatOff = true;
        } else if (step.action == ModeStep::RepeatOn) {
            repeatOff = false;
        }
    }
    if (repeat) {
        return repeatOff ? "0" : text;
    }
    // Turns the column's bit mask into an index into ticks: a mask of 4 equals 1u << 2, so
    // ticks[2] is read. A mask that matches no box ends the loop at ticks.size() and shows "No".
    std::size_t bit = 0;
    while (bit < ticks.size() && (1u << bit) != found->bit) {
        ++bit;
    }
    return bit < ticks.size() && ticks[bit] ? "Yes" : "No";
}

// The system, digipeaters and target are added only for a remote link, and the digipeater part is
// dropped when that list is empty, as in "Read from COM 1 (remote system 1, target 9)".
std::string SheetLinkText(const SheetLink& link) {
    if (!link.known) {
        return "Not read from or written to a modem";
    }
    std::ostringstream text;
    text << (link.read ? "Read from COM " : "Written to COM ") << link.port;
    if (link.remote) {
        text << " (remote system " << link.system;
        if (!link.digipeaters.empty()) {
            text << ", digipeaters ";
            for (std::size_t i = 0; i < link.digipeaters.size(); ++i) {
                text << (i ? "," : "") << link.digipeaters[i];
            }
        }
        text << ", target " << link.target << ")";
    }
    return text.str();
}

std::string SheetHtml(const Configuration& config, const SheetInfo& info) {
    // Null for a band that is not found; the Model row then still gives the number, followed by
    // "not supported".
    const BandInfo* band = FindBand(config.band);
    const std::string file = info.fileName.empty() ? "Untitled" : info.fileName;
    std::ostringstream html;
    html << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>QZ4T configuration "
            "sheet: "
         << HtmlEscaped(file) << "</title></head>\n<body>\n"
         << "<h1>QZ4T configuration sheet</h1>\n<table cellpadding=\"2\">\n"
         << "<tr><td><b>File</b></td><td>" << HtmlEscaped(file) << "</td></tr>\n"
         << "<tr><td><b>Model</b></td><td>Band " << config.band << ": "
         << HtmlEscaped(band ? band->caption : "not supported") << "</td></tr>\n"
         << "<tr><td><b>Date</b></td><td>" << HtmlEscaped(info.date) << "</td></tr>\n"
         << "<tr><td><b>Modem</b></td><td>" << HtmlEscaped(SheetLinkText(info.link))
         << "</td></tr>\n";
    if (!info.notes.empty()) {
        html << "<tr><td><b>Notes</b></td><td>" << HtmlEscaped(info.notes) << "</td></tr>\n";
    }
    html << "</table>\n";
    Table(html, "Basic", config, SheetBasicColumns());
    Table(html, "Advanced", config, SheetAdvancedColumns());
    html << "</body></html>\n";
    return html.str();
}

} // namespace qz4t
