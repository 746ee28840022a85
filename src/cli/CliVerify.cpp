#include "cli/CliVerify.h"

#include "cli/Cli.h"

using namespace qz4t;

std::string DifferenceLine(const Difference& difference) {
    std::string line;
    if (difference.channel >= 0) {
        line = "Channel " + std::to_string(difference.channel + 1) + "\t";
    }
    return line + difference.column + "\t" + difference.first + "\t" + difference.second;
}

std::vector<Difference> VerifyDifferences(const Configuration& sent, const Configuration& modem) {
    return Differences(sent, modem, false);
}

int VerifyWrite(ModemSession& session, const Configuration& sent, std::ostream& out,
                std::ostream& err) {
    Configuration modem;
    std::string message;
    if (!session.read(modem, message)) {
        err << "qz4t-cli: verify: " << message << "\n";
        return ExitLinkFailure;
    }
    const std::vector<Difference> differences = VerifyDifferences(sent, modem);
    for (const Difference& difference : differences) {
        out << DifferenceLine(difference) << "\n";
    }
    if (!differences.empty()) {
        err << "qz4t-cli: verify failed: the modem holds " << differences.size()
            << (differences.size() == 1 ? " field" : " fields")
            << " other than written (written, then read back, above)\n";
        return ExitVerifyFailed;
    }
    out << "Verified: the modem holds what was written\n";
    return ExitSuccess;
}
