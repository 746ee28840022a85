/*
 * Checks a write by reading the modem back through the same session and comparing the result with
 * the configuration sent. Differences go to the output stream one per line, and the verdict
 * decides the exit code.
 */
#include "cli/CliVerify.h"

#include "cli/Cli.h"
#include "core/compare/ConfigCompare.h"

using namespace qz4t;

std::vector<Difference> VerifyDifferences(const Configuration& sent, const Configuration& modem) {
    // What was sent against what the modem holds, as diff compares a file with the modem.
    CompareOptions options;
    options.first = Taken::AsWritten;
    std::vector<Difference> differences;
    for (const FieldDifference& d : CompareConfigurations(sent, modem, options).differences) {
        differences.push_back({d.channel, d.column, d.first, d.second});
    }
    return differences;
}

int VerifyWrite(ModemSession& session, const Configuration& sent, std::ostream& out,
                std::ostream& err) {
    Configuration modem;
    std::string message;
    // A failed read returns before any comparison, so a link fault is reported as such and not as
    // a list of differing fields.
    if (!session.read(modem, message)) {
        err << "qz4t-cli: verify: " << message << "\n";
        return ExitLinkFailure;
    }
    const std::vector<Difference> differences = VerifyDifferences(sent, modem);
    for (const Difference& difference : differences) {
        out << DifferenceLine(difference) << "\n";
    }
    // The count goes to the error stream, so the output stream carries the bare difference lines.
    if (!differences.empty()) {
        err << "qz4t-cli: verify failed: the modem holds " << differences.size()
            << (differences.size() == 1 ? " field" : " fields")
            << " other than written (written, then read back, above)\n";
        return ExitVerifyFailed;
    }
    out << "Verified: the modem holds what was written\n";
    return ExitSuccess;
}
