#pragma once

#include "formula/token.h"

#include <QStringView>

#include <optional>
#include <vector>

namespace padwell::formula
{

// Cuts a formula's text (as stored in the file, without "=") into tokens. Stops at the
// first piece it cannot read or that the engine does not calculate (an external or 3-D
// reference, a structured reference): that token is Invalid and ends the list.
class Tokenizer
{
public:
    static std::vector<Token> tokenize(QStringView text);

    // A single reference written as text, as INDIRECT reads it ("B2", "Sheet1!A1:C3");
    // nothing when the whole text is not one.
    static std::optional<Token> reference(QStringView text);

private:
    explicit Tokenizer(QStringView text) : m_text(text) {}

    bool next(std::vector<Token>& tokens);
    void skipSpaces(std::vector<Token>& tokens);
    bool readOperator(Token& token);
    bool readComparison(Token& token);
    bool readNumberOrRows(Token& token);
    bool readString(Token& token);
    bool readError(Token& token);
    bool readNumber(Token& token);
    bool readQuotedSheet(Token& token);
    bool readWord(Token& token);
    bool readTarget(Token& token);
    bool readRowRange(qsizetype& pos, padwell::CellArea& area) const;
    bool readColumnRange(qsizetype& pos, padwell::CellArea& area) const;
    bool readColumn(qsizetype& pos, int& column) const;
    bool readRow(qsizetype& pos, int& row) const;
    bool readCell(qsizetype& pos, int& row, int& column) const;
    bool readArea(qsizetype& pos, padwell::CellArea& area) const;
    bool endsRange(qsizetype pos) const;
    bool startsIntersection(const std::vector<Token>& tokens) const;
    QChar at(qsizetype pos) const { return pos < m_text.size() ? m_text[pos] : QChar(); }

    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace padwell::formula
