#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("PortavidConverter");

    // The converter's window is being assembled; until it is, say so plainly.
    QMainWindow window;
    window.setWindowTitle("PortavidConverter");
    auto* label = new QLabel(
        "Portavid Converter\n\nThe conversion window is not assembled yet in this build.", &window);
    label->setAlignment(Qt::AlignCenter);
    label->setMargin(24);
    window.setCentralWidget(label);
    window.resize(480, 200);
    window.show();
    return app.exec();
}
