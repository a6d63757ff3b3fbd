#pragma once

// A failing remote call reaches the engine as padwell::Error, like every failure of
// the automation surface. LibreOffice's own message is often no more than the line of
// its source that threw ("at ./sc/source/ui/unoobj/cellsuno.cxx:4962"), which tells a
// user nothing: the description then says the cause plainly, and LibreOffice's text
// stays in the detail for developers.

#include "ground/error.h"
#include "sheets/calc/unostrings.h"

#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/uno/Exception.hpp>

#include <QRegularExpression>

namespace padwell::calc
{

inline QString UnoDetail(const com::sun::star::uno::Exception& e)
{
    const QString message = toQString(e.Message);
    return message.isEmpty() ? QStringLiteral("UNO exception")
                             : QStringLiteral("UNO exception: ") + message;
}

// The connection to the office broke: its process ended or stopped answering.
inline Error OfficeGone(const com::sun::star::lang::DisposedException& e)
{
    return Error(
        ErrorNumber::ApplicationDefined,
        QStringLiteral(
            "LibreOffice stopped while it was working on the workbook (its process ended or "
            "no longer answers)."),
        UnoDetail(e));
}

inline Error UnoFailure(const com::sun::star::uno::Exception& e)
{
    static const QRegularExpression sourceLineOnly(QStringLiteral(R"(^\s*at \S+:\d+\s*$)"));
    const QString message = toQString(e.Message).trimmed();
    const bool plain = !message.isEmpty() && !sourceLineOnly.match(message).hasMatch();
    return Error(ErrorNumber::ApplicationDefined,
                 plain ? message : QStringLiteral("LibreOffice Calc refused the request."),
                 UnoDetail(e));
}

// A write into one cell of an array formula, which Calc refuses.
inline Error ArrayPartRefused(const QString& detail = {})
{
    return Error(
        ErrorNumber::ApplicationDefined,
        QStringLiteral(
            "LibreOffice Calc cannot change one cell of an array formula: the array changes "
            "only as a whole."),
        detail);
}

// Runs a write to one cell. Calc refuses a write only into part of an array formula
// (a locked cell is refused before any call reaches Calc), so that is the cause a
// refused write gives; a broken connection stays what it is.
template <typename Call> void RefusedAsArrayPart(Call&& call)
{
    try {
        call();
    } catch (const com::sun::star::lang::DisposedException&) {
        throw;
    } catch (const com::sun::star::uno::Exception& e) {
        throw ArrayPartRefused(UnoDetail(e));
    }
}

template <typename Call> auto Guarded(Call&& call) -> decltype(call())
{
    try {
        return call();
    } catch (const com::sun::star::lang::DisposedException& e) {
        throw OfficeGone(e);
    } catch (const com::sun::star::uno::Exception& e) {
        throw UnoFailure(e);
    }
}

} // namespace padwell::calc
