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

}  // namespace

bool captionsFit(const std::vector<QWidget*>& controls, const QFont& font) {
    for (const QWidget* control : controls) {
        if (control->isVisibleTo(control->window()) && !captionFits(*control, font)) return false;
    }
    return true;
}

}  // namespace qm318
