#pragma once

#include "ground/cellkey.h"
#include "ground/limits.h"
#include "sheets/builtin/sheet/celldata.h"

#include <QByteArray>

#include <deque>
#include <functional>

namespace padwell::builtin
{

// The cells of one sheet changed since opening, kept small: a walk over a million
// cells changes a million of them, so each costs a 16-byte record plus its text in
// UTF-8, instead of a hash node with a CellData and a QString.
//
// Records are kept sorted by key; writes in key order (as the walks make them)
// append, others wait in a short unsorted tail that is merged when it grows.
class ChangeStore
{
public:
    // A record holds its CellKey in fewer bits than the key has: enough for the
    // last cell of the largest sheet.
    static constexpr int kKeyBits = 37;
    static_assert(cellKey(MaxRows, MaxColumns) < CellKey(1) << kKeyBits);

    struct Record {
        // A cell holds a number or a text, never both: text kinds (Text, Error) keep
        // where their UTF-8 is, the others their number.
        union {
            double number = 0;
            struct {
                quint32 offset;
                quint32 length;
            } text;
        };
        CellKey key : kKeyBits = 0;
        quint64 style : 22 = 0;    // up to kMaxCellFormat
        quint64 kind : 3 = 0;      // CellData::Kind
        quint64 styleOnly : 1 = 0; // the stored cell with `style` in place of its own
        quint64 removed : 1 = 0;
    };
    static_assert(sizeof(Record) == 16);

    const Record* find(CellKey key) const;
    bool contains(CellKey key) const { return find(key) != nullptr; }
    CellData data(const Record& record) const;

    void put(CellKey key, const CellData& data, bool styleOnly);
    // Gives a change another style; false when the key has no change.
    bool restyle(CellKey key, int style);
    void remove(CellKey key);

    // Answers for keys asked in increasing order by moving forward through the
    // sorted records: a walk over every cell in order costs no search per cell.
    class Cursor
    {
    public:
        explicit Cursor(const ChangeStore& store) : m_store(&store) { store.normalize(); }
        const Record* find(CellKey key)
        {
            const std::deque<Record>& records = m_store->m_records;
            while (m_next < records.size() && records[m_next].key < key)
                ++m_next;
            return m_next < records.size() && records[m_next].key == key && !records[m_next].removed
                       ? &records[m_next]
                       : nullptr;
        }

    private:
        const ChangeStore* m_store;
        size_t m_next = 0;
    };

    qsizetype size() const { return m_live; }
    bool isEmpty() const { return m_live == 0; }
    // Every change, in key order.
    void forEach(const std::function<void(const Record&)>& visit) const;
    // The changes with keys from `first` to `last`, in key order.
    void forEachBetween(CellKey first, CellKey last,
                        const std::function<void(const Record&)>& visit) const;

private:
    Record* findMutable(CellKey key) const;
    void normalize() const;

    static constexpr size_t kMaxTail = 64;
    // A deque grows block by block: no moment with the old and the new array both
    // alive, as a growing vector has.
    mutable std::deque<Record> m_records;
    mutable size_t m_sorted = 0; // records [0, m_sorted) are sorted by key
    QByteArray m_text;
    qsizetype m_live = 0;
};

} // namespace padwell::builtin
