/*
 * Shows the graph's video in a widget that joins a TFilterGraph as both a filter and an event
 * notifier. It creates a FrameRenderer at foAdding and drops it at foRemoved. The renderer's
 * update callback only posts through m_framePoster, and the queued FrameUpdated renders into
 * m_frame, which paintEvent draws over the background colour. Scaling and colour adjustments go to
 * the renderer when it is added and when a file is rendered, while graph notifications refresh the
 * video size and layout.
 */
#include "playback/video_window/video_window.h"

#include "platform/player/player.h"
#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"
#include "playback/video_window/stretch_rect.h"

#include <QMouseEvent>
#include <QPainter>
#include <QString>

#include <stdexcept>

namespace {

// Graph notifications the picture follows.
constexpr long EC_PALETTE_CHANGED = 9;
constexpr long EC_CLOCK_CHANGED = 13;

} // namespace

// Every accepted colour change re-applies the picture adjustment. The widget is marked opaque
// because paintEvent fills its whole rectangle itself.
TDSVideoWindowEx2::TDSVideoWindowEx2(QWidget* parent)
    : QWidget(parent), m_colorControl([this] { UpdateColorControls(); }),
      m_framePoster(this, [this] { FrameUpdated(); }) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(320, 240);
}

TDSVideoWindowEx2::~TDSVideoWindowEx2() {
    // Leaving the graph takes the window out of both its filters and its notifiers.
    SetFilterGraph(nullptr);
    m_renderer.reset(); // its render context goes, and with it every frame update
}

void TDSVideoWindowEx2::SetFilterGraph(TFilterGraph* graph) {
    if (graph == m_graph) {
        return;
    }
    if (m_graph) {
        m_graph->RemoveFilter(this);
        m_graph->RemoveEventNotifier(this);
    }
    if (graph != nullptr) {
        graph->InsertFilter(this);
        graph->InsertEventNotifier(this);
    }
    m_graph = graph;
}

void TDSVideoWindowEx2::SetAspectMode(TRatioModes mode) {
    m_aspectRatio = mode;
    ApplyScaling();
    RefreshVideoWindow();
}

void TDSVideoWindowEx2::SetDigitalZoom(int zoom) {
    // The zoom is checked before it is stored, so a refused value changes nothing.
    if (zoom < 0 || zoom > 99) {
        throw std::out_of_range(FormatText(user_text::DigitalZoomOutOfRange, zoom));
    }
    m_digitalZoom = zoom;
    ApplyScaling();
    RefreshVideoWindow();
}

void TDSVideoWindowEx2::SetColor(const QColor& color) {
    m_color = color;
    update();
}

void TDSVideoWindowEx2::NotifyFilter(TFilterOperation operation, int) {
    switch (operation) {
    case foAdding:
        // A fresh renderer for every graph.
        m_graphUpdated = false;
        // The callback only posts to m_framePoster; the frame is taken and drawn later in
        // FrameUpdated.
        m_renderer = std::make_unique<player::FrameRenderer>([this] { m_framePoster.Post(); });
        break;
    case foAdded:
        // Scaling and colour settings made before this graph existed reach the new renderer here.
        ApplyScaling();
        UpdateColorControls();
        break;
    case foRemoved:
        m_graphUpdated = false;
        m_renderer.reset();
        m_hasFrame = false;
        update();
        break;
    default:
        break;
    }
}

void TDSVideoWindowEx2::ControlEvent(TControlEvent event, int) {
    switch (event) {
    case ceFileRendering:
        m_hasFrame = false; // the last file's picture is gone
        update();
        break;
    case ceFileRendered:
        FileRendered();
        break;
    case cePlay:
    case cePause:
    case ceStop:
        // A play, pause or stop that arrives before any ceFileRendered for this renderer brings
        // the picture up as if the file had been rendered.
        if (!m_graphUpdated) {
            FileRendered();
        }
        break;
    default:
        break;
    }
}

