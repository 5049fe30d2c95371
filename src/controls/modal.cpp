/*
 * Keeps one answerer in a function-local static and sends ExecModal through it whenever one is
 * set. ScopedModalAnswerer swaps an answerer in and restores the previous one, so scopes nest.
 */
#include "controls/modal.h"

#include <utility>

namespace {

ModalAnswerer& InstalledAnswerer() {
    static ModalAnswerer answerer;
    return answerer;
}

} // namespace

int ExecModal(QDialog& dialog) {
    // An empty std::function tests false, so exec runs.
    if (const ModalAnswerer& answerer = InstalledAnswerer())
        return answerer(dialog);
    return dialog.exec();
}

ScopedModalAnswerer::ScopedModalAnswerer(ModalAnswerer answerer)
    : m_previous(std::exchange(InstalledAnswerer(), std::move(answerer))) {}

ScopedModalAnswerer::~ScopedModalAnswerer() { InstalledAnswerer() = std::move(m_previous); }
