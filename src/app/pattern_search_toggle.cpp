/*
 * Adds a regular-expression mode to a line edit. The box's own context menu is extended with a
 * checkable entry, and setOn shows or removes the sign action at the trailing edge. The toggle is
 * parented to the box and lives as long as it does. The palette taken at construction is both what
 * tint starts from and what showValid restores. Every change of mode clears any tint and emits
 * toggled.
 */
#include "app/pattern_search_toggle.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace qm318 {
namespace {

QIcon patternSign() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font = painter.font();
    font.setPixelSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0, 96, 160));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral(".*"));
    return QIcon(pixmap);
}

}  // namespace

// normalPalette_ is fixed here, so palette changes made to the box later are overwritten by tint
// and showValid.
PatternSearchToggle::PatternSearchToggle(QLineEdit* box)
    : QObject(box),
      box_(box),
      sign_(new QAction(patternSign(), {}, box)),
      normalPalette_(box->palette()) {
    sign_->setObjectName(QStringLiteral("patternSign"));
    sign_->setToolTip(QStringLiteral("正则表达式搜索已开启（点击关闭）"));
    // A click on the sign calls setOn(false), which removes the sign itself.
    connect(sign_, &QAction::triggered, this, [this] { setOn(false); });
    // With a custom policy the box emits customContextMenuRequested instead of showing its own
    // menu.
    box_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box_, &QLineEdit::customContextMenuRequested, this, &PatternSearchToggle::showMenu);
}

void PatternSearchToggle::showMenu(const QPoint& at) {
    // A fresh standard menu is built on each request. exec blocks until it closes, and a check
    // made meanwhile reaches setOn through toggled. Deleting the menu also deletes the entry,
    // which it owns.
    QMenu* menu = box_->createStandardContextMenu();
    menu->setObjectName(QStringLiteral("searchBoxMenu"));
    menu->addSeparator();
    QAction* toggle = menu->addAction(QStringLiteral("正则表达式搜索"));
    toggle->setObjectName(QStringLiteral("patternToggle"));
    toggle->setCheckable(true);
    toggle->setChecked(on_);
    connect(toggle, &QAction::toggled, this, &PatternSearchToggle::setOn);
    menu->exec(box_->mapToGlobal(at));
    delete menu;
}

void PatternSearchToggle::setOn(bool on) {
    // Without this early return a repeated setOn(true) would add the sign twice and emit toggled
    // for no change.
    if (on == on_) return;
    on_ = on;
    if (on_) {
        box_->addAction(sign_, QLineEdit::TrailingPosition);
    } else {
        box_->removeAction(sign_);
    }
    showValid();
    emit toggled();
}

void PatternSearchToggle::showValid() {
    // The tooltip is cleared only when a tint set it, so an untinted box keeps its tooltip.
    if (!tinted_) return;
    tinted_ = false;
    box_->setPalette(normalPalette_);
    box_->setToolTip({});
}

void PatternSearchToggle::showInvalid(const QString& reason) {
    tint(QColor(255, 214, 214), QStringLiteral("无效的正则表达式：") + reason);
}

void PatternSearchToggle::showUndecided(std::size_t rows) {
    tint(QColor(255, 232, 170),
         QStringLiteral("有 %1 行无法判定：此表达式回溯过多，这些行未列出，结果可能不完整")
             .arg(rows));
}

void PatternSearchToggle::tint(const QColor& colour, const QString& toolTip) {
    tinted_ = true;
    QPalette tinted = normalPalette_;
    // Only the Active and Inactive groups are tinted; the Disabled group keeps its normal Base
    // colour.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        tinted.setColor(group, QPalette::Base, colour);
    }
    box_->setPalette(tinted);
    box_->setToolTip(toolTip);
}

}  // namespace qm318
