// SPDX-License-Identifier: GPL-3.0-or-later
#include "usuario.h"

#include "almacenfotos.h"
#include "fotos.h"

#include <QDebug>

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
    if (m_imagen.isEmpty())
        return;
    m_foto = foto;
    if (m_foto.isNull())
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
    return m_almacen ? m_almacen->fotoAhora(m_imagen) : m_foto;
}

void Usuario::agregarInteres(const QString &interes)
{
    m_intereses.append(interes);
}

QString Usuario::textoIntereses() const
{
    return m_intereses.join(QStringLiteral(", "));
}
