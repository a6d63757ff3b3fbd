#include "workbookwindow/selectionareas.h"

#include <QItemSelection>
#include <QStandardItemModel>
#include <QTest>

using namespace padwell;
using namespace padwell::builtin;

class TestSelectionAreas : public QObject
{
    Q_OBJECT
private slots:
    void selectionPiecesJoin();
};

// A selection model may keep one rectangle as several pieces (after a row of it was
// deselected and selected again); the block has the rectangle.
void TestSelectionAreas::selectionPiecesJoin()
{
    QStandardItemModel model(10, 10);
    QItemSelection selection;
    selection.select(model.index(0, 0), model.index(1, 0));
    selection.select(model.index(4, 2), model.index(5, 3));
    selection.select(model.index(2, 0), model.index(2, 0));
    selection.select(model.index(4, 2), model.index(4, 2)); // inside the second
    QCOMPARE(AreasFromSelection(selection), (QList<CellArea>{{1, 1, 3, 1}, {5, 3, 6, 4}}));
}

QTEST_MAIN(TestSelectionAreas)
#include "tst_selectionareas.moc"
