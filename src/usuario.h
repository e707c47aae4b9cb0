// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef USUARIO_H
#define USUARIO_H

#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

// One student's profile. The photo is decoded once, when the record is made,
// so showing a profile never touches the disk.
class Usuario
{
public:
    // Decodes the photo at `imagen` for the card's box on the primary screen.
    Usuario(const QString &nombre, const QString &carrera, int edad, bool dioLike,
        const QString &imagen);
    // Takes the photo already decoded from `imagen` (null when that failed), as the
    // loader does after decoding every photo at once.
    Usuario(const QString &nombre, const QString &carrera, int edad, bool dioLike,
        const QString &imagen, const QPixmap &foto);

    void agregarInteres(const QString &interes);

    QString nombre() const { return m_nombre; }
    QString carrera() const { return m_carrera; }
    int edad() const { return m_edad; }
    bool dioLike() const { return m_dioLike; }
    QStringList intereses() const { return m_intereses; }
    QString imagen() const { return m_imagen; }
    QPixmap foto() const { return m_foto; }
    QString textoIntereses() const;

    // What names this student's conversation files (see clavesConversacion): given by the
    // loader, which knows the whole profile file; the name's claveNombre until then.
    QString claveConversacion() const;
    void asignarClaveConversacion(const QString &clave);

private:
    QString m_nombre;
    QString m_carrera;
    int m_edad;
    bool m_dioLike;
    QStringList m_intereses;
    QString m_imagen;
    QPixmap m_foto;
    QString m_claveConversacion;
};

// Gives every profile of the list its conversation key, the list being the profile file's
// rows in order.
void asignarClavesConversacion(QList<Usuario> &usuarios);

#endif
