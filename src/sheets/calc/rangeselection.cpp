/*
 * Runs Calc's interactive range selection and holds the caller in a nested QEventLoop until a
 * listener hears done, aborted or disposing. SelectionListener hands each of these to a
 * SelectionAnswer it shares with RunRangeSelection, which keeps only the first answer under its
 * mutex and posts a queued quit to the loop. The loop is detached before it goes out of scope,
 * while the shared answer outlives it for any late call from Calc.
 */
#include "sheets/calc/rangeselection.h"

#include "sheets/calc/unostrings.h"

#include <QEventLoop>
#include <QMutex>
#include <QPointer>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/sheet/XRangeSelection.hpp>
#include <com/sun/star/sheet/XRangeSelectionListener.hpp>
#include <cppuhelper/implbase1.hxx>

namespace padwell::calc
{

using namespace com::sun::star;
using com::sun::star::uno::Reference;

namespace
{

// Calc calls the listener on a thread of the UNO bridge; the answer is handed to the
// waiting loop through the loop's own thread.
class SelectionAnswer
{
public:
    explicit SelectionAnswer(QEventLoop* loop) : m_loop(loop) {}

    void finish(std::optional<QString> answer)
    {
        QMutexLocker lock(&m_mutex);
        // Only the first answer counts: a disposing that follows done leaves the address in place.
        if (m_finished)
            return;
        m_finished = true;
        m_answer = std::move(answer);
        // The quit is queued, so it runs on the loop's own thread and not on the bridge thread
        // that calls in.
        if (m_loop)
            QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
    }
    bool finished()
    {
        QMutexLocker lock(&m_mutex);
        return m_finished;
    }
    std::optional<QString> answer()
    {
        QMutexLocker lock(&m_mutex);
        return m_answer;
    }
    void detachLoop()
    {
        QMutexLocker lock(&m_mutex);
        m_loop = nullptr;
    }

private:
    QMutex m_mutex;
    QPointer<QEventLoop> m_loop;
    bool m_finished = false;
    std::optional<QString> m_answer;
};

class SelectionListener : public cppu::WeakImplHelper1<sheet::XRangeSelectionListener>
{
public:
    explicit SelectionListener(std::shared_ptr<SelectionAnswer> answer)
        : m_answer(std::move(answer))
    {
    }

    void SAL_CALL done(const sheet::RangeSelectionEvent& event) override
    {
        m_answer->finish(toQString(event.RangeDescriptor));
    }
    void SAL_CALL aborted(const sheet::RangeSelectionEvent&) override
    {
        m_answer->finish(std::nullopt);
    }
    void SAL_CALL disposing(const lang::EventObject&) override { m_answer->finish(std::nullopt); }

private:
    std::shared_ptr<SelectionAnswer> m_answer;
};

uno::Sequence<beans::PropertyValue> selectionArguments(const QString& title)
{
    uno::Sequence<beans::PropertyValue> arguments(3);
    beans::PropertyValue* argument = arguments.getArray();
    argument[0].Name = "Title";
    argument[0].Value <<= toOUString(title);
    // The user may drag several times and add areas before confirming.
    argument[1].Name = "CloseOnMouseRelease";
    argument[1].Value <<= false;
    argument[2].Name = "SingleCellMode";
    argument[2].Value <<= false;
    return arguments;
}

} // namespace

std::optional<QString> RunRangeSelection(const Reference<frame::XController>& controller,
                                         const QString& title)
{
    const Reference<sheet::XRangeSelection> selection(controller, uno::UNO_QUERY);
    if (!selection.is())
        return std::nullopt;
    QEventLoop loop;
    const auto answer = std::make_shared<SelectionAnswer>(&loop);
    const Reference<sheet::XRangeSelectionListener> listener(new SelectionListener(answer));
    try {
        selection->addRangeSelectionListener(listener);
        selection->startRangeSelection(selectionArguments(title));
    } catch (const uno::Exception&) {
        return std::nullopt;
    }
    // The answer may already have arrived during startRangeSelection; the loop is then not entered
    // at all.
    if (!answer->finished())
        loop.exec();
    // After this a late call from Calc still finds the answer alive, since the listener holds it
    // too, but posts nothing to the loop, which is destroyed on return.
    answer->detachLoop();
    try {
        selection->removeRangeSelectionListener(listener);
    } catch (const uno::Exception&) {
        // The document went away while the user chose; the answer stands as given.
    }
    return answer->answer();
}

} // namespace padwell::calc
