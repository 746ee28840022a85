/*
 * Plans and runs a survey of several remote modems and reports which of them answered. PlanSurvey
 * turns the options into a SurveyPlan and must succeed first, because RunSurvey uses the plan
 * without checking it again. RunSurvey passes the request to the session, whose callbacks show
 * progress and save configurations while the survey runs. Afterwards RenderSurvey turns the
 * gathered results into a table, CSV or JSON, and the exit code follows from failures,
 * interruption and the number of answers.
 */
#include "cli/CliSurvey.h"

#include "cli/Cli.h"
#include "cli/CliFiles.h"
#include "core/files/JsonValue.h"
#include "core/remote/RemoteEntries.h"
#include "core/remote/SurveyTargets.h"
#include "link/files/FileStore.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <unistd.h>

using namespace qz4t;

namespace {

constexpr const char* kProgram = kCliProgram;

// Always returns false, so a planning function can print, set the exit code and leave in one
// statement. Usage() below does the same for a wrongly formed command and adds the hint to the
// help text.
bool Refuse(std::ostream& err, int& code, const QString& message) {
    err << kProgram << ": " << message.toStdString() << "\n";
    code = ExitRefused;
    return false;
}

bool Usage(std::ostream& err, int& code, const QString& message) {
    err << kProgram << ": survey: " << message.toStdString() << "\n"
        << "Try '" << kProgram << " survey --help'.\n";
    code = ExitUsage;
    return false;
}

// The address options, as the address dialog checks its boxes (the target list in the
// target's place).
bool PlanAddress(const Arguments& args, SurveyPlan& plan, std::ostream& err, int& code) {
    SurveyRequest& request = plan.request;
    request.systemText = args.value(QStringLiteral("--system")).toStdString();
    request.digiText = args.value(QStringLiteral("--digi")).toStdString();
    request.pwSavOffText = args.has(QStringLiteral("--pwsavoff"))
                               ? args.value(QStringLiteral("--pwsavoff")).toStdString()
                               : std::string("0");
    // A fixed "1" fills the target box, because the real targets are a list and are parsed
    // separately below. The optional --pwsavoff has already become "0" when it was not given.
    const RemoteEntryCheck check =
        CheckRemoteEntries(request.systemText, request.digiText, "1", request.pwSavOffText);
    const auto refuse = [&](const char* option, const std::string& value,
                            const std::string& message) {
        return Refuse(err, code,
                      QStringLiteral("%1 %2: %3")
                          .arg(QLatin1String(option), QString::fromStdString(value),
                               QString::fromStdString(message)));
    };
    // The check names one failed box at a time. Testing the target list between the boxes fixes
    // the order of complaints: system, targets, pwsavoff, digipeaters.
    if (check.failed == RemoteBox::System) {
        return refuse("--system", request.systemText, check.message);
    }
    const QString targetsText = args.value(QStringLiteral("--targets"));
    const TargetList targets = ParseTargetList(targetsText.toStdString());
    if (!targets.ok) {
        return refuse("--targets", targetsText.toStdString(), targets.error);
    }
    if (check.failed == RemoteBox::PwSavOff) {
        return refuse("--pwsavoff", request.pwSavOffText, check.message);
    }
    if (check.failed == RemoteBox::Digi) {
        return refuse("--digi", request.digiText, check.message);
    }
    // The block and the targets enter the plan only after every check has passed; the option texts
    // were stored earlier and are repeated in the JSON.
    request.digiBlock = check.digiBlock;
    request.targets = targets.targets;
    return true;
}

std::string ModelOf(int band) {
    return SurveyModelName(band);
}

// The number is padded with zeros to three digits, so target 7 is saved as target-007.rmn and a
// folder listing sorts by number.
QString SavedName(const QString& folder, int target) {
    return QDir(folder).filePath(
        QStringLiteral("target-%1.rmn").arg(target, 3, 10, QLatin1Char('0')));
}

// Comparing addresses makes sure the stream is the real standard error before its descriptor is
// asked; any other stream counts as no terminal and gets no progress line.
bool OnTerminal(const std::ostream& err) {
    return &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
}

} // namespace

// Tells before any work whether a file could be written at `path`: an empty text means yes,
// otherwise it is the reason. Nothing is created, so the later save can still fail and must be
// checked as well.
QString OutputRefusal(const QString& path) {
    const QString notAFile = FileStore::notAFileReason(path);
    if (!notAFile.isEmpty()) {
        return notAFile;
    }
    // The absolute path gives a bare name such as "out.csv" a folder to test, the current one.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir() || !folder.isWritable()) {
        return QStringLiteral("%1: the folder %2 cannot be written")
            .arg(path, QDir::toNativeSeparators(folder.filePath()));
    }
    return {};
}

