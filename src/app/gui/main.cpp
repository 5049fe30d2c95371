// portavid: the converter's window.

#include "app/gui/application.h"
#include "app/gui/main_form.h"

#include <QTimer>

#include <memory>

int main(int argc, char* argv[]) {
    PortavidApplication app(argc, argv);
    std::unique_ptr<TMainForm> form;
    try {
        // The preferences, About and codec-not-found dialogs are joined through the hooks.
        form = std::make_unique<TMainForm>(MainFormHooks{});
    } catch (const std::exception& error) {
        PortavidApplication::ShowApplicationError(error);
        return 0;
    }
    form->show();
    if (const QStringList arguments = app.arguments(); arguments.size() > 1) {
        const std::string file = arguments.at(1).toStdString();
        QTimer::singleShot(0, form.get(), [&form, file] { form->OpenFromCommandLine(file); });
    }
    return app.exec();
}
