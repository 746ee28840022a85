#pragma once
// Builds the link test wizard on the window's "Link Test" tab over the link engine, and tells
// the user at start-up about a configuration that a link test kept but never put back.

#include "ui/linktest/LinkTestWizard.h"

#include <QString>

class ConfigFiles;
class FormConversion;
class LinkEngine;
class StatusLine;
class UiServices;

// The temporary file of the link test: "LTtemp.rmn" in the per-user data folder, or a fresh
// name of its own when a link (or anything else not the program's own) stands there; then
// `notice` (when given) says so.
QString LinkTestTempFile(QString* notice = nullptr);

// Creates the wizard on the pages in `parts` (owned by `parent`), its link over `engine`.
LinkTestWizard* CreateLinkTest(const LinkTestWizard::Parts& parts, ConfigFiles& files,
                               LinkEngine& engine, FormConversion& conversion, QObject* parent);

// When the temporary file is there, a link test ended before Step 3 had written it back:
// a message box says so and where the file is. True when the box was shown. A link in place
// of the file is told on the status line.
bool NoticeUnrestoredLinkTest(UiServices& ui, StatusLine& status);
