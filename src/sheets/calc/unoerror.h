#pragma once

// A failing remote call reaches the engine as padwell::Error, like every failure of
// the automation surface.

#include "error.h"
#include "unostrings.h"

#include <com/sun/star/uno/Exception.hpp>

namespace padwell::calc {

inline Error UnoFailure(const com::sun::star::uno::Exception& e)
{
    const QString message = toQString(e.Message);
    return Error(ErrorNumber::ApplicationDefined,
                 message.isEmpty() ? QStringLiteral("LibreOffice Calc refused the request.") : message,
                 QStringLiteral("UNO exception"));
}

template <typename Call>
auto Guarded(Call&& call) -> decltype(call())
{
    try {
        return call();
    } catch (const com::sun::star::uno::Exception& e) {
        throw UnoFailure(e);
    }
}

} // namespace padwell::calc
