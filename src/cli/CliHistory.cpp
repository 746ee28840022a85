/*
 * Runs the history command: checks the arguments, loads the HistoryStore, then lists the entries
 * or exports one or all of them. Each check ends the run with its own exit code, so nothing
 * reaches the output before the arguments and filters have passed. Both exports settle the
 * document form first and end in deliver(), which writes to the output stream or to the file of
 * -o. Messages go to the error stream alone, which keeps the output fit for scripts.
 */
#include "cli/CliHistory.h"

#include "cli/Cli.h"
#include "cli/CliFiles.h"
#include "core/files/CsvText.h"
#include "link/history/HistoryStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>
#include <string>
#include <vector>

using namespace qz4t;

const char* const kHistorySynopsis =
    "history [list | export ID|all] [--port N] [--target T] [-o FILE] [--format rmn|json|csv]";

const char* const kHistoryHelp =
    "Lists the modem history: every configuration read from a modem and every one written to\n"
    "a modem, by the window or by qz4t-cli (the newest 1000, kept in the per-user data\n"
    "folder). One line per entry, newest first, the fields separated by tabs: the entry's\n"
    "number, the time, read or write, the outcome, the port (for a distant modem also its\n"
    "system code, digipeaters and target), the device, the band and the status message.\n"
    "  --port N      only the entries of port N\n"
    "  --target T    only the entries of the distant modem with address T\n"
    "export ID prints the configuration of entry ID as JSON (or in the --format given), or\n"
    "writes it to FILE with -o, as read does; the file can be written back with write.\n"
    "export all exports every entry the filters let through: as JSON, an object whose\n"
    "\"entries\" each carry the entry's fields and its \"configuration\"; as CSV, the rows of\n"
    "each configuration with the entry's fields in front; as rmn, one \".rmn\" line per entry,\n"
    "newest first.\n";

namespace {

constexpr const char* kProgram = "qz4t-cli";

class HistoryCommand {
public:
    HistoryCommand(const QStringList& positional, const QMap<QString, QString>& options,
                   std::ostream& out, std::ostream& err)
        : positional_(positional), options_(options), out_(out), err_(err) {}

    int run() {
        // Without any argument the command lists.
        const QString action = positional_.value(0, QStringLiteral("list"));
        if (action != QLatin1String("list") && action != QLatin1String("export")) {
            return usage(QStringLiteral("history: %1 is neither list nor export").arg(action));
        }
        // Counts the action word itself: "export 12" has two and passes, "export" alone or "export
        // 12 13" is refused. A bare "history" has none and still passes as list.
        const int wanted = action == QLatin1String("list") ? 1 : 2;
        if (positional_.size() > wanted || (wanted == 2 && positional_.size() < 2)) {
            return usage(action == QLatin1String("list")
                             ? QStringLiteral("history list takes no further argument")
                             : QStringLiteral("history export needs an entry number or all"));
        }
        if (action == QLatin1String("list") && (options_.contains(QStringLiteral("-o")) ||
                                                options_.contains(QStringLiteral("--format")))) {
            return usage(QStringLiteral("history: -o and --format belong to export"));
        }
        HistoryFilter filter;
        // number() has already printed the refusal when it returns false. The second option is not
        // looked at once the first has failed, so one message appears at a time.
        if (!number("--port", 1, 16, filter.port) || !number("--target", 1, 255, filter.target)) {
            return ExitUsage;
        }
        HistoryStore store;
        if (!store.reload()) {
            return refused(QStringLiteral("the history cannot be read: %1").arg(store.lastError()));
        }
        // Damaged lines do not stop the command: the warning goes to the error stream and the
        // entries that could be read are still used.
        if (store.damagedLines() > 0) {
            err_ << kProgram << ": " << store.damagedLines()
                 << " damaged line(s) of the history skipped\n";
        }
        // The filters apply here for the list and for "export all"; a single export looks its
        // entry up in the store and tests the filter itself.
        const std::vector<HistoryEntry> entries = store.newestFirst(filter);
        if (action == QLatin1String("list")) {
            for (const HistoryEntry& entry : entries) {
                out_ << ListLine(entry).toStdString() << "\n";
            }
            return ExitSuccess;
        }
        if (positional_[1] == QLatin1String("all")) {
            return exportAll(entries);
        }
        return exportOne(store, filter, positional_[1]);
    }

private:
    // Prints the message with a pointer to the help and returns the exit code, so that a caller
    // can print and leave in one statement. It stands for a wrongly given command, refused() for a
    // proper one that could not be carried out.
    int usage(const QString& message) {
        err_ << kProgram << ": " << message.toStdString() << "\n"
             << "Try '" << kProgram << " history --help'.\n";
        return ExitUsage;
    }

