#include "app/gui/program_windows.h"

#include "settings/encoder_dialogs/register_encoder_dialogs.h"

ProgramWindows::ProgramWindows() {
    // The hooks are called only from the window's commands, by which time every window exists.
    MainFormHooks hooks;
    hooks.showPreferences = [this] { return m_preferences->Execute(); };
    hooks.showAbout = [this] { m_aboutBox->Execute(); };
    hooks.showCodecNotFound = [this] { m_codecNotFound->Execute(); };
    m_mainForm = std::make_unique<TMainForm>(std::move(hooks));
    m_preferences =
        std::make_unique<TPreferencesDlg>([this] { m_codecNotFound->Execute(); }, m_mainForm.get());
    m_aboutBox = std::make_unique<TAboutBox>(m_mainForm.get());
    m_codecNotFound = std::make_unique<TCodecNotFoundDlg>(m_mainForm.get());
    // The encoders' own configuration dialogs, shown from the preferences' Options button.
    RegisterEncoderDialogs();
}
