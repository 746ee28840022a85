#pragma once
// The link test's page shown in the window, as far as the exchanges and the files care: a read
// on "Step 1" saves the configuration, a write on "Step 1" puts the modem into the test
// configuration, a write ending on "Step 3" has restored the saved configuration, and a file
// loaded on "Step 3" is the saved configuration coming back.

enum class LinkTestStep { None, Step1, Step2, Step3 };

// The step of the wizard's page at `index` (0 "Step 1" .. 2 "Step 3"); None for any other.
inline LinkTestStep LinkTestStepOfPage(int index) {
    switch (index) {
    case 0:
        return LinkTestStep::Step1;
    case 1:
        return LinkTestStep::Step2;
    case 2:
        return LinkTestStep::Step3;
    default:
        return LinkTestStep::None;
    }
}
