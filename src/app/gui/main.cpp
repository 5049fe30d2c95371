// portavid: the converter's window.

#include "app/gui/application.h"
#include "app/gui/main_form.h"

#include <QTimer>

int main(int argc, char* argv[]) {
    PortavidApplication app(argc, argv);
    // The dialogs of the preferences, About and codec-not-found come with their own windows.
    TMainForm form(MainFormHooks{});
    form.show();
    if (const QStringList arguments = app.arguments(); arguments.size() > 1) {
        const std::string file = arguments.at(1).toStdString();
        QTimer::singleShot(0, &form, [&form, file] { form.OpenFromCommandLine(file); });
    }
    return app.exec();
}
