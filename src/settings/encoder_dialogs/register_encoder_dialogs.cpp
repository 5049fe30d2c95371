/*
 * Installs the encoder configuration dialog as the handler that encoder property requests go to.
 */
#include "settings/encoder_dialogs/register_encoder_dialogs.h"

#include "playback/devenum/sys_dev_enum.h"
#include "settings/encoder_dialogs/encoder_config_dialog.h"

void RegisterEncoderDialogs() {
    SetFilterDialogHandler([](void* parent, VideoCompressor& encoder) {
        // One dialog per request; Execute's code is returned.
        TEncoderConfigDlg dialog(static_cast<QWidget*>(parent), encoder.Kind(),
                                 encoder.RegistryKeyPath());
        return dialog.Execute();
    });
}