    int refused(const QString& message) {
        err_ << kProgram << ": " << message.toStdString() << "\n";
        return ExitRefused;
    }

    // Reads an optional whole number into the filter. An option not given returns true and leaves
    // `value` empty, which is no error. `value` is set only after the range check: "--port 16"
    // sets 16, while "--port 17" and "--port x" print the usage message and return false.
    bool number(const char* option, int low, int high, std::optional<int>& value) {
        const QString name = QLatin1String(option);
        if (!options_.contains(name)) {
            return true;
        }
        bool ok = false;
        const int number = options_.value(name).toInt(&ok);
        if (!ok || number < low || number > high) {
            usage(QStringLiteral("%1 %2: a number from %3 to %4")
                      .arg(name, options_.value(name))
                      .arg(low)
                      .arg(high));
            return false;
        }
        value = number;
        return true;
    }

    // Joins the fields with tabs in the order the help text gives, so a change here has to be made
    // there too. The time is local, unlike the UTC time in the CSV export.
    static QString ListLine(const HistoryEntry& entry) {
        return QStringList{QString::number(entry.id),
                           entry.time.toLocalTime().toString(Qt::ISODate),
                           DirectionName(entry.direction),
                           OutcomeName(entry.outcome),
                           PlaceText(entry),
                           entry.device,
                           QStringLiteral("band %1").arg(entry.band),
                           entry.message}
            .join(QLatin1Char('\t'));
    }

    // Settles the form in order: --format, then the extension of the -o file, then JSON. With "-o
    // a.csv --format json" the file a.csv therefore holds JSON. When nullopt comes back the
    // message is already printed and `code` holds the exit code; otherwise `code` is left
    // untouched.
    std::optional<DocumentForm> form(int& code) {
        if (options_.contains(QStringLiteral("--format"))) {
            const auto form = FormOfName(options_.value(QStringLiteral("--format")));
            // FormOfName accepts "table" as well, which is no form for an export, so it is refused
            // together with unknown names.
            if (!form || *form == DocumentForm::Table) {
                code = usage(QStringLiteral("--format: %1 is not one of rmn, json, csv")
                                 .arg(options_.value(QStringLiteral("--format"))));
                return std::nullopt;
            }
            return form;
        }
        // "-o -" means standard output and has no extension to go by, so it takes the JSON default
        // below.
        if (options_.contains(QStringLiteral("-o")) &&
            !IsStandardStream(options_.value(QStringLiteral("-o")))) {
            const auto form = FormOfPath(options_.value(QStringLiteral("-o")));
            if (!form) {
                code = usage(QStringLiteral("-o %1: the form of a file comes from its "
                                            "extension, .rmn, .json or .csv (or give --format)")
                                 .arg(options_.value(QStringLiteral("-o"))));
                return std::nullopt;
            }
            return form;
        }
        return DocumentForm::Json;
    }

    // The last step of each export. Without -o, or with "-o -", the text goes to the output stream
    // unchanged, with no line end added; otherwise SaveText writes the file, and its error text
    // becomes a refusal.
    int deliver(const std::string& text) {
        if (!options_.contains(QStringLiteral("-o")) ||
            IsStandardStream(options_.value(QStringLiteral("-o")))) {
            out_ << text;
            out_.flush();
            return ExitSuccess;
        }
        const QString path = options_.value(QStringLiteral("-o"));
        const QString error = SaveText(path, text);
        return error.isEmpty() ? ExitSuccess : refused(error);
    }

    int exportOne(const HistoryStore& store, const HistoryFilter& filter, const QString& idText) {
        bool ok = false;
        const qint64 id = idText.toLongLong(&ok);
        // Entry numbers start at 1, so "0", "-3" and "abc" are all usage errors, not entries that
        // were looked for and not found.
        if (!ok || id < 1) {
            return usage(QStringLiteral("history export: %1 is neither an entry number nor all")
                             .arg(idText));
        }
        int code = ExitSuccess;
        // The form is settled before the entry is looked up, so a wrong --format is reported even
        // when the entry does not exist.
        const auto documentForm = form(code);
        if (!documentForm) {
            return code;
        }
        const auto entry = store.find(id);
        // An entry the filters shut out is reported just like a missing one: "export 12 --port 3"
        // finds nothing when entry 12 does not match port 3.
        if (!entry || !filter.matches(*entry)) {
            return refused(QStringLiteral("the history has no entry %1").arg(id));
        }
        const auto config = entry->configuration();
        if (!config) {
            return refused(QStringLiteral("entry %1 holds no configuration").arg(id));
        }
        return deliver(RenderDocument(*config, *documentForm));
    }

