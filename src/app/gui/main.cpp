// portavid: the converter's window.

#include "app/gui/application.h"
#include "app/gui/program_windows.h"

#include <QTimer>

#include <memory>

int main(int argc, char* argv[]) {
    PortavidApplication app(argc, argv);
    std::unique_ptr<ProgramWindows> windows;
    try {
        windows = std::make_unique<ProgramWindows>();
    } catch (const std::exception& error) {
        PortavidApplication::ShowApplicationError(error);
        return 0;
    }
    TMainForm* form = &windows->MainForm();
    form->show();
    if (const QStringList arguments = app.arguments(); arguments.size() > 1) {
        const std::string file = arguments.at(1).toStdString();
        QTimer::singleShot(0, form, [form, file] { form->OpenFromCommandLine(file); });
    }
    return app.exec();
}
