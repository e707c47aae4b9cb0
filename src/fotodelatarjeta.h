// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FOTODELATARJETA_H
#define FOTODELATARJETA_H

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <memory>

class AlmacenFotos;
class QLabel;
class QTimer;
class QWidget;
class SesionDeMatches;
class Usuario;

// The card's photo box: the shown profile's photo from the photo store, an empty box while
// it is on its way, the placeholder when it cannot be loaded or takes too long; the next
// cards' photos decoded ahead; and at start the wait for the first one, with its progress
// dialog when it is slow. The shown profile is the session's.
class FotoDeLaTarjeta : public QObject
{
public:
    FotoDeLaTarjeta(QLabel *caja, const SesionDeMatches *sesion, QWidget *ventana);

    const std::shared_ptr<AlmacenFotos> &almacen() const { return m_fotos; }

    // The shown profile's photo in the box.
    void mostrar();
    // The window opens with its first card complete: waits for the first photo, a few
    // seconds at most (PlazosDeArranque); past half a second a dialog counts the first
    // cards' photos, and "Cancelar" goes on without those still missing.
    void esperarPrimera();
    // From now on the next cards' photos are decoded in the background.
    void anticipar();

private:
    void pedirLasSiguientes();
    void terminada(const QString &ruta);

    QLabel *m_caja;
    const SesionDeMatches *m_sesion;
    QWidget *m_ventana;
    std::shared_ptr<AlmacenFotos> m_fotos;
    // The photo the box waits for, and when it gives way to the placeholder.
    QString m_esperada;
    QTimer *m_plazo = nullptr;
    QDeadlineTimer m_finDeEspera; // counted from when that photo was first waited for
    bool m_anticipando = false;
};

// The photo box's texts for a screen reader: whose photo it shows, or that none is there.
void describirFoto(QLabel *foto, const Usuario *usuario, bool conFoto);

#endif
