// SPDX-License-Identifier: GPL-3.0-or-later
// One student's profile record, and the records of a whole profile file.
#include "usuario.h"

#include "almacenfotos.h"
#include "conversacion.h"
#include "fotos.h"
#include "perfilcsv.h"

#include <QDebug>
#include <QtConcurrent/QtConcurrentRun>

// Profiles get their photo in one of two ways: a pixmap held by the profile itself, or a shared
// store that foto() asks at each call. Profile files take the second way: leerUsuarios parses the
// bytes into rows, and usuariosDePerfiles turns each row into a profile, in row order.
// Conversation keys are worked out from all the rows together, so each is assigned once its
// profile is built.
Usuario::Usuario(
    const QString &nombre, const QString &carrera, int edad, bool dioLike, const QString &imagen)
    : Usuario(nombre, carrera, edad, dioLike, imagen,
        imagen.isEmpty() ? QPixmap()
                         : QPixmap::fromImage(decodificarFoto(imagen, limiteFotoPantalla())))
{ }

Usuario::Usuario(const QString &nombre, const QString &carrera, int edad, bool dioLike,
    const QString &imagen, const QPixmap &foto)
    : m_nombre(nombre)
    , m_carrera(carrera)
    , m_edad(edad)
    , m_dioLike(dioLike)
    , m_imagen(imagen)
{
    // Without an image name the given pixmap is dropped and m_foto stays unset, so foto() returns
    // a null pixmap and nothing is logged.
    if (m_imagen.isEmpty())
        return;
    m_foto = foto;
    if (foto.isNull())
        qDebug() << "No se pudo cargar la imagen:" << m_imagen;
}

Usuario::Usuario(const QString &nombre, const QString &carrera, int edad, bool dioLike,
    const QString &imagen, std::shared_ptr<AlmacenFotos> fotos)
    : m_nombre(nombre)
    , m_carrera(carrera)
    , m_edad(edad)
    , m_dioLike(dioLike)
    , m_imagen(imagen)
    , m_almacen(std::move(fotos))
{ }

QPixmap Usuario::foto() const
{
    // The store wins when there is one; m_foto is never set in a profile built with it.
    return m_almacen ? m_almacen->fotoAhora(m_imagen) : m_foto.value_or(QPixmap());
}

void Usuario::agregarInteres(const QString &interes)
{
    m_intereses.append(interes);
}

QString Usuario::textoIntereses() const
{
    return m_intereses.join(QStringLiteral(", "));
}

QString Usuario::claveConversacion() const
{
    // Only a null key falls back to the one derived from the name; an empty but non-null key is
    // returned as assigned.
    return m_claveConversacion.isNull() ? claveNombre(m_nombre) : m_claveConversacion;
}

void Usuario::asignarClaveConversacion(const QString &clave)
{
    m_claveConversacion = clave;
}

QList<Usuario> usuariosDePerfiles(
    const QList<FilaPerfil> &filas, const std::shared_ptr<AlmacenFotos> &fotos)
{
    const QStringList claves = clavesConversacion(filas);
    QList<Usuario> usuarios;
    usuarios.reserve(filas.size());
    for (qsizetype i = 0; i < filas.size(); ++i) {
        const FilaPerfil &fila = filas.at(i);
        Usuario usuario(fila.nombre, fila.carrera, fila.edad, fila.dioLike, fila.imagen, fotos);
        for (const QString &interes : fila.intereses)
            usuario.agregarInteres(interes);
        // The keys are matched to rows by position, so `claves` must keep the order and length of
        // `filas`.
        usuario.asignarClaveConversacion(claves.at(i));
        usuarios.append(usuario);
    }
    return usuarios;
}

UsuariosLeidos leerUsuarios(
    const QByteArray &bytes, const std::shared_ptr<AlmacenFotos> &fotos, qsizetype maximoFilas)
{
    UsuariosLeidos leidos;
    leidos.lectura = leerPerfilesConRecuento(bytes, existeArchivo, maximoFilas);
    leidos.usuarios = usuariosDePerfiles(leidos.lectura.filas, fotos);
    return leidos;
}

QFuture<UsuariosLeidos> leerUsuariosAparte(
    const QByteArray &bytes, const std::shared_ptr<AlmacenFotos> &fotos)
{
    // Captured by value, so the bytes and the store outlive the caller's references while the
    // worker reads.
    return QtConcurrent::run([bytes, fotos] { return leerUsuarios(bytes, fotos); });
}