    // Takes the entries already filtered and in order, newest first, and keeps that order in all
    // three forms. Entries without a configuration stay in the JSON but are left out of the CSV
    // and rmn text.
    int exportAll(const std::vector<HistoryEntry>& entries) {
        int code = ExitSuccess;
        const auto documentForm = form(code);
        if (!documentForm) {
            return code;
        }
        switch (*documentForm) {
        case DocumentForm::Json:
            return deliver(AllAsJson(entries));
        case DocumentForm::Csv:
            return deliver(AllAsCsv(entries));
        // Rmn is built below the switch. form() does not return Table, which is named here only to
        // cover the whole enum.
        case DocumentForm::Rmn:
        case DocumentForm::Table:
            break;
        }
        std::string lines;
        for (const HistoryEntry& entry : entries) {
            if (const auto config = entry.configuration()) {
                lines += ToRmn(*config);
            }
        }
        return deliver(lines);
    }

    // Builds one object whose "entries" array holds an object per entry. With no entries the array
    // is empty and the document is still valid JSON.
    static std::string AllAsJson(const std::vector<HistoryEntry>& entries) {
        QJsonArray array;
        for (const HistoryEntry& entry : entries) {
            // Starts from the store's own JSON line, so the exported fields carry the same names
            // as the stored ones. The "rmn" field is then taken out, and the configuration goes in
            // as a readable object instead.
            QJsonObject object = QJsonDocument::fromJson(HistoryStore::toJsonLine(entry)).object();
            object.remove(QStringLiteral("rmn"));
            const auto config = entry.configuration();
            // ToJson's text is parsed again so that it nests as an object and not as a quoted
            // string. An entry without a configuration gets null, so the key is present in each
            // entry.
            object.insert(QStringLiteral("configuration"),
                          config ? QJsonValue(QJsonDocument::fromJson(
                                                  QByteArray::fromStdString(ToJson(*config)))
                                                  .object())
                                 : QJsonValue());
            array.append(object);
        }
        return QJsonDocument(QJsonObject{{QStringLiteral("entries"), array}})
            .toJson(QJsonDocument::Indented)
            .toStdString();
    }

    // A text cell as a spreadsheet takes it safely (no formula run).
    static QString TextCell(const QString& text) {
        return QString::fromStdString(CsvTextField(text.toStdString()));
    }

    // Puts the entry's nine fields in front of each row that ToCsv gives for its configuration.
    // The names in `head` and the values in `front` must keep the same order and number, or the
    // columns shift against their titles. If no entry has a configuration, the result is an empty
    // text without a header.
    static std::string AllAsCsv(const std::vector<HistoryEntry>& entries) {
        const QString head =
            QStringLiteral("id,time,direction,outcome,device,system,digipeaters,target,message,");
        std::string out;
        bool header = false;
        for (const HistoryEntry& entry : entries) {
            const auto config = entry.configuration();
            if (!config) {
                continue;
            }
            // All digipeaters share one cell, separated by spaces, so 3 and 7 become "3 7" and the
            // number of columns stays fixed.
            QStringList digis;
            for (const int digi : entry.digipeaters) {
                digis << QString::number(digi);
            }
            // System and target stay empty for a modem that is not remote, but their commas
            // remain. The free texts pass through TextCell, because a comma in a message would
            // otherwise open a new column.
            const QString front =
                QStringList{QString::number(entry.id),
                            entry.time.toUTC().toString(Qt::ISODateWithMs),
                            DirectionName(entry.direction),
                            OutcomeName(entry.outcome),
                            TextCell(entry.device),
                            entry.remote ? QString::number(entry.remoteSystem) : QString(),
                            TextCell(digis.join(QLatin1Char(' '))),
                            entry.remote ? QString::number(entry.remoteTarget) : QString(),
                            TextCell(entry.message)}
                    .join(QLatin1Char(',')) +
                QLatin1Char(',');
            // The first row is taken as ToCsv's header and the rest as data.
            const QStringList rows =
                QString::fromStdString(ToCsv(*config)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // The header is written once, from the first configuration exported. If ToCsv gives a
            // header and two rows, the first entry adds three lines and each later one two.
            if (!header && !rows.isEmpty()) {
                out += (head + rows.front() + QLatin1Char('\n')).toStdString();
                header = true;
            }
            for (int i = 1; i < rows.size(); ++i) {
                out += (front + rows[i] + QLatin1Char('\n')).toStdString();
            }
        }
        return out;
    }

    // References, not copies: the arguments and streams must outlive the object. RunHistory keeps
    // to this by creating and running it within one expression.
    const QStringList& positional_;
    const QMap<QString, QString>& options_;
    std::ostream& out_;
    std::ostream& err_;
};

} // namespace

int RunHistory(const QStringList& positional, const QMap<QString, QString>& options,
               std::ostream& out, std::ostream& err) {
    return HistoryCommand(positional, options, out, err).run();
}
