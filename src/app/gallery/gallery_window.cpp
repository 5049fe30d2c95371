/*
 * Builds one window that shows the program's controls and pictures side by side: tool and caption
 * buttons in their normal, down and disabled states, small pictures, sliders, spin edits and the
 * phone skins. The constructor calls the Add methods in order, each taking the top edge of its
 * band and returning the top for the next one, so the bands stack downwards with fixed row heights
 * and a gap. Every widget is parented to the window and placed at an absolute position. AddSkins
 * comes last because it also sizes the window from the final top.
 */
#include "app/gallery/gallery_window.h"

#include "controls/brix_tracker.h"
#include "controls/color_key.h"
#include "controls/image_button.h"
#include "program_pictures.h"
#include "slider_dressing.h"
#include "controls/spin_edit.h"

#include <QLabel>

namespace {

// Headings sit in the left column; every row of controls starts at x 150.
constexpr int kMargin = 12;
constexpr int kLabelLeft = kMargin;
constexpr int kRowLeft = 150;

// The button is sized to its normal face.
TImageButton* MakeButton(QWidget* parent, const pictures::ButtonFace& face, QPoint at) {
    auto* button = new TImageButton(parent);
    button->resize(face.normal.size());
    button->SetFaces(face.normal, face.down, face.disabled);
    button->move(at);
    return button;
}

QLabel* MakePicture(QWidget* parent, const QImage& image, QPoint at) {
    auto* label = new QLabel(parent);
    label->setPixmap(QPixmap::fromImage(image));
    label->resize(image.size());
    label->move(at);
    return label;
}

} // namespace

GalleryWindow::GalleryWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Portavid Converter: controls and pictures"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(pictures::kWindowColor));
    setPalette(pal);
    setAutoFillBackground(true);
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    int top = kMargin;
    top = AddToolButtons(top);
    top = AddCaptionButtons(top);
    top = AddSmallPictures(top);
    top = AddSliders(top);
    top = AddSpinEdits(top);
    AddSkins(top);
}

void GalleryWindow::AddHeading(const QString& text, int left, int top) {
    auto* label = new QLabel(text, this);
    label->move(left, top);
    label->adjustSize();
}

// One row per state, 28 pixels apart, with each tool 28 pixels to the right of the previous one;
// the heading sits 5 pixels lower than its row.
int GalleryWindow::AddToolButtons(int top) {
    const char* const rows[3] = {"Tool buttons", "  down", "  disabled"};
    for (int row = 0; row < 3; ++row) {
        AddHeading(QString::fromLatin1(rows[row]), kLabelLeft, top + row * 28 + 5);
        for (int i = 0; i < pictures::kToolCount; ++i) {
            const auto tool = pictures::Tool(i);
            const QPoint at(kRowLeft + i * 28, top + row * 28);
            TImageButton* button = MakeButton(this, pictures::ToolFace(tool), at);
            button->setToolTip(QString::fromUtf8(pictures::kToolNames[i].data()));
            if (row == 1) {
                button->SetGI(100 + i); // a group of its own, so that it can stay down
                button->SetDown(true);
            } else if (row == 2) {
                button->SetEnabled(false);
            } else if (tool == pictures::Tool::VideoMode || tool == pictures::Tool::AudioMode) {
                button->SetGI(2);
                button->SetDown(tool == pictures::Tool::VideoMode);
            } else if (tool >= pictures::Tool::SelectAll) {
                button->SetGI(1);
                button->SetAAU(true);
            }
        }
    }
    // Returns the top below the three rows: a top of 12 gives 12 + 84 + 8 = 104.
    return top + 3 * 28 + 8;
}

// Caption buttons are 102 pixels apart in rows 30 pixels high; in the down row each button gets
// its own group from 200 on.
int GalleryWindow::AddCaptionButtons(int top) {
    const char* const rows[3] = {"Caption buttons", "  down", "  disabled"};
    for (int row = 0; row < 3; ++row) {
        AddHeading(QString::fromLatin1(rows[row]), kLabelLeft, top + row * 30 + 6);
        for (int i = 0; i < pictures::kCaptionCount; ++i) {
            const auto caption = pictures::Caption(i);
            TImageButton* button = MakeButton(this, pictures::CaptionFace(caption),
                                              QPoint(kRowLeft + i * 102, top + row * 30));
            if (row == 1) {
                button->SetGI(200 + i);
                button->SetDown(true);
            } else if (row == 2) {
                button->SetEnabled(false);
            } else {
                // Only the normal row gives Ok the default role and Cancel the cancel role.
                button->SetDefault(caption == pictures::Caption::Ok);
                button->SetCancel(caption == pictures::Caption::Cancel);
            }
        }
    }
    return top + 3 * 30 + 8;
}

