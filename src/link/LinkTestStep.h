#pragma once
// The link test's page shown in the window, as far as the exchanges and the files care: a read
// on "Step 1" saves the configuration, a write on "Step 1" puts the modem into the test
// configuration, a write ending on "Step 3" has restored the saved configuration, and a file
// loaded on "Step 3" is the saved configuration coming back.

enum class LinkTestStep { None, Step1, Step2, Step3 };
