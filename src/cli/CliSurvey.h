#pragma once
// qz4t-cli survey: the remote read sent to each of a list of target addresses, to find the
// modems on the air. The options are checked before anything is sent (the address as the
// address dialog checks it, the target list, the attempts, the outputs); the results go to
// standard output or -o FILE as a table, JSON or CSV, and each configuration found to
// DIR/target-NNN.rmn with --save DIR.

#include "cli/CliCommands.h"
#include "link/survey/SurveyExchange.h"

#include <QString>

#include <ostream>

class ModemSession;

struct SurveyPlan {
    SurveyRequest request;
    enum class Form { Table, Json, Csv } form = Form::Table;
    QString output;  // -o FILE; empty: standard output
    QString saveDir; // --save DIR; empty: none
    bool quiet = false;
};

// False, with the message written and the exit code in `code`, when an option is refused.
bool PlanSurvey(const Arguments& args, SurveyPlan& plan, std::ostream& err, int& code);

// Runs the survey on the session; the exit code (0 when a modem answered).
int RunSurvey(ModemSession& session, const SurveyPlan& plan, std::ostream& out, std::ostream& err);

// Why nothing can be written under `path` (a folder, a pipe, a folder that is not there or
// not writable); empty when a file can be written there. Nothing is written.
QString OutputRefusal(const QString& path);

// The results in the plan's form.
std::string RenderSurvey(const SurveyPlan& plan, const std::vector<SurveyResult>& results);
