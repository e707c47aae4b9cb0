// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef AVISOS_H
#define AVISOS_H

#include <QList>
#include <QObject>
#include <QString>

class QWidget;

// The boxes a window has to tell: each over the window, whole on its screen; those of the
// start wait until the window is shown. Their texts name students and paths from outside:
// shown as typed, never as markup.
class AvisosDeLaVentana : public QObject
{
public:
    explicit AvisosDeLaVentana(QWidget *ventana);

    void avisar(const QString &titulo, const QString &texto, bool advertencia = false);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    struct Aviso
    {
        QString titulo;
        QString texto;
        bool advertencia = false;
    };

    QWidget *m_ventana;
    QList<Aviso> m_pendientes;
};

// A box told before there is a window to show it over: in the middle of the screen (Qt
// would centre it on the hidden window's corner).
void avisarSinVentana(QWidget *padre, const QString &titulo, const QString &texto);

#endif
