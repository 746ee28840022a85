#pragma once
// qz4t-cli sheet: the configuration sheet of a file or of the modem, as PDF or HTML by the
// extension of -o (HTML on standard output without it), made by the same code as the window's
// File > Print... and File > Export PDF....

#include "cli/Cli.h"
#include "cli/CliCommands.h"

#include <functional>
#include <memory>
#include <ostream>

// Checks the link options into `target` and opens a session on them; nullptr with the exit
// code in `code` when it cannot.
using SheetSessionOpener =
    std::function<std::unique_ptr<ModemSession>(LinkTarget& target, int& code)>;

int RunSheetCommand(const Arguments& args, std::ostream& out, std::ostream& err,
                    const SheetSessionOpener& open);
