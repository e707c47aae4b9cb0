// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef VENTANASCHAT_H
#define VENTANASCHAT_H

#include "match.h"
#include "usuario.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QString>

#include <optional>

class CarpetasCompartidas;
class ChatWindow;
class QWidget;
class Usuario;

// Where a new chat window goes, frame included, so that it hides no part of the main
// window when the screen has room for it: to the right of the main window, or to its left
// when only that side has room, made narrower (down to `minimo`) to fit the side with more
// room, and over the main window's edge only when even that does not fit. The chats of one
// side cascade away from the main window. Always whole on the screen, made smaller if the
// screen is.
QRect lugarParaChat(const QRect &principal, const QRect &pantalla, const QSize &tamano,
    const QSize &minimo, const std::optional<QRect> &ultimoChat);

// The main window's chats: one window per pair, placed beside the main window, and the
// message each pair's chat was closed with, kept for the rest of the run.
class VentanasDeChat : public QObject
{
    Q_OBJECT

public:
    // `carpetas`, which folder each pair shares, outlives the chats; without it each chat
    // reads its own.
    explicit VentanasDeChat(QWidget *principal, CarpetasCompartidas *carpetas = nullptr);

    // The pair's chat, raised and activated if it is open, opened otherwise. The records
    // must outlive the main window's chats, as they do in the main window's list.
    ChatWindow *abrir(const Usuario *usuarioPropio, const Usuario *usuarioChat);
    // Closes the pair's chat if it is open, its draft kept as when the user closes it.
    void cerrar(const Usuario *usuarioPropio, const Usuario *usuarioChat);
    // A chat lives as long as its match: closes the chats of the matches of `antes` that
    // `ahora` no longer holds (undone or forgotten), their drafts kept for when the match
    // comes again; the conversation files stay as they are. `usuarios` is the list the
    // matches' positions are in.
    void cerrarDeshechos(
        const QList<Match> &antes, const QList<Match> &ahora, const QList<Usuario> &usuarios);
    bool estaAbierto(const Usuario *usuarioPropio, const Usuario *usuarioChat) const;

signals:
    // The pair's chat opened, or finished (its read state already kept).
    void chatAbierto(const Usuario *usuarioPropio, const Usuario *usuarioChat);
    void chatCerrado(const Usuario *usuarioPropio, const Usuario *usuarioChat);

private:
    using Par = QPair<const Usuario *, const Usuario *>;
    void colocar(ChatWindow *chat) const;

    QWidget *m_principal;
    CarpetasCompartidas *m_carpetas;
    QHash<Par, QPointer<ChatWindow>> m_abiertas;
    QHash<Par, QString> m_borradores;
    QPointer<ChatWindow> m_ultima;
};

#endif
