#pragma once

// Every modal dialog of the program (message boxes, open and save dialogs, the program's own
// dialogs) is run through ExecModal, so that a test can answer it in place of a person and no
// test ever blocks on a dialog. Everything here runs on the user-interface thread.

#include <QDialog>

#include <functional>

// Answers a dialog instead of running it: may fill it in (select a file, check a box) and
// returns the result exec() would have returned (QDialog::Accepted, QDialog::Rejected, or a
// QMessageBox::StandardButton for a message box).
using ModalAnswerer = std::function<int(QDialog& dialog)>;

// Runs the dialog modally with exec(), or hands it to the installed answerer.
int ExecModal(QDialog& dialog);

// Installs an answerer for as long as the object lives; the previous one comes back after it.
class ScopedModalAnswerer {
public:
    explicit ScopedModalAnswerer(ModalAnswerer answerer);
    ~ScopedModalAnswerer();
    ScopedModalAnswerer(const ScopedModalAnswerer&) = delete;
    ScopedModalAnswerer& operator=(const ScopedModalAnswerer&) = delete;

private:
    ModalAnswerer m_previous;
};
