// SPDX-License-Identifier: GPL-3.0-or-later
#include "teclascompuestas.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

void TeclasCompuestas::pulsada(unsigned tecla)
{
    if (!m_pulsadas.contains(tecla))
        m_pulsadas.append(tecla);
}

unsigned TeclasCompuestas::soltada(unsigned tecla)
{
    if (m_pulsadas.removeOne(tecla))
        return tecla;
    if (m_pulsadas.removeOne(teclaSinNombre))
        return teclaSinNombre;
    return tecla;
}

#ifdef Q_OS_WIN
static_assert(TeclasCompuestas::teclaSinNombre == VK_NONAME);

// The event dispatcher shows every input message here before it translates and dispatches
// it, so a release changed here reaches Qt's key mapper as the release of the press.
bool FiltroTeclasCompuestas::nativeEventFilter(const QByteArray &tipo, void *mensaje, qintptr *)
{
    if (tipo != "windows_generic_MSG")
        return false;
    auto *msg = static_cast<MSG *>(mensaje);
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        m_teclas.pulsada(unsigned(msg->wParam));
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        msg->wParam = m_teclas.soltada(unsigned(msg->wParam));
        break;
    default:
        break;
    }
    return false;
}
#endif
