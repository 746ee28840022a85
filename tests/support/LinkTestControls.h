/*
 * Looks up the widgets of the link test's pages once, in the constructor, and keeps plain pointers
 * to them, so a test can write controls.LTStartTest instead of searching by name. The widgets stay
 * owned by their Qt parents, so the struct is a snapshot: build a new one after the pages are made
 * or remade, because old pointers are not updated. A default-constructed object holds nulls
 * throughout, while the other constructor needs a non-null widget to search under.
 */
#pragma once
// The controls of the link test's pages, found by their objectNames under the tab control that
// holds the pages (LTSSTab2): what the tests and the manual's pictures press and read. Null
// while the pages are not built.

#include "ui/linktest/LinkTestStrip.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <array>

struct LinkTestControls {
    LinkTestControls() = default;
    explicit LinkTestControls(const QWidget* steps) {
        // The member's own type picks the class to search for, so a widget with the right name but
        // another class is not found and the pointer becomes null.
        const auto find = [steps](auto*& control, const char* name) {
            using Control = std::remove_pointer_t<std::remove_reference_t<decltype(control)>>;
            control = steps->findChild<Control*>(QString::fromLatin1(name));
        };
// The member name doubles as the objectName, so renaming a member here without renaming the widget
// silently yields null.
#define QZ4T_FIND(name) find(name, #name)
        QZ4T_FIND(Label5);
        QZ4T_FIND(Label4);
        QZ4T_FIND(Label6);
        QZ4T_FIND(LTSaveCfg);
        QZ4T_FIND(Label22);
        QZ4T_FIND(Label29);
        QZ4T_FIND(LTGoToPg2);
        QZ4T_FIND(LTFrameMask);
        QZ4T_FIND(Label9);
        QZ4T_FIND(LTTargetInput);
        QZ4T_FIND(LTTextInput);
        QZ4T_FIND(LTTextOutput);
        QZ4T_FIND(LTStartTest);
        QZ4T_FIND(LTCounterReset);
        QZ4T_FIND(LTExitRestore);
        QZ4T_FIND(LTTXCounter);
        QZ4T_FIND(LTRXCounter);
        QZ4T_FIND(LTLostTotal);
        QZ4T_FIND(LTLostRecent);
        QZ4T_FIND(LTRoundTrip);
        QZ4T_FIND(LTFrameStrip);
        QZ4T_FIND(Label14);
        QZ4T_FIND(Label15);
        QZ4T_FIND(Label16);
        QZ4T_FIND(LTRestoreCfg);
        QZ4T_FIND(LTRestoredNote);
        QZ4T_FIND(LTProgress1);
        QZ4T_FIND(LTProgress3);
#undef QZ4T_FIND
        // The eight boxes share their name; they stand in a row, box 0 on the left.
        QList<QLineEdit*> digis = steps->findChildren<QLineEdit*>(QStringLiteral("LTDigiInput"));
        // The search order of findChildren says nothing about position, hence the sort by x, which
        // compares properly only among boxes with the same parent.
        std::sort(digis.begin(), digis.end(),
                  [](const QLineEdit* a, const QLineEdit* b) { return a->x() < b->x(); });
        // Bounded on both sides: with fewer than eight boxes the remaining entries stay null, and
        // boxes beyond the eighth are ignored.
        for (qsizetype i = 0; i < digis.size() && i < qsizetype(LTDigiInput.size()); ++i) {
            LTDigiInput[std::size_t(i)] = digis[i];
        }
    }

    QLabel* Label5 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* LTSaveCfg = nullptr;
    QLabel* Label22 = nullptr;
    QLabel* Label29 = nullptr;
    QPushButton* LTGoToPg2 = nullptr;
    QFrame* LTFrameMask = nullptr;
    QLabel* Label9 = nullptr;
    std::array<QLineEdit*, 8> LTDigiInput{};
    QLineEdit* LTTargetInput = nullptr;
    QPlainTextEdit* LTTextInput = nullptr;
    QPlainTextEdit* LTTextOutput = nullptr;
    QPushButton* LTStartTest = nullptr;
    QPushButton* LTCounterReset = nullptr;
    QPushButton* LTExitRestore = nullptr;
    QLabel* LTTXCounter = nullptr;
    QLabel* LTRXCounter = nullptr;
    QLabel* LTLostTotal = nullptr;
    QLabel* LTLostRecent = nullptr;
    QLabel* LTRoundTrip = nullptr;
    LinkTestStrip* LTFrameStrip = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QPushButton* LTRestoreCfg = nullptr;
    QLabel* LTRestoredNote = nullptr;
    QProgressBar* LTProgress1 = nullptr;
    QProgressBar* LTProgress3 = nullptr;
};