// On false the message is already printed and `code` holds the exit code; on true `code` is left
// as it was. Missing or conflicting options are usage errors, while bad values are refusals.
bool PlanSurvey(const Arguments& args, SurveyPlan& plan, std::ostream& err, int& code) {
    if (!args.has(QStringLiteral("--system"))) {
        return Usage(err, code, QStringLiteral("give the system code with --system S"));
    }
    if (!args.has(QStringLiteral("--targets"))) {
        return Usage(err, code, QStringLiteral("give the targets with --targets LIST"));
    }
    if (args.has(QStringLiteral("--json")) && args.has(QStringLiteral("--csv"))) {
        return Usage(err, code, QStringLiteral("give one of --json and --csv"));
    }
    plan.form = args.has(QStringLiteral("--json"))  ? SurveyPlan::Form::Json
                : args.has(QStringLiteral("--csv")) ? SurveyPlan::Form::Csv
                                                    : SurveyPlan::Form::Table;
    plan.quiet = args.has(QStringLiteral("--quiet"));
    if (!PlanAddress(args, plan, err, code)) {
        return false;
    }
    // Without the option the request keeps the number of attempts it came with.
    if (args.has(QStringLiteral("--attempts"))) {
        bool ok = false;
        const QString text = args.value(QStringLiteral("--attempts"));
        plan.request.attempts = text.toInt(&ok);
        // A text such as "3x" leaves `ok` false, and a plain 0 fails the lower limit; both give
        // the same message.
        if (!ok || plan.request.attempts < 1 || plan.request.attempts > kSurveyMaxAttempts) {
            return Refuse(err, code,
                          QStringLiteral("--attempts %1: the frames per target are a number "
                                         "from 1 to %2")
                              .arg(text)
                              .arg(kSurveyMaxAttempts));
        }
    }
    // Naming the standard stream leaves plan.output as it was; RunSurvey takes an empty output to
    // mean the stream it is given.
    if (args.has(QStringLiteral("-o")) && !IsStandardStream(args.value(QStringLiteral("-o")))) {
        plan.output = args.value(QStringLiteral("-o"));
        const QString refusal = OutputRefusal(plan.output);
        if (!refusal.isEmpty()) {
            return Refuse(err, code, refusal);
        }
    }
    if (args.has(QStringLiteral("--save"))) {
        plan.saveDir = args.value(QStringLiteral("--save"));
        const QFileInfo folder(plan.saveDir);
        // The order counts. An empty name or an existing file is refused before mkpath, which
        // creates the folder with any missing parents, so it exists once planning succeeds.
        // Whether it can be written is asked of a new QFileInfo, since the first one was made
        // before the folder might exist.
        if (plan.saveDir.isEmpty() || (folder.exists() && !folder.isDir()) ||
            !QDir().mkpath(plan.saveDir) || !QFileInfo(plan.saveDir).isWritable()) {
            return Refuse(
                err, code,
                QStringLiteral("--save %1: not a folder that can be written").arg(plan.saveDir));
        }
    }
    return true;
}

