#pragma once
// The search box's regular-expression mode. An entry of the box's context menu turns it on and
// off; while it is on, a ".*" sign sits at the box's right edge (a click on it turns the mode
// off). A pattern that does not compile tints the box red and gives the reason in its tooltip; a
// search that could not decide every row tints it amber and says how many rows in its tooltip.

#include <QObject>
#include <QPalette>

#include <cstddef>

class QAction;
class QLineEdit;

namespace qm318 {

class PatternSearchToggle : public QObject {
    Q_OBJECT
public:
    explicit PatternSearchToggle(QLineEdit* box);

    bool isOn() const { return on_; }
    void setOn(bool on);
    void showValid();
    void showInvalid(const QString& reason);
    void showUndecided(std::size_t rows);

signals:
    void toggled();

private:
    void showMenu(const QPoint& at);
    void tint(const QColor& colour, const QString& toolTip);

    QLineEdit* box_;
    QAction* sign_;
    QPalette normalPalette_;
    bool on_ = false;
    bool tinted_ = false;
};

}  // namespace qm318
