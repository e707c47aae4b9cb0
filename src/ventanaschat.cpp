// SPDX-License-Identifier: GPL-3.0-or-later
#include "ventanaschat.h"

#include "chatwindow.h"

#include <QScreen>
#include <QWidget>

namespace {
constexpr int separacion = 10; // between the main window and a chat beside it
constexpr int escalon = 30; // from one cascaded chat to the next
}

QRect lugarParaChat(const QRect &principal, const QRect &pantalla, const QSize &tamano,
    const std::optional<QRect> &ultimoChat)
{
    const QSize medida = tamano.boundedTo(pantalla.size());
    const QPoint aLaDerecha(principal.right() + 1 + separacion, principal.top());
    QPoint lugar;
    if (ultimoChat)
        lugar = ultimoChat->topLeft() + QPoint(escalon, escalon);
    else if (aLaDerecha.x() + medida.width() <= pantalla.right() + 1)
        lugar = aLaDerecha;
    else
        lugar = principal.topLeft() + QPoint(escalon, escalon);
    lugar.setX(qBound(pantalla.left(), lugar.x(), pantalla.right() + 1 - medida.width()));
    lugar.setY(qBound(pantalla.top(), lugar.y(), pantalla.bottom() + 1 - medida.height()));
    return QRect(lugar, medida);
}

VentanasDeChat::VentanasDeChat(QWidget *principal)
    : QObject(principal)
    , m_principal(principal)
{ }

ChatWindow *VentanasDeChat::abrir(const Usuario *usuarioPropio, const Usuario *usuarioChat)
{
    const Par par(usuarioPropio, usuarioChat);
    if (ChatWindow *abierta = m_abiertas.value(par)) {
        abierta->show();
        abierta->raise();
        abierta->activateWindow();
        return abierta;
    }
    auto *chat = new ChatWindow(usuarioPropio, usuarioChat, m_principal);
    chat->setAttribute(Qt::WA_DeleteOnClose);
    chat->ponerBorrador(m_borradores.value(par));
    // Esc and the close button both finish the dialog, before it is deleted.
    connect(chat, &QDialog::finished, this, [this, chat, par] {
        const QString borrador = chat->borrador();
        if (borrador.trimmed().isEmpty())
            m_borradores.remove(par);
        else
            m_borradores.insert(par, borrador);
    });
    colocar(chat);
    m_abiertas.insert(par, chat);
    m_ultima = chat;
    chat->show();
    chat->activateWindow();
    return chat;
}

// The window manager adds the same frame to the chat as to the main window.
void VentanasDeChat::colocar(ChatWindow *chat) const
{
    const QSize marco = m_principal->frameGeometry().size() - m_principal->geometry().size();
    QScreen *pantalla = m_principal->screen();
    std::optional<QRect> ultimo;
    if (m_ultima && m_ultima->isVisible())
        ultimo = m_ultima->frameGeometry();
    const QRect lugar = lugarParaChat(
        m_principal->frameGeometry(), pantalla->availableGeometry(), chat->size() + marco, ultimo);
    if (lugar.size() != chat->size() + marco)
        chat->resize(lugar.size() - marco);
    chat->move(lugar.topLeft());
}
