#pragma once
// The commands `provision` (a template and a roster of units into the modems connected, one
// port or several) and `report` (the audit log as a handover page or sheet). Cli.cpp parses
// the options; these take them from there.

#include <QMap>
#include <QString>
#include <QStringList>

#include <ostream>

extern const char* const kProvisionSynopsis;
extern const char* const kProvisionHelp;
extern const char* const kReportSynopsis;
extern const char* const kReportHelp;

// The audit log when --log names none: provision-log.jsonl in the per-user data folder.
QString DefaultAuditLogPath();

// `devices`: every --device given, in order.
int RunProvisionCommand(const QStringList& positional, const QMap<QString, QString>& options,
                        const QStringList& devices, std::ostream& out, std::ostream& err);

int RunReportCommand(const QStringList& positional, const QMap<QString, QString>& options,
                     std::ostream& out, std::ostream& err);
