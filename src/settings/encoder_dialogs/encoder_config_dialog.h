#pragma once

// TEncoderConfigDlg: the configuration dialog of one of our encoders. It shows the values of the
// encoder's registry profile that the encoder reads (a value missing from the key shows the
// built-in profile's value) and writes every one of them back on OK; Cancel writes nothing.

#include "platform/encoders/video_compressor.h"
#include "platform/result/result_code.h"
#include "settings/dialog_frame/fixed_dialog.h"
#include "settings/encoder_dialogs/profile_fields.h"

#include <string>
#include <utility>
#include <vector>

class TEncoderConfigDlg : public TFixedDialog {
    Q_OBJECT

public:
    // keyPath: the encoder's key from the root of the current user's registry.
    TEncoderConfigDlg(QWidget* parent, EncoderKind kind, std::string keyPath);

    // Fills the dialog from the profile, runs it modally (ExecModal) and saves on OK.
    // 0 when confirmed and saved; result::False when cancelled; the store's failure code when a
    // value could not be written.
    ResultCode Execute();

    void LoadProfile();
    ResultCode SaveProfile() const;

    // The editor of a registry value (its object name is the value name); null for none.
    QWidget* Editor(const std::string& valueName) const;

private:
    EncoderKind m_kind;
    std::string m_keyPath;
    std::vector<std::pair<const ProfileField*, QWidget*>> m_editors;
};
