#include "app/gui/application.h"

#include "controls/modal.h"
#include "program_pictures.h"
#include "platform/user_texts/tell_user.h"
#include "platform/user_texts/translation.h"
#include "platform/user_texts/user_texts.h"

#include <QIcon>
#include <QMessageBox>
#include <QPixmap>

PortavidApplication::PortavidApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QString::fromLatin1(kApplicationTitle));
    // Docks and task switchers find the desktop entry (name, icon, grouping) by this name; the
    // icon is the theme's when installed, else the same picture drawn into the program.
    setDesktopFileName(QString::fromLatin1(kDesktopId));
    QIcon own;
    for (int size : pictures::kDesktopIconSizes) {
        own.addPixmap(QPixmap::fromImage(pictures::Load(std::string(pictures::kDesktopIconStem) +
                                                        std::to_string(size) + ".png")));
    }
    setWindowIcon(QIcon::fromTheme(QString::fromLatin1(kDesktopId), own));
    SetApplicationExceptionHandler(&PortavidApplication::ShowApplicationError);
    SetErrorBoxHandler([](const std::string& text) {
        QMessageBox box(QMessageBox::NoIcon,
                        QString::fromStdString(TranslatedText(user_text::ErrorBoxCaption)),
                        QString::fromStdString(text), QMessageBox::Ok);
        ExecModal(box);
    });
}

PortavidApplication::~PortavidApplication() {
    SetApplicationExceptionHandler({});
    SetErrorBoxHandler({});
}

bool PortavidApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The handler that raised it ends here; the event counts as handled.
        HandleApplicationException();
        return true;
    }
}

void PortavidApplication::ShowApplicationError(const std::exception& error) {
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kMessageCaption),
                    QString::fromStdString(ErrorDisplayText(error.what())), QMessageBox::Ok);
    ExecModal(box);
}