int GalleryWindow::AddSmallPictures(int top) {
    AddHeading(QStringLiteral("Play list, speakers,\nprogram picture"), kLabelLeft, top + 4);
    const auto list = pictures::ImageListPlay();
    for (int i = 0; i < 6; ++i) {
        // Shown as the button shows it: without the key colour around it.
        const QImage& face = list[static_cast<std::size_t>(i)];
        // The key colour is read from the bottom-left pixel of each face.
        MakePicture(this, WithTransparentColor(face, PixelColor(face, 0, face.height() - 1)),
                    QPoint(kRowLeft + i * 28, top + 18));
    }
    MakePicture(this, pictures::SpeakerPicture(), QPoint(kRowLeft + 190, top + 19));
    MakePicture(this, pictures::MutedSpeakerPicture(), QPoint(kRowLeft + 214, top + 19));
    MakePicture(this, pictures::ProgramPicture(), QPoint(kRowLeft + 250, top));
    // The band is 58 pixels high plus the 8 pixel gap.
    return top + 58 + 8;
}

int GalleryWindow::AddSliders(int top) {
    AddHeading(QStringLiteral("Volume, position bar,\nplain slider"), kLabelLeft, top + 2);
    auto* volume = new TbrixTracker(this);
    volume->resize(120, 23);
    pictures::DressSlider(*volume);
    volume->SetTrackColor(Qt::gray);
    volume->SetValue(70);
    volume->SetSelEnd(70);
    volume->move(kRowLeft, top);
    // Moving the volume slider moves the end of its selection to the new position, so the filled
    // part follows the value.
    connect(volume, &TbrixTracker::OnChange, volume,
            [volume] { volume->SetSelEnd(volume->Position()); });

    auto* position = new TbrixTracker(this);
    position->resize(629, 24);
    pictures::DressSlider(*position);
    position->SetTrackColor(Qt::white);
    position->SetSelStart(20);
    position->SetSelEnd(60);
    position->SetValue(35);
    position->move(kRowLeft + 130, top);

    auto* plain = new TbrixTracker(this);
    plain->SetValue(42.5);
    plain->SetSelStart(10);
    plain->SetSelEnd(42.5);
    plain->move(kRowLeft, top + 30);
    // The plain slider sits 30 pixels below the other two, and the band leaves 24 pixels for it.
    return top + 30 + 24 + 8;
}

int GalleryWindow::AddSpinEdits(int top) {
    AddHeading(QStringLiteral("Spin edits"), kLabelLeft, top + 4);
    auto* bitRate = new TCSpinEdit(this);
    bitRate->SetIncrement(10);
    bitRate->SetMinValue(100);
    bitRate->SetMaxValue(2000);
    bitRate->SetValue(400);
    bitRate->move(kRowLeft, top);
    bitRate->resize(70, bitRate->minimumHeight());
    auto* frames = new TCSpinEdit(this);
    frames->SetMinValue(10);
    frames->SetMaxValue(40);
    frames->SetValue(18);
    frames->move(kRowLeft + 90, top);
    frames->resize(50, frames->minimumHeight());
    // The band is as high as the spin edit, at least 22 pixels, plus 12.
    return top + std::max(bitRate->height(), 22) + 12;
}

void GalleryWindow::AddSkins(int top) {
    for (int i = 0; i < 4; ++i) {
        // The skins form two columns and two rows: 0 and 1 on the first row, 2 and 3 on the
        // second. Each row leaves 24 pixels for its heading, and the picture starts 16 pixels
        // below the heading.
        const int left = kMargin + (i % 2) * (pictures::kSkinSize.width() + kMargin);
        const int y = top + (i / 2) * (pictures::kSkinSize.height() + 24);
        AddHeading(QString::fromUtf8(pictures::kSkinNames[i].data()), left, y);
        MakePicture(this, pictures::PhoneSkin(i), QPoint(left, y + 16));
    }
    // The window is wide enough for two skins with a margin on each side and between them, and
    // tall enough for both skin rows plus a bottom margin.
    resize(2 * pictures::kSkinSize.width() + 3 * kMargin,
           top + 2 * (pictures::kSkinSize.height() + 24) + kMargin);
}
