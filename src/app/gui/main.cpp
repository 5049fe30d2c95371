// portavid: the converter's window.

#include "app/gui/application.h"
#include "app/gui/command_line.h"
#include "app/gui/program_windows.h"
#include "app/gui/translations_loader.h"

#include <QFileInfo>
#include <QTimer>

#include <iostream>
#include <memory>
#include <optional>

namespace {

std::vector<std::string> ArgumentsOf(const QStringList& arguments) {
    std::vector<std::string> out;
    // Starts at index 1 to skip the program's name, matching the argv + 1 slice that the first
    // parse receives.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        out.push_back(arguments.at(i).toStdString());
    }
    return out;
}

// Help, version and bad usage end the program before any window; otherwise nothing.
std::optional<int> AnswerWithoutWindow(const WindowCommandLine& line) {
    // Every action except OpenWindow returns a status. OpenWindow breaks out of the switch and
    // falls through to nothing.
    switch (line.action) {
    case WindowCommandLine::Action::ShowHelp:
        std::cout << WindowUsage() << std::flush;
        return 0;
    case WindowCommandLine::Action::ShowVersion:
        std::cout << WindowVersion() << std::flush;
        return 0;
    case WindowCommandLine::Action::BadUsage:
        std::cerr << line.error << std::flush;
        return kBadUsageExit;
    case WindowCommandLine::Action::OpenWindow:
        break;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    // Read before the window system starts, which needs a display that --help does not.
    if (const auto answered =
            AnswerWithoutWindow(ParseWindowCommandLine({argv + 1, argv + argc}, false))) {
        return *answered;
    }
    PortavidApplication app(argc, argv);
    LoadTranslations(QLocale(), TranslationFolders());
    // The second pass runs after the toolkit has removed its own options. Any single-dash argument
    // that is still left is now reported as unknown.
    const WindowCommandLine line = ParseWindowCommandLine(ArgumentsOf(app.arguments()), true);
    if (const auto answered = AnswerWithoutWindow(line)) {
        return *answered;
    }
    std::unique_ptr<ProgramWindows> windows;
    try {
        windows = std::make_unique<ProgramWindows>();
    } catch (const std::exception& error) {
        PortavidApplication::ShowApplicationError(error);
        // If the windows cannot be built, the error is shown in the application's error box and
        // the process exits with status 0.
        return 0;
    }
    TMainForm* form = &windows->MainForm();
    form->show();
    if (line.files.size() == 1) {
        const std::string file = line.files.front();
        // The open is deferred to the first turn of the event loop, so the file opens in a window
        // that is already shown. The lambda holds its own copy of the name.
        QTimer::singleShot(0, form, [form, file] { form->OpenFromCommandLine(file); });
    } else if (line.files.size() > 1) {
        // As if dropped together: offered for conversion one after another.
        QStringList files;
        for (const std::string& file : line.files) {
            // Several files are made absolute before being dropped together. A single file is
            // passed on exactly as it was typed.
            files.append(QFileInfo(QString::fromStdString(file)).absoluteFilePath());
        }
        QTimer::singleShot(0, form, [form, files] { form->DropFiles(files); });
    }
    return app.exec();
}
