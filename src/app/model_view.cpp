/*
 * Shows a model picture drawn elsewhere, or a message when there is none, and turns mouse and
 * wheel input into changes of the camera. Each change of the camera or of the widget's size emits
 * viewChanged, so the owner can draw a new picture at pictureSize() and pass it to showPicture.
 * Until that picture comes, the old one is stretched over the widget. A picture and a message
 * exclude each other: setting one clears the other.
 */
#include "app/model_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/model_render_worker.h"

namespace qm318 {
namespace {

// A left drag turns the camera by half a degree per pixel, so a 180-pixel drag turns it 90
// degrees.
constexpr float kDegreesPerPixel = 0.5f;
// Each wheel notch multiplies zoom by 1.15, and the result is kept between these two bounds.
constexpr float kNearestZoom = 40.0f;
constexpr float kFarthestZoom = 0.2f;

}  // namespace

ModelView::ModelView(QWidget* parent) : QWidget(parent), camera_(initialModelCamera()) {
    setObjectName(QStringLiteral("模型视图"));
    setMinimumSize(200, 160);
    setFocusPolicy(Qt::ClickFocus);
    setToolTip(QStringLiteral("拖动：旋转；滚轮：缩放；右键拖动：平移；双击：复位"));
}

void ModelView::resetCamera() {
    camera_ = initialModelCamera();
    emit viewChanged();
}

void ModelView::showPicture(QImage picture) {
    picture_ = std::move(picture);
    message_.clear();
    update();
}

void ModelView::setMessage(const QString& text) {
    message_ = text;
    picture_ = {};
    update();
}

// For example, a 300 × 200 widget at ratio 1.5 asks for 450 × 300; the max(1) keeps an empty
// widget from asking for a picture with no pixels.
QSize ModelView::pictureSize() const {
    const qreal ratio = devicePixelRatioF();
    return QSize(std::max(1, int(std::lround(width() * ratio))),
                 std::max(1, int(std::lround(height() * ratio))));
}

void ModelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(72, 76, 82));
    if (!picture_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is drawn into the whole rect whatever its own size, so a picture drawn for
        // the old size is stretched until a new one arrives.
        painter.drawImage(rect(), picture_);
        return;
    }
    painter.setPen(Qt::white);
    painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, message_);
}

void ModelView::resizeEvent(QResizeEvent*) {
    emit viewChanged();
}

void ModelView::mousePressEvent(QMouseEvent* event) {
    // Only the position is recorded, so that the first move measures from the press.
    lastPosition_ = event->position().toPoint();
}

void ModelView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    const QPoint moved = position - lastPosition_;
    // The position is updated even for a move that changes nothing, so a later drag does not jump.
    lastPosition_ = position;
    if (event->buttons() & Qt::LeftButton) {
        // fmod keeps yaw within ±360 degrees; pitch stops at ±89 so the camera never looks
        // straight down or up.
        camera_.yawDegrees = std::fmod(camera_.yawDegrees + moved.x() * kDegreesPerPixel, 360.0f);
        camera_.pitchDegrees =
            std::clamp(camera_.pitchDegrees + moved.y() * kDegreesPerPixel, -89.0f, 89.0f);
    } else if (event->buttons() & Qt::RightButton) {
        // Pan is measured in widget heights: a drag over the full height moves the pan by 1.
        // Screen y grows downward, so panY is subtracted.
        const float height = float(std::max(1, this->height()));
        camera_.panX += float(moved.x()) / height;
        camera_.panY -= float(moved.y()) / height;
    } else {
        return;
    }
    emit viewChanged();
}

void ModelView::mouseDoubleClickEvent(QMouseEvent*) {
    resetCamera();
}

void ModelView::wheelEvent(QWheelEvent* event) {
    // angleDelta counts 120 per ordinary notch, and finer wheels give fractions. A purely
    // horizontal scroll gives 0 steps and emits nothing; two notches back give zoom / 1.3225.
    const float steps = float(event->angleDelta().y()) / 120.0f;
    if (steps == 0) return;
    camera_.zoom = std::clamp(camera_.zoom * std::pow(1.15f, steps), kFarthestZoom, kNearestZoom);
    emit viewChanged();
}

}  // namespace qm318
