#pragma once

#include "formula/names.h"
#include "formula/program.h"
#include "formula/token.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace padwell::formula
{

// Turns a formula's text into a Program, with the spreadsheet's operator precedence:
// reference operators (range ":", intersection " ", union "," inside parentheses) bind
// tightest, then unary minus and plus (so -2^2 is 4), "%", "^", "*" and "/", "+" and "-",
// "&", and the comparisons last. All binary operators group from the left.
class Parser
{
public:
    struct Result {
        Program program;
        QString notCalculableReason; // empty when the engine calculates the formula
        bool isVolatile = false;
    };

    static Result parse(QStringView text, int sheet, const NameResolver& names);

private:
    Parser(std::vector<Token> tokens, int sheet, const NameResolver& names)
        : m_tokens(std::move(tokens)), m_sheet(sheet), m_names(names)
    {
    }

    int leftAssociative(int (Parser::*operand)(),
                        std::optional<Program::Node> (*joining)(const Token&));
    int comparison();
    int concatenation();
    int additive();
    int multiplicative();
    int power();
    int unary();
    int percent();
    int intersection();
    int range();
    int primary();
    int parenthesized();
    int functionCall();
    int arrayConstant();
    int area(const Token& token);
    int name(const Token& token);

    int addNode(Program::Node node, std::initializer_list<int> children = {});
    int addNode(Program::Node node, const std::vector<int>& children);
    int addConstant(Value value);
    int addReferences(const QList<Reference>& references);
    int resolveSheet(const Token& token);
    // The formula cannot be read on: what it references is not known either.
    int fail(const QString& reason);
    // The formula is read to its end but will not be calculated (the first reason is kept).
    void notCalculable(const QString& reason);
    bool failed() const { return m_failed; }

    const Token& peek() const { return m_tokens[m_pos]; }
    bool peekOperator(Program::Operator op) const;
    const Token& take() { return m_tokens[m_pos < m_tokens.size() - 1 ? m_pos++ : m_pos]; }

    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    int m_sheet = 0;
    const NameResolver& m_names;
    Result m_result;
    bool m_failed = false;
    int m_depth = 0;
};

} // namespace padwell::formula
