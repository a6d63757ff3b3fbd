#include "workbookwindow/blockpromptbar.h"

#include "workbookwindow/windowtexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace padwell::builtin
{

BlockPromptBar::BlockPromptBar(QWidget* parent)
    : QFrame(parent), m_prompt(new QLabel(this)), m_address(new QLineEdit(this)),
      m_problem(new QLabel(this)), m_ok(new QPushButton(WindowText::Ok, this)),
      m_cancel(new QPushButton(WindowText::Cancel, this))
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, QColor(222, 235, 250));
    setPalette(shade);

    QFont bold = m_prompt->font();
    bold.setBold(true);
    m_prompt->setFont(bold);
    QPalette red = m_problem->palette();
    red.setColor(QPalette::WindowText, QColor(170, 0, 0));
    m_problem->setPalette(red);
    m_problem->setWordWrap(true);
    m_problem->hide();
    m_address->setMinimumWidth(220);
    m_ok->setDefault(true);

    auto* row = new QHBoxLayout;
    row->addWidget(m_prompt);
    row->addWidget(m_address, 1);
    row->addWidget(m_ok);
    row->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addLayout(row);
    layout->addWidget(m_problem);

    connect(m_address, &QLineEdit::textEdited, this, [this] {
        m_typing = true;
        m_problem->hide();
    });
    connect(m_address, &QLineEdit::returnPressed, this, [this] {
        m_typing = false;
        emit addressEntered(m_address->text());
    });
    connect(m_ok, &QPushButton::clicked, this, &BlockPromptBar::accepted);
    connect(m_cancel, &QPushButton::clicked, this, &BlockPromptBar::cancelled);
    // Escape cancels wherever the focus is in the window, as in an input box. The bar
    // is shown only while the run asks, and a hidden widget's shortcut never fires.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &BlockPromptBar::cancelled);
}

void BlockPromptBar::setPrompt(const QString& prompt)
{
    m_prompt->setText(prompt);
    m_typing = false;
    m_problem->hide();
}

QString BlockPromptBar::prompt() const
{
    return m_prompt->text();
}

void BlockPromptBar::showAddress(const QString& address)
{
    if (m_typing && m_address->hasFocus())
        return;
    m_typing = false;
    m_address->setText(address);
    m_problem->hide();
}

QString BlockPromptBar::address() const
{
    return m_address->text();
}

QString BlockPromptBar::problem() const
{
    return m_problem->isHidden() ? QString() : m_problem->text();
}

void BlockPromptBar::showProblem(const QString& problem)
{
    m_problem->setText(problem);
    m_problem->show();
}

} // namespace padwell::builtin