void TDSVideoWindowEx2::GraphEvent(long event, std::intptr_t, std::intptr_t) {
    switch (event) {
    case player::kNotifyVideoSizeChanged:
    case EC_PALETTE_CHANGED:
        RefreshVideoWindow();
        break;
    case EC_CLOCK_CHANGED:
        // A clock change re-applies scaling before the size is asked for again.
        ApplyScaling();
        RefreshVideoWindow();
        break;
    default:
        break;
    }
}

void TDSVideoWindowEx2::FileRendered() {
    m_graphUpdated = true;
    ApplyScaling();
    UpdateColorControls();
    RefreshVideoWindow();
}

void TDSVideoWindowEx2::ApplyScaling() {
    if (m_renderer) {
        m_renderer->SetScaling(m_aspectRatio == rmCrop, m_digitalZoom);
    }
}

void TDSVideoWindowEx2::UpdateColorControls() {
    // Adjustments go out only while the graph is active and a renderer exists; otherwise they wait
    // for foAdded or a rendered file.
    if (m_graph && m_graph->Active() && m_renderer) {
        m_renderer->SetPictureAdjust(m_colorControl.ToPictureAdjust());
    }
}

void TDSVideoWindowEx2::RefreshVideoWindow() {
    // The picture's size changes rarely; it is asked for here, not for every frame.
    int width = 0;
    int height = 0;
    // A size the renderer cannot report leaves m_videoSize empty, which LayoutAndRender treats as
    // no picture.
    m_videoSize =
        Rendering() && m_renderer->VideoSize(width, height) ? QSize(width, height) : QSize();
    LayoutAndRender();
}

void TDSVideoWindowEx2::LayoutAndRender() {
    if (Rendering() && !m_videoSize.isEmpty()) {
        // Only letterbox mode fits the picture's aspect; the other modes fill the widget, and crop
        // mode has already told the renderer to crop.
        m_videoRect = m_aspectRatio == rmLetterBox ? StretchRect(rect(), m_videoSize) : rect();
        RenderFrame();
    } else {
        m_videoRect = rect();
        m_hasFrame = false;
    }
    update();
}

void TDSVideoWindowEx2::FrameUpdated() {
    // The UI thread, one queued call per burst of frame updates.
    if (!Rendering() || !m_renderer->TakeFrameUpdate()) {
        return;
    }
    // Until the size is known each update asks for it again; after that only the layout and the
    // render are repeated.
    if (m_videoSize.isEmpty()) {
        RefreshVideoWindow();
    } else {
        LayoutAndRender();
    }
}

void TDSVideoWindowEx2::RenderFrame() {
    m_frame.Resize(m_videoRect.size());
    // m_hasFrame stays false when the buffer could not be allocated or Render fails, so paintEvent
    // shows only the background.
    m_hasFrame = m_frame.Bits() != nullptr &&
                 result::Succeeded(m_renderer->Render(m_videoRect.width(), m_videoRect.height(),
                                                      m_frame.Stride(), m_frame.Bits()));
}

void TDSVideoWindowEx2::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The background fills everything first, so the letterbox margins take m_color.
    painter.fillRect(rect(), m_color);
    if (m_hasFrame) {
        painter.drawImage(m_videoRect.topLeft(), m_frame.Image());
    }
    // The painter finishes its work before OnPaint runs.
    painter.end();
    if (OnPaint) {
        OnPaint(this);
    }
}

void TDSVideoWindowEx2::resizeEvent(QResizeEvent*) {
    // The picture moves and scales with the control.
    LayoutAndRender();
}

void TDSVideoWindowEx2::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
    }
    QWidget::mousePressEvent(event);
}

void TDSVideoWindowEx2::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs a left press and a left release inside the widget; m_pressed is cleared before
    // OnClick runs.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
    }
    QWidget::mouseReleaseEvent(event);
    if (click && OnClick) {
        OnClick(this);
    }
}
