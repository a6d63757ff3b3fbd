#include "sheets/builtin/sheet/changestore.h"

#include <algorithm>
#include <stdexcept>

namespace padwell::builtin
{

namespace
{

bool holdsText(CellData::Kind kind)
{
    return kind == CellData::Kind::Text || kind == CellData::Kind::Error;
}

quint64 checkedStyle(int style)
{
    // Only a workbook with millions of cell formats gets here; the application
    // itself stops at about 64,000.
    if (style < 0 || style > kMaxCellFormat)
        throw std::length_error("the workbook has more cell formats than can be changed");
    return quint64(style);
}

} // namespace

ChangeStore::Record* ChangeStore::findMutable(CellKey key) const
{
    // A walk asks about the cell it wrote last several times over.
    if (!m_records.empty() && m_records.back().key == key)
        return m_records.back().removed ? nullptr : &m_records.back();
    if (m_sorted > 0 && key > m_records[m_sorted - 1].key && m_sorted == m_records.size())
        return nullptr;
    const auto end = m_records.begin() + qsizetype(m_sorted);
    const auto it = std::lower_bound(m_records.begin(), end, key,
                                     [](const Record& r, CellKey k) { return r.key < k; });
    if (it != end && it->key == key)
        return it->removed ? nullptr : &*it;
    for (size_t i = m_sorted; i < m_records.size(); ++i)
        if (m_records[i].key == key && !m_records[i].removed)
            return &m_records[i];
    return nullptr;
}

const ChangeStore::Record* ChangeStore::find(CellKey key) const
{
    return findMutable(key);
}

CellData ChangeStore::data(const Record& record) const
{
    CellData data;
    data.kind = CellData::Kind(record.kind);
    data.style = int(record.style);
    if (holdsText(data.kind)) {
        if (record.text.length > 0)
            data.text = QString::fromUtf8(m_text.constData() + record.text.offset,
                                          qsizetype(record.text.length));
    } else {
        data.number = record.number;
    }
    return data;
}

void ChangeStore::put(CellKey key, const CellData& data, bool styleOnly)
{
    Record record;
    record.key = key;
    record.style = checkedStyle(data.style);
    record.kind = quint8(data.kind);
    record.styleOnly = styleOnly;
    if (holdsText(data.kind)) {
        record.text.offset = quint32(m_text.size());
        record.text.length = 0;
        if (!data.text.isEmpty()) {
            const QByteArray utf8 = data.text.toUtf8();
            record.text.length = quint32(utf8.size());
            m_text += utf8;
        }
    } else {
        record.number = data.number;
    }
    // A walk writes each cell after the last: no search for those.
    const bool inOrder =
        m_sorted == m_records.size() && (m_records.empty() || m_records.back().key < key);
    if (!inOrder) {
        if (Record* existing = findMutable(key)) {
            *existing = record;
            return;
        }
        // A removed record of the same key in the sorted part is reused in place.
        const auto end = m_records.begin() + qsizetype(m_sorted);
        const auto it = std::lower_bound(m_records.begin(), end, key,
                                         [](const Record& r, CellKey k) { return r.key < k; });
        if (it != end && it->key == key) {
            ++m_live;
            *it = record;
            return;
        }
    }
    ++m_live;
    m_records.push_back(record);
    if (inOrder)
        m_sorted = m_records.size();
    else if (m_records.size() - m_sorted > kMaxTail)
        normalize();
}

bool ChangeStore::restyle(CellKey key, int style)
{
    const quint64 checked = checkedStyle(style);
    Record* record = findMutable(key);
    if (!record)
        return false;
    record->style = checked;
    return true;
}

void ChangeStore::remove(CellKey key)
{
    if (Record* record = findMutable(key)) {
        record->removed = true;
        --m_live;
    }
}

void ChangeStore::normalize() const
{
    if (m_sorted == m_records.size())
        return;
    std::stable_sort(m_records.begin(), m_records.end(),
                     [](const Record& a, const Record& b) { return a.key < b.key; });
    m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                   [](const Record& r) { return r.removed; }),
                    m_records.end());
    m_sorted = m_records.size();
}

void ChangeStore::forEach(const std::function<void(const Record&)>& visit) const
{
    normalize();
    for (const Record& record : m_records)
        if (!record.removed)
            visit(record);
}

void ChangeStore::forEachBetween(CellKey first, CellKey last,
                                 const std::function<void(const Record&)>& visit) const
{
    normalize();
    auto it = std::lower_bound(m_records.begin(), m_records.end(), first,
                               [](const Record& r, CellKey k) { return r.key < k; });
    for (; it != m_records.end() && it->key <= last; ++it)
        if (!it->removed)
            visit(*it);
}

} // namespace padwell::builtin
