#include "app/about/about_box.h"

#include "controls/modal.h"
#include "platform/version/version.h"
#include "settings/help/help_page.h"

#include <QPainter>
#include <qdrawutil.h>

namespace {

const char* const kDeveloper = "The Portavid team";
// The project's public address, given to the build (PV_PROJECT_URL); empty when the build was
// given none. The links never show an address that does not exist: without one, the web-site
// link opens the help page that comes with the program.
const char* const kProjectUrl = PV_PROJECT_URL;

// What a link shows of an address: its host and path, without the scheme.
QString ShownAddress(const QUrl& address) {
    return (address.host() + address.path()).chopped(address.path().endsWith('/') ? 1 : 0);
}

// A panel with a lowered outer and a raised inner bevel.
class BevelPanel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect outer = rect();
        qDrawShadePanel(&p, outer, palette(), true, 1);
        qDrawShadePanel(&p, outer.adjusted(1, 1, -1, -1), palette(), false, 1);
    }
};

QLabel* Text(QWidget* parent, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->adjustSize();
    label->move(left, top);
    return label;
}

TUrlLabel* Link(QWidget* parent, const QString& shown, const QUrl& address, int left, int top) {
    auto* label = new TUrlLabel(parent);
    label->setText(shown);
    label->SetHint(address);
    label->adjustSize();
    label->move(left, top);
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : TFixedDialog(parent, QSize(298, 234), QStringLiteral("About Portavid Converter")) {
    Panel = new BevelPanel(this);
    Panel->setGeometry(8, 8, 281, 178);

    const QImage picture = pictures::ProgramPicture();
    ProgramIcon = new QLabel(Panel);
    ProgramIcon->setPixmap(QPixmap::fromImage(picture));
    ProgramIcon->setGeometry(QRect(QPoint(8, 8), picture.size())); // sized to the picture

    ProductName = Text(Panel, QStringLiteral("Portavid Converter"), 88, 16);
    Version = Text(Panel, QStringLiteral("Version ") + QLatin1String(program_version::Version), 88, 40);

    auto* separator = new QFrame(Panel);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setGeometry(1, 106, 278, 2);

    Comments = Text(Panel, QStringLiteral("Developer:"), 8, 115);
    Label3 = Text(Panel, QString::fromUtf8(kDeveloper), 124, 115);
    Label1 = Text(Panel, QStringLiteral("Web Site:"), 8, 134);
    const QUrl project(QString::fromUtf8(kProjectUrl));
    Label4 = project.isValid() && !project.isEmpty()
                 ? Link(Panel, ShownAddress(project), project, 124, 134)
                 : Link(Panel, QStringLiteral("Help_Converter.htm"), HelpPageUrl(), 124, 134);
    Label2 = Text(Panel, QStringLiteral("Technical Support:"), 8, 153);
    // Help with a problem: the troubleshooting part of the help page.
    Label5 = Link(Panel, QStringLiteral("Troubleshooting"),
                  HelpPageUrl(QStringLiteral("troubleshooting")), 124, 153);

    OkBtn = AddCaptionButton(pictures::Caption::Ok, QRect(192, 196, 96, 25), mrOk);
    OkBtn->SetDefault(true);

    const std::pair<QObject*, const char*> names[] = {
        {Panel, "Panel1"},
        {ProgramIcon, "ProgramIcon"},
        {ProductName, "ProductName"},
        {Version, "Version"},
        {Comments, "Comments"},
        {Label3, "Label3"},
        {Label1, "Label1"},
        {Label4, "Label4"},
        {Label2, "Label2"},
        {Label5, "Label5"},
        {OkBtn, "OkBtn"},
    };
    for (const auto& [object, name] : names) {
        object->setObjectName(name);
    }
}

void TAboutBox::Execute() {
    ExecModal(*this);
}
