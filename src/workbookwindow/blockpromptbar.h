#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;

namespace padwell::builtin
{

// The bar over the grid while the run asks for a block of cells: the prompt, the
// address of the selection (which the user may also type), OK and Cancel.
class BlockPromptBar : public QFrame
{
    Q_OBJECT
public:
    explicit BlockPromptBar(QWidget* parent = nullptr);

    void setPrompt(const QString& prompt);
    QString prompt() const;

    // Follows the selection; not while the user types in the field.
    void showAddress(const QString& address);
    QString address() const;
    void showProblem(const QString& problem);
    // The problem shown under the field; empty when there is none.
    QString problem() const;

    QLineEdit* addressField() const { return m_address; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    // Enter in the address field: select what it names.
    void addressEntered(const QString& address);
    void accepted();
    void cancelled();

private:
    QLabel* m_prompt;
    QLineEdit* m_address;
    QLabel* m_problem;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_typing = false;
};

} // namespace padwell::builtin
