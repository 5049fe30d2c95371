#pragma once

#include <QWidget>

// Every control and picture of the program on one page, in the window colour.
class GalleryWindow : public QWidget {
    Q_OBJECT

public:
    explicit GalleryWindow(QWidget* parent = nullptr);

private:
    int AddToolButtons(int top);
    int AddCaptionButtons(int top);
    int AddSmallPictures(int top);
    int AddSliders(int top);
    int AddSpinEdits(int top);
    void AddSkins(int top);
    void AddHeading(const QString& text, int left, int top);
};
