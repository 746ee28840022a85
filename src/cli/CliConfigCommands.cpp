/*
 * Prints, converts and creates configurations without reaching a modem. Each command checks its
 * arguments and settles the output form first, then obtains the configuration from a file or from
 * the band's defaults, and last renders or delivers it. The CommandContext helpers return false or
 * nothing when they refuse and leave the exit code in `code`, which the command passes on.
 */
#include "cli/CliCommandContext.h"

#include "core/model/Bands.h"

#include <optional>

using namespace qz4t;

int RunShow(CommandContext& command) {
    int code = ExitSuccess;
    if (!command.positionalCount(1, code)) {
        return code;
    }
    const auto form = command.outputForm(true, DocumentForm::Table, code);
    if (!form) {
        return code;
    }
    const auto config = command.load(command.args.positional[0], code);
    if (!config) {
        return code;
    }
    command.out << RenderDocument(*config, *form);
    return ExitSuccess;
}

int RunConvert(CommandContext& command) {
    int code = ExitSuccess;
    if (!command.positionalCount(2, code)) {
        return code;
    }
    const QString source = command.args.positional[0];
    const QString target = command.args.positional[1];
    std::optional<DocumentForm> form = FormOfPath(target);
    // streamForm is asked only when the target is -, so --format cannot override the extension of
    // a target file.
    if (IsStandardStream(target) && !command.streamForm(form, code)) {
        return code;
    }
    if (!form) {
        return command.usage(
            IsStandardStream(target)
                ? QStringLiteral("convert to -: give its form with --format")
                : QStringLiteral("%1: the form of a file comes from its extension, "
                                 ".rmn, .json or .csv")
                      .arg(target));
    }
    // Reached with two named files, where --format would have no effect: \"convert a.rmn b.json
    // --format csv\" is refused before anything is read.
    if (command.args.has(QStringLiteral("--format")) && !IsStandardStream(source) &&
        !IsStandardStream(target)) {
        return command.usage(QStringLiteral("--format names the form of -, and neither is -"));
    }
    const auto config = command.load(source, code);
    if (!config) {
        return code;
    }
    return command.save(target, RenderDocument(*config, *form));
}

int RunDefaults(CommandContext& command) {
    int code = ExitSuccess;
    if (!command.positionalCount(0, code)) {
        return code;
    }
    if (!command.args.has(QStringLiteral("--band"))) {
        return command.usage(QStringLiteral("defaults needs --band N"));
    }
    bool ok = false;
    const int band = command.args.value(QStringLiteral("--band")).toInt(&ok);
    // toInt gives 0 and clears `ok` for text that is no number, so `ok` is tested before the band
    // is looked up.
    if (!ok || !IsSupportedBand(band)) {
        return command.usage(QStringLiteral("--band %1: the band is a number from 1 to 8")
                                 .arg(command.args.value(QStringLiteral("--band"))));
    }
    const auto form = command.outputForm(false, DocumentForm::Json, code);
    if (!form) {
        return code;
    }
    return command.deliver(DefaultConfiguration(band), *form);
}
