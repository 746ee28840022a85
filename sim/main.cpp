// qz4t-sim: a simulated QZ4T modem on a pseudo-terminal. Prints the device path a serial port
// opens as its first line on standard output, then serves until interrupted.

#include "ModemSimulator.h"

#include "core/model/Bands.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// The read and write ends of a pipe that carries a caught signal into the Qt event loop. They are
// global because a signal handler is given nothing but the signal number. Both stay at -1 until
// main() opens the pipe.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write() are allowed, so it
// must not print or call quit() itself. One byte makes the pipe readable, and the notifier in
// main() turns that into an ordinary quit; the value of the byte has no meaning.
void onSignal(int) {
    const char byte = 1;
    // The result goes into a named variable only to quiet the warning about an ignored return
    // value; a handler could do nothing useful about a failed write.
    [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[1], &byte, 1);
}

// Errors go to standard error because the first line of standard output is kept for the device
// path. Returning 1 lets main() report and leave in one statement.
int fail(const QString& text) {
    std::fprintf(stderr, "qz4t-sim: %s\n", qPrintable(text));
    return 1;
}

// Upper-case byte pairs with a space between them: the bytes 0x92 and 0x0E give "92 0E".
QString hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace

// Options are checked and applied before start(), so a wrong one ends the program with 1 and no
// device path is printed.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qz4t-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated QZ4T modem on a pseudo-terminal. The first line printed is the "
                       "device path to give the utility as a serial port."));
    parser.addHelpOption();
    const QCommandLineOption bandOption({QStringLiteral("b"), QStringLiteral("band")},
                                        QStringLiteral("Band code 1..8 of the modem (default 3)."),
                                        QStringLiteral("band"), QStringLiteral("3"));
    const QCommandLineOption linkOption(
        {QStringLiteral("l"), QStringLiteral("link")},
        QStringLiteral("Also make a symbolic link at this path to the pseudo-terminal."),
        QStringLiteral("path"));
    const QCommandLineOption fileOption(
        {QStringLiteral("f"), QStringLiteral("file")},
        QStringLiteral("Load band and channels from this \".rmn\" file."), QStringLiteral("file"));
    const QCommandLineOption faultOption(
        QStringLiteral("fault"),
        QStringLiteral("Inject a fault: %1.")
            .arg(ModemSimulator::faultNames().join(QStringLiteral(", "))),
        QStringLiteral("name"));
    const QCommandLineOption faultChannelOption(
        QStringLiteral("fault-channel"),
        QStringLiteral("Inject the fault only at this channel 0..7 (default: every channel)."),
        QStringLiteral("channel"));
    const QCommandLineOption lateOption(
        QStringLiteral("late-delay"),
        QStringLiteral("Delay of the late-answer fault in ms (default %1).")
            .arg(ModemSimulator::kDefaultLateDelayMs),
        QStringLiteral("ms"));
    const QCommandLineOption noPacingOption(
        QStringLiteral("no-pacing"),
        QStringLiteral("No 9600-baud line in either direction: send answers at once and take "
                       "in frames as soon as they arrive."));
    const QCommandLineOption noReceivePacingOption(
        QStringLiteral("no-receive-pacing"),
        QStringLiteral("Take in frames as soon as they arrive instead of at the 9600-baud rate "
                       "(answers stay paced)."));
    const QCommandLineOption verboseOption(
        {QStringLiteral("v"), QStringLiteral("verbose")},
        QStringLiteral("Print every frame received on standard error."));
    const QCommandLineOption distantOption(
        {QStringLiteral("d"), QStringLiteral("distant")},
        QStringLiteral("Add a distant modem behind the local one, reached over the radio, e.g. "
                       "\"address=2,system=1,band=5,echo\" (repeatable; settings in "
                       "sim/RadioNetwork.h). Faults: %1.")
            .arg(qz4tsim::DistantFaultNames().join(QStringLiteral(", "))),
        QStringLiteral("settings"));
    parser.addOptions({bandOption, linkOption, fileOption, faultOption, faultChannelOption,
                       lateOption, noPacingOption, noReceivePacingOption, verboseOption,
                       distantOption});
    parser.process(app);

    bool ok = false;
    const int band = parser.value(bandOption).toInt(&ok);
    // Text such as "abc" clears ok, while "9" converts but is no supported band. Without --band
    // the option's default "3" goes through the same check.
    if (!ok || !qz4t::IsSupportedBand(band)) {
        return fail(QStringLiteral("band must be 1..8"));
    }
    ModemSimulator modem(band);
    // The file is loaded into a modem already made for --band, so that option must be valid even
    // when --file is given.
    if (parser.isSet(fileOption) && !modem.loadConfigFile(parser.value(fileOption))) {
        return fail(modem.errorString());
    }
    if (parser.isSet(faultOption)) {
        const auto fault = ModemSimulator::faultFromName(parser.value(faultOption));
        if (!fault) {
            return fail(QStringLiteral("unknown fault \"%1\"; known: %2")
                            .arg(parser.value(faultOption),
                                 ModemSimulator::faultNames().join(QStringLiteral(", "))));
        }
        // -1 stands for all channels and is replaced only by a checked --fault-channel. That
        // option is looked at only together with --fault.
        int channel = -1;
        if (parser.isSet(faultChannelOption)) {
            channel = parser.value(faultChannelOption).toInt(&ok);
            if (!ok || channel < 0 || channel >= qz4t::kChannelCount) {
                return fail(QStringLiteral("fault channel must be 0..7"));
            }
        }
        modem.setFault(*fault, channel);
    }
    if (parser.isSet(lateOption)) {
        const int delay = parser.value(lateOption).toInt(&ok);
        if (!ok || delay < 0) {
            return fail(QStringLiteral("late delay must be a number of ms"));
        }
        modem.setLateDelay(delay);
    }
    // --no-pacing covers both directions, so it is applied first and the receive-only option after
    // it.
    modem.setPacing(!parser.isSet(noPacingOption));
    if (parser.isSet(noReceivePacingOption)) {
        modem.setReceivePacing(false);
    }
    // One modem is added for each --distant, in command-line order. A list of settings that parses
    // can still be turned down by addDistantModem(), which leaves its reason in errorString() and
    // not in `error`.
    for (const QString& settings : parser.values(distantOption)) {
        QString error;
        const auto config = qz4tsim::ParseDistantModem(settings, &error);
        if (!config) {
            return fail(QStringLiteral("--distant %1: %2").arg(settings, error));
        }
        if (!modem.addDistantModem(*config)) {
            return fail(modem.errorString());
        }
    }

    // The pipe has to exist before the handlers are installed; otherwise a signal would be written
    // to descriptor -1 and lost.
    if (::pipe(signalPipe) != 0) {
        return fail(QStringLiteral("cannot create a pipe"));
    }
    QSocketNotifier stopper(signalPipe[0], QSocketNotifier::Read);
    // Quitting through the event loop lets exec() return, so that modem.stop() below still runs.
    QObject::connect(&stopper, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    // Installed before start(): a signal that arrives during start-up waits as a byte in the pipe
    // and ends the program once the event loop runs.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGHUP, onSignal);

    if (!modem.start(parser.value(linkOption))) {
        return fail(modem.errorString());
    }
    std::printf("%s\n", qPrintable(modem.devicePath()));
    // Standard output is usually block-buffered when it is not a terminal, so without the flush a
    // program waiting for the path on a pipe would not get it while the simulator runs.
    std::fflush(stdout);
    // The link is named only when devicePath() differs from slavePath(). The temporary strings
    // behind qPrintable() live until the whole call ends; a pointer kept in a variable would
    // dangle.
    std::fprintf(
        stderr, "qz4t-sim: band %d modem on %s%s; fault %s; Ctrl+C ends\n", modem.band(),
        qPrintable(modem.slavePath()),
        modem.devicePath() == modem.slavePath()
            ? ""
            : qPrintable(QStringLiteral(" (link ") + modem.devicePath() + QLatin1Char(')')),
        qPrintable(ModemSimulator::faultName(modem.fault())));
    for (const auto& distant : modem.distantModems()) {
        std::fprintf(stderr, "qz4t-sim: distant modem of band %d at address %d, system code %d%s\n",
                     distant->band(), distant->address(), distant->systemCode(),
                     distant->config().echo ? ", echo on" : "");
    }

    const bool verbose = parser.isSet(verboseOption);
    QObject::connect(&modem, &ModemSimulator::frameReceived, &app, [verbose](QByteArray frame) {
        if (verbose) {
            std::fprintf(stderr, "in  %s\n", qPrintable(hex(frame)));
        }
    });
    // A hang-up leaves through quit() just as a signal does, so stop() still runs and the exit
    // code is 0.
    QObject::connect(&modem, &ModemSimulator::hungUp, &app, [] {
        std::fprintf(stderr, "qz4t-sim: line hung up (fault), ending\n");
        QCoreApplication::quit();
    });

    const int result = QCoreApplication::exec();
    modem.stop();
    return result;
}
