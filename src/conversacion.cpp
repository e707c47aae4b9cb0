// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversacion.h"

#include "perfilcsv.h"

#include <QCryptographicHash>
#include <QSet>
#include <QStringView>

namespace {

// The longest file name Linux and Windows both hold, in UTF-8 bytes.
constexpr qsizetype largoMaximoNombre = 255;

// Besides "/" and NUL, which Linux refuses, what Windows refuses; a space is kept out too.
bool valeEnNombre(QChar unidad)
{
    return unidad.unicode() >= 0x20 && !QStringView(u" /\\<>:\"|?*").contains(unidad);
}

// The longest start of `texto` that fits in `bytes` bytes of UTF-8, no character split.
QString inicioQueCabe(const QString &texto, qsizetype bytes)
{
    qsizetype usados = 0;
    qsizetype i = 0;
    while (i < texto.size()) {
        const qsizetype unidades = texto.at(i).isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
        const qsizetype largo = QStringView(texto).sliced(i, unidades).toUtf8().size();
        if (usados + largo > bytes)
            break;
        usados += largo;
        i += unidades;
    }
    return texto.first(i);
}

QByteArray resumen(const QByteArray &datos, qsizetype digitos)
{
    return QCryptographicHash::hash(datos, QCryptographicHash::Sha256).toHex().first(digitos);
}

} // namespace

QString claveNombre(const QString &nombre)
{
    // Normalised before lower-casing, not after: a name typed in composed form keeps
    // today's key even where its lower case would compose further ("J\u030C").
    QString clave = nombre.normalized(QString::NormalizationForm_C).toLower();
    for (qsizetype i = 0; i < clave.size(); ++i) {
        const QChar unidad = clave.at(i);
        if (unidad.isHighSurrogate() && i + 1 < clave.size() && clave.at(i + 1).isLowSurrogate())
            ++i;
        else if (unidad.isSurrogate() || !valeEnNombre(unidad))
            clave[i] = u'_';
    }
    return clave;
}

QString nombreArchivoConversacion(const QString &clavePropia, const QString &claveOtra)
{
    QString primera = clavePropia;
    QString segunda = claveOtra;
    if (segunda < primera)
        std::swap(primera, segunda);
    // Both keys in one substitution: a "%1" inside a name stays as written.
    const QString nombre = QStringLiteral("chat_%1_%2.txt").arg(primera, segunda);
    if (nombre.toUtf8().size() <= largoMaximoNombre)
        return nombre;

    const QByteArray firma = resumen((primera + QChar(u'\0') + segunda).toUtf8(), 16);
    const qsizetype espacio
        = largoMaximoNombre - qsizetype(sizeof("chat___.txt") - 1) - firma.size();
    const qsizetype largoSegunda = segunda.toUtf8().size();
    const QString inicioPrimera = inicioQueCabe(primera, qMax(espacio / 2, espacio - largoSegunda));
    const QString inicioSegunda = inicioQueCabe(segunda, espacio - inicioPrimera.toUtf8().size());
    return QStringLiteral("chat_%1_%2_%3.txt")
        .arg(inicioPrimera, inicioSegunda, QString::fromLatin1(firma));
}

QString nombreArchivoChat(const QString &nombrePropio, const QString &nombreOtro)
{
    return nombreArchivoConversacion(claveNombre(nombrePropio), claveNombre(nombreOtro));
}

QStringList clavesConversacion(const QList<FilaPerfil> &filas)
{
    QStringList claves;
    claves.reserve(filas.size());
    for (const FilaPerfil &fila : filas)
        claves.append(claveNombre(fila.nombre));
    // A namesake's key never takes one that another profile's name gives.
    QSet<QString> tomadas(claves.cbegin(), claves.cend());
    QSet<QString> vistas;
    for (qsizetype i = 0; i < filas.size(); ++i) {
        QString &clave = claves[i];
        if (!vistas.contains(clave)) {
            vistas.insert(clave);
            continue;
        }
        const FilaPerfil &fila = filas.at(i);
        const QByteArray datos = (fila.carrera.normalized(QString::NormalizationForm_C)
            + QChar(u'\0') + QString::number(fila.edad) + QChar(u'\0')
            + fila.imagen.normalized(QString::NormalizationForm_C))
                                     .toUtf8();
        QString propia;
        for (int intento = 0; propia.isEmpty() || tomadas.contains(propia); ++intento) {
            const QByteArray otraVez
                = intento == 0 ? QByteArray() : '\0' + QByteArray::number(intento);
            propia = clave + u'-' + QString::fromLatin1(resumen(datos + otraVez, 8));
        }
        tomadas.insert(propia);
        clave = propia;
    }
    return claves;
}

QString lineaConversacion(bool esPropio, const QDateTime &hora, const QString &texto)
{
    return (esPropio ? QStringLiteral("YO") : QStringLiteral("OTRO")) + u'|'
        + hora.toString(Qt::ISODate) + u'|' + texto + u'\n';
}

QList<MensajeGuardado> leerConversacion(const QByteArray &contenido)
{
    const Conversacion conversacion(contenido);
    return conversacion.mensajes(0, conversacion.cantidad());
}

Conversacion::Conversacion(const QByteArray &contenido)
    : m_texto(QString::fromUtf8(contenido))
{
    const QStringView texto(m_texto);
    for (qsizetype inicio = 0; inicio < texto.size();) {
        qsizetype fin = texto.indexOf(u'\n', inicio);
        if (fin < 0)
            fin = texto.size();
        const QStringView linea = texto.sliced(inicio, fin - inicio);
        const qsizetype primera = linea.indexOf(u'|');
        if (primera >= 0 && linea.indexOf(u'|', primera + 1) >= 0)
            m_inicios.append(inicio);
        inicio = fin + 1;
    }
    // The line end of the last line ends the last message; it adds no empty line to it.
    m_fin = texto.endsWith(u'\n') ? texto.size() - 1 : texto.size();
}

QList<MensajeGuardado> Conversacion::mensajes(qsizetype desde, qsizetype hasta) const
{
    desde = qBound(qsizetype(0), desde, cantidad());
    hasta = qBound(desde, hasta, cantidad());
    QList<MensajeGuardado> lista;
    lista.reserve(hasta - desde);
    const QStringView texto(m_texto);
    for (qsizetype i = desde; i < hasta; ++i) {
        const qsizetype inicio = m_inicios.at(i);
        // A message runs to the line end before the next one's first line.
        const qsizetype fin = i + 1 < cantidad() ? m_inicios.at(i + 1) - 1 : m_fin;
        const QStringView tramo = texto.sliced(inicio, fin - inicio);
        const qsizetype primera = tramo.indexOf(u'|');
        const qsizetype segunda = tramo.indexOf(u'|', primera + 1);
        MensajeGuardado mensaje;
        mensaje.esPropio = tramo.first(primera) == u"YO";
        mensaje.hora = QDateTime::fromString(
            tramo.sliced(primera + 1, segunda - primera - 1).toString(), Qt::ISODate);
        // Each line of the text loses the CR of a CR LF line end.
        mensaje.texto = tramo.sliced(segunda + 1).toString();
        mensaje.texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (mensaje.texto.endsWith(u'\r'))
            mensaje.texto.chop(1);
        lista.append(std::move(mensaje));
    }
    return lista;
}
