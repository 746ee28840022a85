#pragma once
// The service password dialog "Password": one box, Text1, that echoes "*" for every typed
// character. No buttons: Enter or closing the window ends it.

#include <QDialog>

class QLineEdit;

class Form4 : public QDialog {
    Q_OBJECT
public:
    explicit Form4(QWidget* parent = nullptr);

    QLineEdit* Text1 = nullptr;

signals:
    // Enter in Text1, with the text typed.
    void entered(const QString& text);
    // The dialog goes away, by Enter or by closing the window, with the text left in Text1.
    void unloading(const QString& text);

public slots:
    void done(int result) override;
};
