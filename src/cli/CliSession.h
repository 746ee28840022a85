#pragma once
// The link commands' sessions on the link engine: the port of a number, a device or an
// in-process simulator, traced, answers judged as soon as they are complete.

#include "cli/Cli.h"

std::unique_ptr<ModemSession> OpenModemSession(const LinkTarget& target, std::ostream& err,
                                               std::string& message);
