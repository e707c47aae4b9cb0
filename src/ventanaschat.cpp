// SPDX-License-Identifier: GPL-3.0-or-later
#include "ventanaschat.h"

#include "aviso.h"
#include "chatwindow.h"
#include "usuario.h"

#include <QScreen>
#include <QWidget>

#include <QWidget>
#include <algorithm>

namespace {
constexpr int separacion = 10; // between the main window and a chat beside it
constexpr int escalon = 30; // from one cascaded chat to the next
}

QRect lugarParaChat(const QRect &principal, const QRect &pantalla, const QSize &tamano,
    const QSize &minimo, const std::optional<QRect> &ultimoChat)
{
    QSize medida = tamano.boundedTo(pantalla.size());
    const int sitioDerecha = pantalla.right() - principal.right() - separacion;
    const int sitioIzquierda = principal.left() - separacion - pantalla.left();
    const bool derecha = sitioDerecha >= medida.width() || sitioDerecha >= sitioIzquierda;
    const int sitio = derecha ? sitioDerecha : sitioIzquierda;
    // Narrowed to the room beside the main window when it is that wide; a screen with less
    // room than that takes it over the main window's edge, as little as it can.
    medida.setWidth(qMin(medida.width(), qMax(sitio, qMin(minimo.width(), pantalla.width()))));
    const bool alLado = medida.width() <= sitio;
    // The x the chats of this side may take: beside the main window, or at the screen's edge.
    int desde, hasta;
    if (derecha) {
        desde = alLado ? principal.right() + 1 + separacion : pantalla.right() + 1 - medida.width();
        hasta = pantalla.right() + 1 - medida.width();
    } else {
        hasta = alLado ? principal.left() - separacion - medida.width() : pantalla.left();
        desde = pantalla.left();
    }
    const int arriba = pantalla.top();
    const int abajo = pantalla.bottom() + 1 - medida.height();
    QPoint lugar(derecha ? desde : hasta, qBound(arriba, principal.top(), abajo));
    // The next chat of the same side goes a step further from the main window and down,
    // and back to the first place once the screen's bottom is reached.
    if (ultimoChat && ultimoChat->left() >= desde && ultimoChat->left() <= hasta) {
        const QPoint siguiente
            = ultimoChat->topLeft() + QPoint(derecha ? escalon : -escalon, escalon);
        if (siguiente.y() <= abajo)
            lugar = QPoint(qBound(desde, siguiente.x(), hasta), siguiente.y());
    }
    return QRect(lugar, medida);
}

VentanasDeChat::VentanasDeChat(QWidget *principal, CarpetasCompartidas *carpetas)
    : QObject(principal)
    , m_principal(principal)
    , m_carpetas(carpetas)
{ }

bool VentanasDeChat::estaAbierto(const Usuario *usuarioPropio, const Usuario *usuarioChat) const
{
    return !m_abiertas.value(Par(usuarioPropio, usuarioChat)).isNull();
}

ChatWindow *VentanasDeChat::abrir(const Usuario *usuarioPropio, const Usuario *usuarioChat)
{
    const Par par(usuarioPropio, usuarioChat);
    if (ChatWindow *abierta = m_abiertas.value(par)) {
        abierta->show();
        abierta->raise();
        abierta->activateWindow();
        return abierta;
    }
    auto *chat = new ChatWindow(usuarioPropio, usuarioChat, m_carpetas, m_principal);
    chat->setAttribute(Qt::WA_DeleteOnClose);
    chat->ponerBorrador(m_borradores.value(par));
    // Esc and the close button both finish the dialog, before it is deleted.
    connect(chat, &QDialog::finished, this, [this, chat, par] {
        const QString borrador = chat->borrador();
        if (borrador.trimmed().isEmpty())
            m_borradores.remove(par);
        else
            m_borradores.insert(par, borrador);
        if (m_abiertas.value(par) == chat)
            m_abiertas.remove(par);
        emit chatCerrado(par.first, par.second);
    });
    // A message of an open chat the user is not looking at is told by the desktop.
    connect(chat, &ChatWindow::mensajeRecibido, this, [chat, usuarioChat](const QString &texto) {
        if (!chat->isActiveWindow())
            avisarDeMensaje(usuarioChat->nombre(), texto);
    });
    colocar(chat);
    m_abiertas.insert(par, chat);
    m_ultima = chat;
    emit chatAbierto(usuarioPropio, usuarioChat);
    chat->show();
    chat->activateWindow();
    return chat;
}

void VentanasDeChat::cerrar(const Usuario *usuarioPropio, const Usuario *usuarioChat)
{
    // Out of the list at once: it is deleted only later, and must not be raised again.
    if (ChatWindow *abierta = m_abiertas.take(Par(usuarioPropio, usuarioChat)))
        abierta->close();
}

// The window manager adds the same frame to the chat as to the main window.
void VentanasDeChat::colocar(ChatWindow *chat) const
{
    const QSize marco = m_principal->frameGeometry().size() - m_principal->geometry().size();
    QScreen *pantalla = m_principal->screen();
    std::optional<QRect> ultimo;
    if (m_ultima && m_ultima->isVisible())
        ultimo = m_ultima->frameGeometry();
    const QRect lugar = lugarParaChat(m_principal->frameGeometry(), pantalla->availableGeometry(),
        chat->size() + marco, chat->minimumSizeHint() + marco, ultimo);
    if (lugar.size() != chat->size() + marco)
        chat->resize(lugar.size() - marco);
    chat->move(lugar.topLeft());
}

void VentanasDeChat::cerrarDeshechos(
    const QList<Match> &antes, const QList<Match> &ahora, const QList<Usuario> &usuarios)
{
    for (const Match &match : antes) {
        const bool sigue = std::any_of(ahora.cbegin(), ahora.cend(),
            [&](const Match &otro) { return otro.usuario2 == match.usuario2; });
        if (!sigue)
            cerrar(&usuarios.at(match.usuario1), &usuarios.at(match.usuario2));
    }
}
