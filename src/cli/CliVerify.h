#pragma once
// Verify after write: the modem is read back and compared, field by field, with what the write
// sent, in the form `diff` compares a file with `modem`.

#include "core/files/ConfigDocument.h"

#include <ostream>
#include <string>
#include <vector>

class ModemSession;

// The fields of `modem` that differ from `sent` (the port apart: a modem has none).
std::vector<qz4t::Difference> VerifyDifferences(const qz4t::Configuration& sent,
                                                const qz4t::Configuration& modem);

// Reads the modem back through the session and compares. The differences go to `out`, one
// line each; returns ExitSuccess, ExitVerifyFailed or ExitLinkFailure (with the message on
// `err`).
int VerifyWrite(ModemSession& session, const qz4t::Configuration& sent, std::ostream& out,
                std::ostream& err);
