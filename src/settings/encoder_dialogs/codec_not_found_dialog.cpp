/*
 * Builds the missing-encoder dialog at fixed pixel positions in a 270 x 159 client area: a sunken
 * box framing a wrapped ten-point message, a link to the help page, and a default OK button that
 * closes with mrOk.
 */
#include "settings/encoder_dialogs/codec_not_found_dialog.h"

#include "controls/modal.h"
#include "settings/help/help_page.h"

#include <QFrame>
#include <QLabel>

namespace {

// Takes the font by value, so each widget keeps its own family and style and only the size
// changes.
QFont TenPoint(QFont font) {
    font.setPointSize(10);
    return font;
}

} // namespace

TCodecNotFoundDlg::TCodecNotFoundDlg(QWidget* parent)
    : TFixedDialog(parent, QSize(270, 159), QStringLiteral("Error")) {
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(8, 8, 253, 104);

    auto* text = new QLabel(QStringLiteral("Some codecs required by Portavid were not found. You "
                                           "can download and install all necessary files from:"),
                            this);
    text->setObjectName("Label1");
    text->setGeometry(16, 16, 234, 48);
    text->setFont(TenPoint(text->font()));
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text->setWordWrap(true);

    // The encoders are built into the program: the page beside it says how to reinstall the
    // libraries they come from.
    m_Url = new TUrlLabel(this);
    m_Url->setObjectName("Url");
    m_Url->setGeometry(44, 73, 181, 16);
    m_Url->setFont(TenPoint(m_Url->font()));
    m_Url->setAlignment(Qt::AlignCenter);
    m_Url->setText(QStringLiteral("Help: encoder not found"));
    // The label shows a short text, while its hint carries the address of the help page's
    // encoder-not-found section.
    m_Url->SetHint(HelpPageUrl(QStringLiteral("encoder-not-found")));

    m_OkBtn = AddCaptionButton(pictures::Caption::Ok, QRect(90, 122, 96, 25), mrOk);
    m_OkBtn->setObjectName("OkBtn");
    m_OkBtn->SetDefault(true);
}

void TCodecNotFoundDlg::Execute() {
    ExecModal(*this);
}
