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

// Bidirectional controls, which reorder what a file list shows, and line and paragraph
// separators, which break it: taken out of the key, as nothing a reader sees.
bool esInvisibleEnNombre(QChar unidad)
{
    const char16_t c = unidad.unicode();
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E
        || c == 0x200F || c == 0x061C || c == 0x2028 || c == 0x2029;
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
#include <algorithm>

QString claveNombre(const QString &nombre)
{
    // Normalised before lower-casing, not after: a name typed in composed form keeps
    // today's key even where its lower case would compose further ("J\u030C").
    QString clave = nombre;
    clave.removeIf(esInvisibleEnNombre);
    clave = clave.normalized(QString::NormalizationForm_C).toLower();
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

QString nombreArchivoPorNombres(const QString &nombrePropio, const QString &nombreOtro)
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

QString textoConSaltosUnificados(const QString &texto)
{
    QString unificado = texto;
    unificado.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QChar salto :
        { QChar(u'\r'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator) })
        unificado.replace(salto, u'\n');
    return unificado;
}

QString lineaConversacion(bool esPropio, const QDateTime &hora, const QString &texto)
{
    QString enUnaLinea = textoConSaltosUnificados(texto);
    enUnaLinea.replace(u'\n', QChar::LineSeparator);
    return (esPropio ? QStringLiteral("YO") : QStringLiteral("OTRO")) + u'|'
        + hora.toString(Qt::ISODate) + u'|' + enUnaLinea + u'\n';
}

QList<MensajeGuardado> leerConversacion(const QByteArray &contenido)
{
    const Conversacion conversacion(contenido);
    return conversacion.mensajes(0, conversacion.cantidad());
}

namespace {
// A line with two "|" starts a message; any other continues the one before it.
bool empiezaMensaje(QByteArrayView linea)
{
    const qsizetype primera = linea.indexOf('|');
    return primera >= 0 && linea.indexOf('|', primera + 1) >= 0;
}
}

MensajeGuardado mensajeDeBytes(QByteArrayView bytes)
{
    const qsizetype primera = bytes.indexOf('|');
    const qsizetype segunda = primera < 0 ? -1 : bytes.indexOf('|', primera + 1);
    MensajeGuardado mensaje;
    if (segunda < 0) {
        mensaje.texto = QString::fromUtf8(bytes);
        return mensaje;
    }
    mensaje.esPropio = bytes.first(primera) == "YO";
    mensaje.hora = QDateTime::fromString(
        QString::fromUtf8(bytes.sliced(primera + 1, segunda - primera - 1)), Qt::ISODate);
    // Each line of the text loses the CR of a CR LF line end.
    mensaje.texto = QString::fromUtf8(bytes.sliced(segunda + 1));
    mensaje.texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (mensaje.texto.endsWith(u'\r'))
        mensaje.texto.chop(1);
    mensaje.texto.replace(QChar::LineSeparator, u'\n');
    return mensaje;
}

Conversacion::Conversacion(const QByteArray &contenido)
    : m_contenido(contenido)
{
    for (qsizetype inicio = 0; inicio < m_contenido.size();) {
        qsizetype fin = m_contenido.indexOf('\n', inicio);
        if (fin < 0)
            fin = m_contenido.size();
        if (empiezaMensaje(QByteArrayView(m_contenido).sliced(inicio, fin - inicio)))
            m_inicios.append(inicio);
        inicio = fin + 1;
    }
    // The line end of the last line ends the last message; it adds no empty line to it.
    m_fin = m_contenido.endsWith('\n') ? m_contenido.size() - 1 : m_contenido.size();
}

QList<MensajeGuardado> Conversacion::mensajes(qsizetype desde, qsizetype hasta) const
{
    desde = qBound(qsizetype(0), desde, cantidad());
    hasta = qBound(desde, hasta, cantidad());
    QList<MensajeGuardado> lista;
    lista.reserve(hasta - desde);
    for (qsizetype i = desde; i < hasta; ++i) {
        const qsizetype inicio = m_inicios.at(i);
        // A message runs to the line end before the next one's first line.
        const qsizetype fin = i + 1 < cantidad() ? m_inicios.at(i + 1) - 1 : m_fin;
        lista.append(mensajeDeBytes(QByteArrayView(m_contenido).sliced(inicio, fin - inicio)));
    }
    return lista;
}

LectorDesdeElFinal::LectorDesdeElFinal(QIODevice *archivo)
    : m_archivo(archivo)
{
    m_inicio = qMax(qint64(0), archivo->size());
    // The line end of the last line ends the last message, as in Conversacion.
    char ultimo = 0;
    if (m_inicio > 0 && (!archivo->seek(m_inicio - 1) || !archivo->getChar(&ultimo)))
        m_inicio = 0;
    if (ultimo == '\n')
        --m_inicio;
    m_alPrincipio = m_inicio == 0;
    buscarPrimeraLinea();
}

// The bytes before those held, in a read at least as long as what is held, so a long line
// costs a few reads, not one per chunk.
bool LectorDesdeElFinal::leerTramoAnterior()
{
    const qint64 largo = qMin(m_inicio, qMax(qint64(64 * 1024), qint64(m_pendiente.size())));
    QByteArray tramo(largo, Qt::Uninitialized);
    if (!m_archivo->seek(m_inicio - largo) || m_archivo->read(tramo.data(), largo) != largo)
        return false;
    m_pendiente.prepend(tramo);
    m_inicio -= largo;
    return true;
}

qsizetype LectorDesdeElFinal::buscarPrimeraLinea()
{
    if (m_primeraLinea >= 0 || m_alPrincipio)
        return m_primeraLinea;
    // The lines from m_pendiente's end back to `finLinea` continue the last message.
    qsizetype finLinea = m_pendiente.size();
    for (;;) {
        const qsizetype salto = finLinea > 0 ? m_pendiente.lastIndexOf('\n', finLinea - 1) : -1;
        if (salto < 0 && m_inicio > 0) {
            const qsizetype antes = m_pendiente.size();
            if (!leerTramoAnterior())
                break;
            finLinea += m_pendiente.size() - antes;
            continue;
        }
        const qsizetype inicioLinea = salto + 1;
        if (empiezaMensaje(
                QByteArrayView(m_pendiente).sliced(inicioLinea, finLinea - inicioLinea))) {
            m_primeraLinea = inicioLinea;
            return m_primeraLinea;
        }
        if (inicioLinea == 0)
            break;
        finLinea = inicioLinea - 1;
    }
    // Lines before the file's first message belong to none; a file that cannot be read
    // further ends here too.
    m_pendiente = QByteArray();
    m_alPrincipio = true;
    return -1;
}

QList<MensajeGuardado> LectorDesdeElFinal::anteriores(qsizetype cantidad)
{
    QList<MensajeGuardado> lista;
    while (lista.size() < cantidad) {
        const qsizetype primeraLinea = buscarPrimeraLinea();
        if (primeraLinea < 0)
            break;
        lista.append(mensajeDeBytes(QByteArrayView(m_pendiente).sliced(primeraLinea)));
        // The message goes, with the line end that closed the one before it.
        m_pendiente.truncate(qMax(qsizetype(0), primeraLinea - 1));
        m_primeraLinea = -1;
        if (primeraLinea == 0) {
            m_pendiente = QByteArray();
            m_alPrincipio = true;
        }
    }
    std::reverse(lista.begin(), lista.end());
    // Knowing whether an older message is left costs no more than the next page will.
    buscarPrimeraLinea();
    return lista;
}
