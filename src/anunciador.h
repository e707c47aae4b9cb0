// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ANUNCIADOR_H
#define ANUNCIADOR_H

#include <QWidget>

// What a screen reader should say at once, wherever the focus is: a notification, which a
// screen reader speaks as it shows (Orca does; it ignores a change of name or description
// of an object that Qt reports, as Qt gives it the object instead of the new text). It
// draws nothing and takes no focus.
class Anunciador : public QWidget
{
    Q_OBJECT

public:
    explicit Anunciador(QWidget *ventana);

    void anunciar(const QString &texto);
    QString ultimoAnuncio() const { return accessibleName(); }
};

#endif