// The table lists only the targets that answered; CSV and JSON list every result, so a silent
// target can be told from one that was not tried.
std::string RenderSurvey(const SurveyPlan& plan, const std::vector<SurveyResult>& results) {
    std::ostringstream text;
    switch (plan.form) {
    case SurveyPlan::Form::Table:
        // The left alignment stays set for the rows below, but a width holds for one item only and
        // is therefore repeated before each column.
        text << std::left << std::setw(8) << "Target" << std::setw(6) << "Band" << std::setw(30)
             << "Model"
             << "Reply (ms)\n";
        for (const SurveyResult& r : results) {
            if (r.answered) {
                text << std::setw(8) << r.target << std::setw(6) << r.band << std::setw(30)
                     << ModelOf(r.band) << r.replyMs << "\n";
            }
        }
        break;
    case SurveyPlan::Form::Csv: {
        std::vector<SurveyRow> rows;
        for (const SurveyResult& r : results) {
            rows.push_back({r.target, r.answered, r.band, r.replyMs});
        }
        text << SurveyCsv(rows);
        break;
    }
    case SurveyPlan::Form::Json: {
        const SurveyRequest& q = plan.request;
        text << "{\"system\": " << JsonQuote(q.systemText)
             << ", \"digipeaters\": " << JsonQuote(q.digiText)
             << ", \"pwsavoff\": " << JsonQuote(q.pwSavOffText) << ", \"attempts\": " << q.attempts
             << ", \"targets\": [";
        for (std::size_t i = 0; i < results.size(); ++i) {
            const SurveyResult& r = results[i];
            // The separator comes before each entry but the first, so there is no trailing comma,
            // and an empty result list still gives a valid empty array.
            text << (i ? ",\n  " : "\n  ") << "{\"target\": " << r.target
                 << ", \"answered\": " << (r.answered ? "true" : "false");
            // Band, model and reply time appear only for a target that answered; a reader of the
            // JSON must test "answered" first. The frame count is always there.
            if (r.answered) {
                text << ", \"band\": " << r.band << ", \"model\": " << JsonQuote(ModelOf(r.band))
                     << ", \"replyMs\": " << r.replyMs;
            }
            text << ", \"frames\": " << r.frames << "}";
        }
        text << "\n]}\n";
        break;
    }
    }
    return text.str();
}

int RunSurvey(ModemSession& session, const SurveyPlan& plan, std::ostream& out, std::ostream& err) {
    const bool terminal = OnTerminal(err);
    QString saveFailure;
    SurveyProgress progress;
    // Off a terminal the callback stays empty, and the session tests it before each call, so
    // redirected error output gets no control sequences.
    if (terminal) {
        // Each call returns to the start of the line and clears it, so the text replaces itself.
        // The index counts from 0 and is shown from 1; the time is rounded up, so 1001 ms shows as
        // 2 s and 1 ms as 1 s.
        progress.waiting = [&err](int index, int count, int target, long long leftMs) {
            err << "\r\x1b[Ktarget " << target << " (" << index + 1 << " of " << count
                << "), at most " << (leftMs + 999) / 1000 << " s left" << std::flush;
        };
    }
    // Runs as each target finishes, so configurations already received are on disk even if the
    // survey is interrupted or the link fails later. After the first failed save no more are
    // tried, and that first reason is kept.
    progress.done = [&](const SurveyResult& result) {
        if (result.answered && result.configuration && !plan.saveDir.isEmpty() &&
            saveFailure.isEmpty()) {
            saveFailure = SaveText(SavedName(plan.saveDir, result.target),
                                   RenderDocument(*result.configuration, DocumentForm::Rmn));
        }
    };
    std::vector<SurveyResult> results;
    bool interrupted = false;
    std::string message;
    const bool ran = session.survey(plan.request, progress, results, interrupted, message);
    // The progress line has no line end, so it is cleared before any message or count is written
    // in its place.
    if (terminal) {
        err << "\r\x1b[K" << std::flush;
    }
    // A failed link prints no report, though results may have arrived; configurations saved up to
    // then remain in their folder.
    if (!ran) {
        err << kProgram << ": " << message << "\n";
        return ExitLinkFailure;
    }
    const std::string rendered = RenderSurvey(plan, results);
    if (plan.output.isEmpty()) {
        out << rendered;
        out.flush();
    } else {
        const QString error = SaveText(plan.output, rendered);
        if (!error.isEmpty()) {
            err << kProgram << ": " << error.toStdString() << "\n";
            return ExitRefused;
        }
    }
    // Reported only now, so that a full folder or the like does not cost the user the report,
    // which has already been written.
    if (!saveFailure.isEmpty()) {
        err << kProgram << ": " << saveFailure.toStdString() << "\n";
        return ExitRefused;
    }
    int answered = 0;
    for (const SurveyResult& r : results) {
        answered += r.answered ? 1 : 0;
    }
    // --quiet drops the count, but not after Ctrl+C, when the report may be incomplete. The total
    // is the number of targets finished: stopped after 3 of 10 with 2 answers, it reads "2 of 3
    // targets answered (interrupted)".
    if (!plan.quiet || interrupted) {
        err << answered << " of " << results.size() << " targets answered"
            << (interrupted ? " (interrupted)" : "") << "\n";
    }
    // Interruption is tested first, so a survey stopped before anyone answered is not reported as
    // one that nobody answered.
    if (interrupted) {
        return ExitInterrupted;
    }
    return answered > 0 ? ExitSuccess : ExitNoneAnswered;
}
