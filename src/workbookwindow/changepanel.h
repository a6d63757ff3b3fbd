#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;

namespace padwell::builtin
{

struct ChangeTexts;

// The strip under the grid where the user checks the change: how many cells
// changed, stepping from change to change, the old and new text of the current
// cell, and reverting.
class ChangePanel : public QWidget
{
    Q_OBJECT
public:
    struct Actions {
        QAction* previous;
        QAction* next;
        QAction* revertThis;
        QAction* revertAll;
    };

    ChangePanel(const Actions& actions, QWidget* parent = nullptr);

    void setChangeCount(qsizetype count);
    // The current cell ("Sheet1!B2") and its change, if it has one.
    void showCell(const QString& address, const ChangeTexts* change);

    QString countText() const;
    QString oldText() const;
    QString newText() const;

private:
    QLabel* m_count;
    QLabel* m_cell;
    QLineEdit* m_old;
    QLineEdit* m_new;
};

} // namespace padwell::builtin
