#pragma once

// The program's windows, made at start-up in their order and living until it ends: the main
// window, then the preferences dialog, the About box and the codec-not-found dialog, which the
// main window reaches through its hooks.

#include "app/about/about_box.h"
#include "app/gui/main_form.h"
#include "settings/encoder_dialogs/codec_not_found_dialog.h"
#include "settings/preferences/preferences_dialog.h"

#include <memory>

class ProgramWindows {
public:
    ProgramWindows();

    TMainForm& MainForm() { return *m_mainForm; }

private:
    std::unique_ptr<TMainForm> m_mainForm;
    std::unique_ptr<TPreferencesDlg> m_preferences;
    std::unique_ptr<TAboutBox> m_aboutBox;
    std::unique_ptr<TCodecNotFoundDlg> m_codecNotFound;
};
