#pragma once
// Attaches the link test wizard to the main window and its serial link, and tells the user at
// start-up about a configuration that a link test kept but never put back.

#include <QString>

class Form1;
class LinkTestWizard;

// The temporary file of the link test: "LTtemp.rmn" in the per-user data folder, or a fresh
// name of its own when a link (or anything else not the program's own) stands there; then
// `notice` (when given) says so.
QString LinkTestTempFile(QString* notice = nullptr);

// Creates the wizard on the window's "Link Test" tab (owned by the window). The serial link
// and the configuration files must be attached already.
LinkTestWizard* AttachLinkTest(Form1& form);

// When the temporary file is there, a link test ended before Step 3 had written it back:
// a message box says so and where the file is. True when the box was shown. A link in place
// of the file is told on the status line.
bool NoticeUnrestoredLinkTest(Form1& form);
