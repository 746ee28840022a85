#pragma once
// A whole configuration (band, port, fields 1..26 of the eight channels) and its forms for
// people and other programs: JSON, CSV and a plain table. Each channel is written as the
// grid shows it, one entry per grid column under the column's own name (`SysCode`, `RxFreq`,
// ...), plus the bytes that have no control of their own, so that every byte of a ".rmn"
// file survives a conversion to JSON or CSV and back.
//
// Cell texts (one per channel and column):
//   RxFreq, TxFreq   the grid's text "433.006.25"; synthesizer bytes that no such text gives
//                    (off the raster, odd control bytes) as "#" and their 12 hex digits
//   BaudDte, ParityLabel, BaudRadio
//                    the grid's text ("9600", "N", "3600"); a code without text as "#" and
//                    its decimal value
//   Broad ... Cts485 "1" ticked, "0" not (JSON: true, false)
//   SysCode ... PwSava, PwSavTicks
//                    decimal (PwSavTicks: fields 20 and 21 as one number, 0..65535)
//   ChannelNumber    field 1 when it is not the channel's own number; empty otherwise

#include "core/files/ConfigFormat.h"
#include "core/model/ChannelTable.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz4t {

struct Configuration {
    int band = 3;
    int port = 1;
    ChannelRecords records{}; // fields 1..26 of channels 0..7

    std::uint8_t at(int channel, int field) const;
    void set(int channel, int field, std::uint8_t value);
    bool operator==(const Configuration& other) const;
    bool operator!=(const Configuration& other) const { return !(*this == other); }
};

Configuration ConfigurationFromTable(const ChannelTable& table, int band, int port);
// Fields 1..26 of the configuration; 27 and 28 are 0.
ChannelTable TableOf(const Configuration& config);
// The factory configuration of a band on port 1.
Configuration DefaultConfiguration(int band);

enum class ColumnKind { Frequency, Byte, Flag, DteBaud, Parity, RadioBaud, Ticks, ChannelNo };

struct Column {
    const char* name;
    ColumnKind kind;
    int field;        // the field the column shows (the first of six for a frequency)
    std::uint8_t bit; // the option bit of a check-box column
};

// The columns in the grid's order ("Basic", then "Advanced"), then PwSavTicks and
// ChannelNumber.
const std::vector<Column>& Columns();
const Column* FindColumn(std::string_view name);

std::string CellText(const Configuration& config, int channel, const Column& column);
// Stores a cell text into the configuration (the band must be set first: frequencies are
// coded for it). Returns the reason for a refusal, empty when stored. An empty text stores
// the channel's own number into ChannelNumber and the computed tick count into PwSavTicks.
std::string StoreCell(Configuration& config, int channel, const Column& column,
                      std::string_view text);

// A field that is refused, named by channel (0..7, -1 for the configuration as a whole) and
// column.
struct FieldProblem {
    int channel;
    std::string column;
    std::string message;
};
// "Channel 1, RxFreq: Frequency above upper limit" ("band: ..." for the configuration).
std::string DescribeProblem(const FieldProblem& problem);

struct DocumentParse {
    Configuration config;
    std::string error;                  // the document itself cannot be read
    std::vector<FieldProblem> problems; // values refused
    bool ok() const { return error.empty() && problems.empty(); }
};

// The model name of a band (its caption in the model menu); empty outside 1..8.
std::string ModelName(int band);

std::string ToJson(const Configuration& config);
DocumentParse FromJson(std::string_view text);

std::string ToCsv(const Configuration& config);
DocumentParse FromCsv(std::string_view text);

// The configuration as a table to read on a terminal, one row per channel.
std::string ToTableText(const Configuration& config);

// The ".rmn" file contents (the line and its CR LF) and their reading.
std::string ToRmn(const Configuration& config);
DocumentParse FromRmn(std::string_view contents);

// The value of a text of digits only, at most `max`; nullopt for anything else.
std::optional<int> WholeNumber(std::string_view text, int max);
// "Not a whole number from 0 to <max>".
std::string RangeMessage(int max);

struct Difference {
    int channel; // 0..7, -1 for band and port
    std::string column;
    std::string first;
    std::string second;
};
// Every field whose text differs, channel by channel in column order; band and port first
// (the port only when asked for: a modem has none).
std::vector<Difference> Differences(const Configuration& a, const Configuration& b,
                                    bool comparePort);

} // namespace qz4t
