#pragma once

#include "numberformat/numberformat.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <pugixml.hpp>

#include <memory>
#include <vector>

namespace padwell::builtin
{

enum class HorizontalAlignment { General, Left, Center, Right };

// styles.xml: the number formats and the cell formats (cellXfs) cells point to by
// their s attribute. Cloning a cell format for a new number format adds an xf at the
// end of cellXfs, so every existing s stays valid.
class Styles
{
public:
    Styles(); // a workbook without styles: one General cell format
    // Fails (std::runtime_error) when the XML is not well-formed.
    explicit Styles(const QByteArray& xml);
    ~Styles();
    Styles(Styles&&) noexcept;
    Styles& operator=(Styles&&) noexcept;

    int cellFormatCount() const { return int(m_xfs.size()); }
    int numberFormatId(int xf) const;
    QString numberFormatCode(int xf) const;
    // Parsed once per cell format.
    const numberformat::NumberFormat& numberFormat(int xf) const;
    HorizontalAlignment horizontalAlignment(int xf) const;

    // The cell format that is `xf` with the number format `code`: `xf` itself when it
    // already has it, else a clone made once per (xf, code) that keeps the font,
    // fill, border, alignment and protection.
    int withNumberFormat(int xf, const QString& code);

    bool isModified() const { return m_modified; }
    QByteArray bytes() const;

private:
    struct CellFormat {
        int numFmtId = 0;
        HorizontalAlignment horizontal = HorizontalAlignment::General;
    };
    void complete();
    int numberFormatIdFor(const QString& code);
    int findOrCloneWithNumberFormat(int xf, const QString& code);
    int clampXf(int xf) const { return xf >= 0 && xf < int(m_xfs.size()) ? xf : 0; }

    std::unique_ptr<pugi::xml_document> m_doc;
    pugi::xml_node m_cellXfs;
    QList<pugi::xml_node> m_xfNodes;
    QList<CellFormat> m_xfs;
    QHash<int, QString> m_customFormats;
    // Per xf, parsed when first asked for; held by pointer so a reference handed out
    // stays valid while more formats are parsed.
    mutable std::vector<std::unique_ptr<numberformat::NumberFormat>> m_parsed;
    QHash<QString, int> m_clones; // "xf/code" -> new xf
    // The text-format ("@") answer per xf, -1 while unknown: a walk asks for it once
    // per cell, always for one of a handful of formats.
    std::vector<int> m_textFormatOf;
    bool m_modified = false;
};

} // namespace padwell::builtin
