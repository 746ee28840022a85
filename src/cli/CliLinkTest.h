#pragma once
// qz4t-cli link-test: what its frames carry and how its figures are printed (the command's
// options are read with the other link commands', in CliLinkCommands.cpp).

#include "cli/Cli.h"

#include <ostream>

// The frames to `target`: the values the window's link test starts with (LinkTestSysCode 1,
// LinkTestPwSavOff 0, the radio rate of the band defaults the window starts with), or those
// of channel `channel` (1..8) of `config` when it is given, as Step 1 takes them from channel 1.
LinkTestOrder LinkTestOrderOf(int target, long long frames, const qz4t::Configuration* config,
                              int channel);

// The figures of Step 2, one a line, tab-separated, or (`json`) as one object.
void PrintLinkTestFigures(std::ostream& out, const LinkTestOrder& order,
                          const LinkTestFigures& figures, bool json);
