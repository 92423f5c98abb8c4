#include "app/caption_fit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace qm318 {
namespace {

bool fits(const QString& text, const QFont& font, const QRect& room, bool wrap) {
    if (!wrap) return QFontMetrics(font).horizontalAdvance(text) <= room.width();
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    bool whole = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room.width());
        whole = whole && line.naturalTextWidth() <= room.width();
        height += line.height();
    }
    layout.endLayout();
    return whole && height <= room.height();
}

// The caption's room in the control as the control's style lays it out.
bool captionFits(const QWidget& widget, const QFont& font) {
    if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.fontMetrics = QFontMetrics(font);
        const QRect room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        return fits(button->text(), font, room, false);
    }
    if (const auto* box = qobject_cast<const QCheckBox*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.fontMetrics = QFontMetrics(font);
        option.text = box->text();
        const QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        return fits(box->text(), font, room, false);
    }
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        return fits(label->text(), font, label->contentsRect(), label->wordWrap());
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.fontMetrics = QFontMetrics(font);
        const QRect room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                          QStyle::SC_ComboBoxEditField, combo);
        for (int item = 0; item < combo->count(); ++item) {
            if (!fits(combo->itemText(item), font, room, false)) return false;
        }
    }
    return true;
}

constexpr int kLegibleFontPixels = 9;
constexpr int kSmallestFontPixels = 7;
const QString kCloserCheckMarks = QStringLiteral("QCheckBox { spacing: 2px; }");

// Below the designed width the gaps between controls shrink with them, but the marks of the check
// boxes do not: a check box or label takes the gap up to the next control on its right (less two
// pixels), so that its caption has the room it had at the designed size.
void widenCaptionsIntoGaps(const std::vector<QWidget*>& controls) {
    for (QWidget* control : controls) {
        if (!qobject_cast<QCheckBox*>(control) && !qobject_cast<QLabel*>(control)) continue;
        const QRect own = control->geometry();
        int right = -1;
        for (const QWidget* other : controls) {
            const QRect next = other->geometry();
            if (other == control || next.left() <= own.left() || next.top() > own.bottom() ||
                next.bottom() < own.top()) {
                continue;
            }
            if (right < 0 || next.left() < right) right = next.left();
        }
        if (right > own.right() + 3) control->resize(right - 2 - own.left(), own.height());
    }
}

}  // namespace

bool captionsFit(const std::vector<QWidget*>& controls, const QFont& font) {
    for (const QWidget* control : controls) {
        if (control->isVisibleTo(control->window()) && !captionFits(*control, font)) return false;
    }
    return true;
}

int scaledFontPixels(int designedPixels, QSize client, QSize designedClient) {
    const double scale = std::min({1.0, double(client.width()) / designedClient.width(),
                                   double(client.height()) / designedClient.height()});
    return std::max(kLegibleFontPixels, int(std::floor(designedPixels * scale)));
}

void fitCaptionsToWindow(QWidget& window, const std::vector<QWidget*>& controls, int designedPixels,
                         QSize client, QSize designedClient) {
    const bool narrower = client.width() < designedClient.width();
    const QString checkMarks = narrower ? kCloserCheckMarks : QString();
    for (QWidget* control : controls) {
        if (qobject_cast<QCheckBox*>(control) && control->styleSheet() != checkMarks)
            control->setStyleSheet(checkMarks);
    }
    if (narrower) widenCaptionsIntoGaps(controls);

    // The check boxes' marks do not shrink with the window, so their captions may need a little
    // less than the controls' scale.
    int pixels = scaledFontPixels(designedPixels, client, designedClient);
    QFont candidate = window.font();
    candidate.setPixelSize(pixels);
    while (pixels > kSmallestFontPixels && !captionsFit(controls, candidate))
        candidate.setPixelSize(--pixels);
    if (window.font().pixelSize() != pixels) window.setFont(candidate);
    // A check box with a style sheet of its own no longer follows the window's font.
    for (QWidget* control : controls) {
        if (qobject_cast<QCheckBox*>(control) && control->font().pixelSize() != pixels)
            control->setFont(candidate);
    }
}

}  // namespace qm318
