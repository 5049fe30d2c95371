#pragma once

// TbrixTracker: a slider drawn entirely from pictures and colours. Its value Position is a
// floating-point number between the integer bounds Min and Max; the selection SelStart..SelEnd is
// shown as a band on the track. The main window's volume slider is one; the position bar under
// the preview derives from it (see the MouseDown/MouseUp hooks).
//
// All geometry is in logical (device-independent) pixels, so the control looks and behaves the
// same at every device pixel ratio; pictures are drawn at their logical size.

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QWidget>

class TbrixTracker : public QWidget {
    Q_OBJECT

public:
    enum TOrientation { trHorizontal, trVertical };

    explicit TbrixTracker(QWidget* parent = nullptr);

    // Value and range. Setting them from code never raises OnChange.
    int Min() const { return m_Min; }
    int Max() const { return m_Max; }
    double Position() const { return m_Position; }
    double SelStart() const { return m_SelStart; }
    double SelEnd() const { return m_SelEnd; }
    void SetValue(double x);    // ignored outside [Min, Max]
    void SetMinimum(int a);     // ignored when a >= Max; pulls Position and selection up to a
    void SetMaximum(int a);     // ignored when a <= Min; pulls Position and selection down to a
    void SetSelStart(double x); // clamped; moves SelEnd along when x is beyond it
    void SetSelEnd(double x);   // clamped; moves SelStart along when x is before it

    TOrientation Orientation() const { return m_Orientation; }
    void SetOrientation(TOrientation orientation);

    // Pictures. The left corner and the thumb are transparent where they have the colour of
    // their top-left pixel, the right corner where it has the colour of its top-right pixel.
    const QImage& BackBitmap() const { return m_BackBitmap; }
    const QImage& TrackLCornerBmp() const { return m_TrackLCornerBmp; }
    const QImage& TrackRCornerBmp() const { return m_TrackRCornerBmp; }
    const QImage& TrackBitmap() const { return m_TrackBitmap; }
    const QImage& SelectionBitmap() const { return m_SelectionBitmap; }
    const QImage& ThumbBitmap() const { return m_ThumbBitmap; }
    void SetBackBitmap(const QImage& picture);
    void SetTrackLCornerBmp(const QImage& picture);
    void SetTrackRCornerBmp(const QImage& picture);
    void SetTrackBitmap(const QImage& picture);
    void SetSelectionBitmap(const QImage& picture);
    void SetThumbBitmap(const QImage& picture);

    // Colours and flags.
    QColor BackColor() const { return m_BackColor; }
    QColor BorderColor() const { return m_BorderColor; }
    QColor TrackColor() const { return m_TrackColor; }
    QColor SelectionColor() const { return m_SelectionColor; }
    QColor ThumbColor() const { return m_ThumbColor; }
    QColor CaptionColor() const { return m_CaptionColor; }
    bool BackBorder() const { return m_BackBorder; }
    bool TrackPositionColor() const { return m_TrackPositionColor; }
    bool TrackBorder() const { return m_TrackBorder; }
    bool ThumbBorder() const { return m_ThumbBorder; }
    bool ShowCaption() const { return m_ShowCaption; }
    bool CaptionBold() const { return m_CaptionBold; }
    void SetBackColor(const QColor& color);
    void SetBorderColor(const QColor& color); // takes effect at the next repaint
    void SetTrackColor(const QColor& color);
    void SetSelectionColor(const QColor& color);
    void SetThumbColor(const QColor& color);
    void SetCaptionColor(const QColor& color);
    void SetBackBorder(bool on);
    void SetTrackPositionColor(bool on);
    void SetTrackBorder(bool on);
    void SetThumbBorder(bool on);
    void SetShowCaption(bool on);
    void SetCaptionBold(bool on);

    // Sizes of the thumb (when there is no thumb picture) and of the track.
    int ThumbWidth() const { return m_ThumbWidth; }
    int ThumbHeight() const { return m_ThumbHeight; }
    int TrackHeight() const { return m_TrackHeight; }
    void SetThumbWidth(int width);
    void SetThumbHeight(int height); // ignored when not smaller than the control's thickness
    void SetTrackHeight(int height); // ignored when not smaller than the control's thickness

    // The computed geometry, along the track as if the control were horizontal.
    int ThumbMin() const { return m_ThumbMin; }
    int ThumbMax() const { return m_ThumbMax; }
    int ThumbPos() const { return m_ThumbPos; }
    QRect TrackRect() const { return m_TrackRect; }
    QRect HitRect() const { return m_HitRect; }
    QRect ThumbRect() const { return m_ThumbRect; }
    QRect SelectionRect() const; // the band of SelStart..SelEnd on the track
    bool Dragging() const { return m_Dragging; }

    // The caption the thumb shows: Position rounded half up to a whole number.
    QString CaptionText() const;

    QSize sizeHint() const override;

signals:
    // Raised when the user moves the thumb (mouse or keyboard), never by the setters.
    void OnChange();

protected:
    // Mouse handling in the track's own coordinates (x along the track). A subclass that adds to
    // pressing or releasing overrides these and calls the base first.
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void doChangedValue();

    void UpdatePosition(); // Position -> ThumbPos, then repaint
    void UpdateValue();    // ThumbPos -> Position

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int Along() const;  // length of the control along the track
    int Across() const; // thickness of the control
    QPoint ToTrackFrame(QPointF widgetPoint) const;
    void SetThumbMinMax();
    void SetTrackRect();
    void SetThumbRect();
    void Relayout(); // every computed rectangle and the thumb position, from the current size
    void MoveByUser(double target);
    void DrawRows(QPainter& painter, const QRect& area, const QImage& rows, const QColor& fill);
    void PaintTrackFrame(QPainter& painter);

    int m_Min = 0;
    int m_Max = 100;
    double m_Position = 0;
    double m_SelStart = 0;
    double m_SelEnd = 0;
    TOrientation m_Orientation = trHorizontal;

    QImage m_BackBitmap;
    QImage m_TrackLCornerBmp;
    QImage m_TrackRCornerBmp;
    QImage m_TrackBitmap;
    QImage m_SelectionBitmap;
    QImage m_ThumbBitmap;
    QPixmap m_LCornerDrawn; // the pictures with their transparent colour applied
    QPixmap m_RCornerDrawn;
    QPixmap m_ThumbDrawn;

    QColor m_BackColor{0xC0, 0xC0, 0xC0};
    QColor m_BorderColor{Qt::black};
    QColor m_TrackColor{0x80, 0x80, 0x80};
    QColor m_SelectionColor{0x00, 0x00, 0x80};
    QColor m_ThumbColor{0xC0, 0xC0, 0xC0};
    QColor m_CaptionColor{Qt::black};
    bool m_BackBorder = false;
    bool m_TrackPositionColor = false;
    bool m_TrackBorder = true;
    bool m_ThumbBorder = true;
    bool m_ShowCaption = true;
    bool m_CaptionBold = false;
    int m_ThumbWidth = 20;
    int m_ThumbHeight = 16;
    int m_TrackHeight = 6;

    int m_ThumbMin = 0;
    int m_ThumbMax = 0;
    int m_ThumbPos = 0;
    QRect m_TrackRect;
    QRect m_HitRect;
    QRect m_ThumbRect;
    bool m_Dragging = false;
};
