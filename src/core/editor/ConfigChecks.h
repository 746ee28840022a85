#pragma once
// The checks a whole configuration passes before it goes to a modem without the grid: the
// limits of the grid's columns, the reserved system codes, the band and raster of the
// frequencies and the rules between a channel's options, each refusal named by channel and
// column. And the bytes that the window's Write derives itself from what the grid shows
// (the power-save encoding among them): the repetitions without acknowledge and the ticks.

#include "core/files/ConfigDocument.h"

#include <vector>

namespace qz4t {

// Every refused field of the configuration, channel by channel; empty when it may be written.
std::vector<FieldProblem> CheckConfiguration(const Configuration& config);

// The configuration as the window's Write would send it: Repeat 0 where Ack is off, fields
// 20 and 21 from each channel's PwSavOff and radio rate.
Configuration WriteForm(const Configuration& config);

} // namespace qz4t
