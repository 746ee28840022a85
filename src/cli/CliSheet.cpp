/*
 * Makes one configuration sheet from a file or from the modem and delivers it as HTML or PDF.
 * RunSheetCommand checks the arguments and the output path first, so a bad path is refused before
 * a modem is contacted. ReadModem or LoadFile then fills the same two things, the configuration
 * and the SheetInfo describing its origin, and the HTML is rendered once from them. That HTML goes
 * to the output stream, or through Deliver to a file, where the PDF is made from the same text.
 */
#include "cli/CliSheet.h"

#include "cli/CliFiles.h"
#include "cli/CliSurvey.h"
#include "core/files/ConfigSheet.h"
#include "core/remote/RemoteFrames.h"
#include "link/files/FileStore.h"
#include "link/history/HistoryStore.h"
#include "link/history/LastPlace.h"
#include "sheet/SheetWriter.h"

#include <QDateTime>
#include <QFileInfo>

using namespace qz4t;

namespace {

constexpr const char* kProgram = kCliProgram;

// Returns the code it was given, so a caller can report and leave in one statement. A usage error
// also gets the hint to the help text.
int Fail(std::ostream& err, int code, const QString& message) {
    err << kProgram << ": " << message.toStdString() << "\n";
    if (code == ExitUsage) {
        err << "Try '" << kProgram << " sheet --help'.\n";
    }
    return code;
}

enum class SheetForm { Html, Pdf };

// The configuration read from the modem, and where it came from; an exit code on failure.
int ReadModem(const SheetSessionOpener& open, std::ostream& err, Configuration& config,
              SheetInfo& info) {
    // Empty until the opener fills it from the link options, so its fields mean something only
    // after the call below.
    LinkTarget target;
    int code = ExitSuccess;
    auto session = open(target, code);
    // The opener has set the exit code; it is passed on without a further message here.
    if (!session) {
        return code;
    }
    std::string message;
    if (!session->read(config, message)) {
        return Fail(err, ExitLinkFailure, QString::fromStdString(message));
    }
    // This word stands in for a file name in the sheet, and RunSheetCommand also passes it on as
    // the title of the PDF.
    info.fileName = "modem";
    info.link.known = true;
    // Only a target given by port number has a number of its own; a device path or the simulator
    // is recorded as port 1, the number the session attaches it as.
    info.link.port = target.kind == LinkTarget::Kind::Port ? target.port : 1;
    info.link.remote = target.remote;
    if (target.remote) {
        // The remote part is parsed from the same option texts the session used, so the sheet
        // names the modem that was actually read.
        const RemoteAddress address = AddressFromTexts(target.remoteSystem, target.digiBlock,
                                                       target.remoteTarget, target.remotePwSavOff);
        info.link.system = address.systemCode;
        info.link.digipeaters = address.digipeaters;
        info.link.target = address.target;
    }
    return ExitSuccess;
}

// The configuration of a file, and where the modem history says it was last read from or
// written to; an exit code on failure.
int LoadFile(const QString& source, std::ostream& err, Configuration& config, SheetInfo& info) {
    const std::optional<DocumentForm> form = FormOfPath(source);
    if (!form) {
        return Fail(err, ExitUsage,
                    QStringLiteral("%1: the form of a file comes from its extension, .rmn, "
                                   ".json or .csv")
                        .arg(source));
    }
    const LoadedDocument loaded = LoadDocument(source, form);
    // A file that parses with problems is refused just like one that does not parse at all: no
    // sheet is made from a doubtful configuration. A parse error is reported first, otherwise only
    // the first problem.
    if (!loaded.parse.error.empty() || !loaded.parse.problems.empty()) {
        const std::string why = !loaded.parse.error.empty()
                                    ? loaded.parse.error
                                    : DescribeProblem(loaded.parse.problems.front());
        // The path is put in front unless `named` is set, so that it does not appear twice.
        return Fail(err, ExitRefused,
                    loaded.named ? QString::fromStdString(why)
                                 : source + QStringLiteral(": ") + QString::fromStdString(why));
    }
    config = loaded.parse.config;
    info.fileName = QFileInfo(source).fileName().toStdString();
    HistoryStore history;
    history.reload();
    // Must follow the assignment of `config`, because the history is searched for this
    // configuration, and the reload, which fills the store.
    info.link = LastPlaceOf(history, config);
    return ExitSuccess;
}

// The sheet into `output` in `form`.
int Deliver(const std::string& html, const QString& title, const QString& output, SheetForm form,
            std::ostream& err) {
    // SaveText and FileStore::save report through their text: empty means saved, anything else is
    // the reason.
    if (form == SheetForm::Html) {
        const QString error = SaveText(output, html);
        return error.isEmpty() ? ExitSuccess : Fail(err, ExitRefused, error);
    }
    QString error;
    const QByteArray pdf = SheetPdf(html, title, &error);
    // An empty result is the sign that the PDF could not be made; the reason is then in `error`
    // and no file is written.
    if (pdf.isEmpty()) {
        return Fail(err, ExitRefused, error);
    }
    error = FileStore::save(output, pdf);
    return error.isEmpty() ? ExitSuccess : Fail(err, ExitRefused, error);
}

} // namespace

int RunSheetCommand(const Arguments& args, std::ostream& out, std::ostream& err,
                    const SheetSessionOpener& open) {
    if (args.positional.size() != 1) {
        return Fail(
            err, ExitUsage,
            QStringLiteral("sheet expects 1 argument, %1 given").arg(args.positional.size()));
    }
    const QString source = args.positional[0];
    const QString output = args.value(QStringLiteral("-o"));
    // Without -o, or with the name of the standard stream, the form stays HTML and no extension or
    // folder is checked.
    const bool toStream = output.isEmpty() || IsStandardStream(output);
    SheetForm form = SheetForm::Html;
    if (!toStream) {
        // Lower-cased, so "Sheet.PDF" gives a PDF. A name without an extension has an empty suffix
        // and is refused.
        const QString suffix = QFileInfo(output).suffix().toLower();
        if (suffix == QLatin1String("pdf")) {
            form = SheetForm::Pdf;
        } else if (suffix != QLatin1String("html") && suffix != QLatin1String("htm")) {
            return Fail(err, ExitUsage,
                        QStringLiteral("-o %1: the form of a sheet comes from its extension, "
                                       ".pdf or .html")
                            .arg(output));
        }
        const QString refusal = OutputRefusal(output);
        if (!refusal.isEmpty()) {
            return Fail(err, ExitRefused, refusal);
        }
    }
    SheetInfo info;
    info.date =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
    info.notes = args.value(QStringLiteral("--notes")).toStdString();
    Configuration config;
    // Only the exact word "modem" selects the modem; any other argument, "Modem" included, is
    // taken as a file path.
    const int code = source == QLatin1String("modem") ? ReadModem(open, err, config, info)
                                                      : LoadFile(source, err, config, info);
    if (code != ExitSuccess) {
        return code;
    }
    const std::string html = SheetHtml(config, info);
    if (toStream) {
        out << html;
        out.flush();
        return ExitSuccess;
    }
    return Deliver(html, QString::fromStdString(info.fileName), output, form, err);
}
