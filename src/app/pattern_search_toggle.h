#pragma once
// The search box's regular-expression mode. An entry of the box's context menu turns it on and
// off; while it is on, a ".*" sign sits at the box's right edge (a click on it turns the mode
// off). A pattern that does not compile tints the box and gives the reason in its tooltip.

#include <QObject>
#include <QPalette>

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

signals:
    void toggled();

private:
    void showMenu(const QPoint& at);

    QLineEdit* box_;
    QAction* sign_;
    QPalette normalPalette_;
    bool on_ = false;
    bool invalid_ = false;
};

}  // namespace qm318
