#pragma once
// The picture of a model, turned with the mouse: drag to turn it, the wheel to zoom, the right
// button to move it, a double click to frame it again. The widget only shows pictures drawn
// elsewhere; it says when the camera or its size changes, and a new picture follows.

#include <QImage>
#include <QPoint>
#include <QWidget>

#include "render/software_renderer.h"

namespace qm318 {

class ModelView : public QWidget {
    Q_OBJECT
public:
    explicit ModelView(QWidget* parent = nullptr);

    const Camera& camera() const { return camera_; }
    void resetCamera();
    // The picture for the current camera (shown scaled until the next one comes).
    void showPicture(QImage picture);
    void setMessage(const QString& text);  // shown instead of a picture
    // The size in device pixels a picture should have to fill the widget.
    QSize pictureSize() const;
    const QImage& picture() const { return picture_; }

signals:
    void viewChanged();  // the camera or the size changed

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    Camera camera_;
    QImage picture_;
    QString message_;
    QPoint lastPosition_;
};

}  // namespace qm318
