// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef USUARIO_H
#define USUARIO_H

#include "perfilcsv.h"

#include <QFuture>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class AlmacenFotos;

// One student's profile. The profiles the main window loads leave their photo to a shared
// photo store (AlmacenFotos), which decodes it on demand, when a card is about to show it;
// only a record made on its own, without a store, holds a photo decoded beforehand.
class Usuario
{
public:
    // Decodes the photo at `imagen` for the card's box on the primary screen.
    Usuario(const QString &nombre, const QString &carrera, int edad, bool dioLike,
        const QString &imagen);
    // Takes the photo already decoded from `imagen` (null when that failed).
    Usuario(const QString &nombre, const QString &carrera, int edad, bool dioLike,
        const QString &imagen, const QPixmap &foto);
    // Leaves the photo to `fotos`, which decodes it on demand and shares it with every
    // record naming the same path.
    Usuario(const QString &nombre, const QString &carrera, int edad, bool dioLike,
        const QString &imagen, std::shared_ptr<AlmacenFotos> fotos);

    void agregarInteres(const QString &interes);

    QString nombre() const { return m_nombre; }
    QString carrera() const { return m_carrera; }
    int edad() const { return m_edad; }
    bool dioLike() const { return m_dioLike; }
    QStringList intereses() const { return m_intereses; }
    QString imagen() const { return m_imagen; }
    // The photo. A record left to a photo store gets it from there, decoded on the spot
    // (or awaited) when the store does not hold it: callers get the photo, never a "not
    // yet". Blocks while it decodes, so the card asks the store instead.
    QPixmap foto() const;
    const std::shared_ptr<AlmacenFotos> &almacenFotos() const { return m_almacen; }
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
    // Only a record made without a store holds one: none is made on a reading worker.
    std::optional<QPixmap> m_foto;
    QString m_claveConversacion;
    std::shared_ptr<AlmacenFotos> m_almacen;
};

// One record for each row of the profile file, in order, each with its conversation key
// worked out over all the rows, its photo left to `fotos`.
QList<Usuario> usuariosDePerfiles(
    const QList<FilaPerfil> &filas, const std::shared_ptr<AlmacenFotos> &fotos);

// A profile file's bytes read into records: what the reading told (leerPerfilesConRecuento,
// up to `maximoFilas` rows) and the records of its rows.
struct UsuariosLeidos
{
    LecturaPerfiles lectura;
    QList<Usuario> usuarios;
};
UsuariosLeidos leerUsuarios(const QByteArray &bytes, const std::shared_ptr<AlmacenFotos> &fotos,
    qsizetype maximoFilas = -1);
// The same, whole, on a worker of the global thread pool.
QFuture<UsuariosLeidos> leerUsuariosAparte(
    const QByteArray &bytes, const std::shared_ptr<AlmacenFotos> &fotos);

#endif
