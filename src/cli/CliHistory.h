#pragma once
// qz4t-cli history: the modem history (every configuration read from or written to a modem,
// by the window or by qz4t-cli) listed newest first, and its entries exported for scripts.

#include <QMap>
#include <QString>
#include <QStringList>

#include <ostream>

extern const char* const kHistorySynopsis;
extern const char* const kHistoryHelp;

// `positional` and `options` are the command's arguments after "history" (options as given,
// "--port" -> "3"). Returns the exit code.
int RunHistory(const QStringList& positional, const QMap<QString, QString>& options,
               std::ostream& out, std::ostream& err);
