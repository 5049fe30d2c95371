// Shows one of the program's dialogs on its own, for looking at it (and for screenshots):
//   pv_dialogs preferences|codec-not-found|about|xvid|divx
// The dialogs run with the settings and encoder profiles of the current user; nothing is saved.

#include "app/about/about_box.h"
#include "settings/encoder_dialogs/codec_not_found_dialog.h"
#include "settings/encoder_dialogs/encoder_config_dialog.h"
#include "settings/encoder_dialogs/register_encoder_dialogs.h"
#include "settings/preferences/preferences_dialog.h"
#include "settings/store/settings.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("PortavidConverter");
    const char* which = argc > 1 ? argv[1] : "";
    LoadSettings();
    RegisterEncoderDialogs();
    if (std::strcmp(which, "preferences") == 0) {
        MovieFrameRate = argc > 2 ? std::atof(argv[2]) : 0.0;
        TCodecNotFoundDlg codecNotFound;
        TPreferencesDlg dialog([&] { codecNotFound.Execute(); });
        return dialog.Execute() ? 0 : 1;
    }
    if (std::strcmp(which, "codec-not-found") == 0) {
        TCodecNotFoundDlg().Execute();
        return 0;
    }
    if (std::strcmp(which, "about") == 0) {
        TAboutBox().Execute();
        return 0;
    }
    if (std::strcmp(which, "xvid") == 0 || std::strcmp(which, "divx") == 0) {
        const bool xvid = std::strcmp(which, "xvid") == 0;
        TEncoderConfigDlg dialog(nullptr, xvid ? EncoderKind::Xvid : EncoderKind::DivxCompatible,
                                 xvid ? "\\Software\\GNU\\XviD"
                                      : "\\Software\\DivXNetworks\\DivX4Windows");
        dialog.LoadProfile();
        return dialog.exec() == TFixedDialog::mrOk ? 0 : 1; // shown only, never saved
    }
    std::fprintf(stderr, "usage: pv_dialogs preferences [fps]|codec-not-found|about|xvid|divx\n");
    return 2;
}
