#pragma once

// TDSVideoWindowEx2: the control that shows the preview's picture. It contributes its renderer
// (libmpv's software renderer) to every graph of the TFilterGraph it is attached to, and paints
// the frames into its own rectangle: no native child window, so it behaves the same under X11,
// Wayland and the offscreen platform. Around the picture it shows Color (black); the picture is
// letterboxed, stretched or cropped by SetAspectMode. A click on it is the control's click.
//
// Threads: libmpv's frame-update callback only posts one queued call (player::UiThreadPoster);
// rendering and painting happen in that call and in paintEvent, on the UI thread.

#include "playback/video_window/color_control.h"
#include "playback/graph/filter_graph.h"
#include "playback/video_window/frame_image.h"
#include "platform/player/frame_renderer.h"
#include "playback/graph/graph_types.h"
#include "platform/player/ui_thread_poster.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

enum TRatioModes { rmStretched, rmLetterBox, rmCrop };

class TDSVideoWindowEx2 : public QWidget, public IFilter, public IEvent {
public:
    explicit TDSVideoWindowEx2(QWidget* parent = nullptr);
    ~TDSVideoWindowEx2() override;

    // Attach to a graph (or none): the renderer joins the graph on its next activation.
    TFilterGraph* FilterGraph() const { return m_graph; }
    void SetFilterGraph(TFilterGraph* graph);

    TRatioModes AspectRatio() const { return m_aspectRatio; }
    void SetAspectMode(TRatioModes mode);

    // Percent of the picture cut away around the centre, 0..99.
    int DigitalZoom() const { return m_digitalZoom; }
    void SetDigitalZoom(int zoom);

    TColorControl& ColorControl() { return m_colorControl; }

    QColor Color() const { return m_color; }
    void SetColor(const QColor& color);

    // Where the picture is shown, in client coordinates.
    QRect VideoRect() const { return m_videoRect; }

    std::function<void(QObject* sender)> OnClick;
    std::function<void(QObject* sender)> OnPaint;

    // IFilter
    player::Filter* GetFilter() override { return m_renderer.get(); }
    std::string GetName() override { return objectName().toStdString(); }
    void NotifyFilter(TFilterOperation operation, int param) override;

    // IEvent
    void GraphEvent(long event, std::intptr_t param1, std::intptr_t param2) override;
    void ControlEvent(TControlEvent event, int param) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool Rendering() const { return m_renderer && m_renderer->Joined(); }
    void FrameUpdated();
    void FileRendered();
    void RefreshVideoWindow(); // asks for the picture's size, then LayoutAndRender
    void LayoutAndRender();
    void RenderFrame();
    void ApplyScaling();
    void UpdateColorControls();

    QPointer<TFilterGraph> m_graph;
    TRatioModes m_aspectRatio = rmLetterBox;
    int m_digitalZoom = 0;
    QColor m_color = Qt::black;
    TColorControl m_colorControl;
    bool m_graphUpdated = false;
    bool m_pressed = false;
    bool m_hasFrame = false;
    QSize m_videoSize; // the picture's display size; empty while there is none
    QRect m_videoRect;
    FrameImage m_frame;
    player::UiThreadPoster m_framePoster;
    std::unique_ptr<player::FrameRenderer> m_renderer;
};
