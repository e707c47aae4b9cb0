// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversacion.h"

#include "perfilcsv.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QSet>
#include <QStringView>

namespace {

// Reads are at least this long, so a page of short messages costs one or two of them.
constexpr qint64 largoDeTramo = 64 * 1024;
// Of a message longer than is shown, its first line's start and as much of its text.
constexpr qint64 largoLeidoDeMensaje = largoMaximoMensaje + 4 * 1024;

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

QByteArray resumen(const QByteArray &datos, qsizetype digitos)
{
    return QCryptographicHash::hash(datos, QCryptographicHash::Sha256).toHex().first(digitos);
}

} // namespace
#include <algorithm>
#include <cstring>
#include <limits>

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

QString avisoDeMensajeLargo(qint64 bytes)
{
    const qint64 megas = qMax(qint64(1), (bytes + 500 * 1000) / (1000 * 1000));
    return QStringLiteral("mensaje demasiado largo (%1 MB): se muestra el principio").arg(megas);
}

QList<MensajeGuardado> leerConversacion(const QByteArray &contenido)
{
    const Conversacion conversacion(contenido);
    return conversacion.mensajes(0, conversacion.cantidad());
}

// Where each message lies, as the reader finds it reading forwards.
Conversacion::Conversacion(const QByteArray &contenido)
    : m_contenido(contenido)
{
    QBuffer archivo;
    archivo.setData(m_contenido);
    archivo.open(QIODevice::ReadOnly);
    LectorDesdeElFinal lector(&archivo);
    for (const MensajeEnArchivo &leido : lector.desde(0, std::numeric_limits<qsizetype>::max())) {
        m_inicios.append(qsizetype(leido.inicio));
        m_fines.append(qsizetype(leido.fin));
    }
}

QList<MensajeGuardado> Conversacion::mensajes(qsizetype desde, qsizetype hasta) const
{
    desde = qBound(qsizetype(0), desde, cantidad());
    hasta = qBound(desde, hasta, cantidad());
    QList<MensajeGuardado> lista;
    lista.reserve(hasta - desde);
    for (qsizetype i = desde; i < hasta; ++i) {
        const qsizetype inicio = m_inicios.at(i);
        const qsizetype largo = m_fines.at(i) - inicio;
        lista.append(mensajeDeBytes(
            QByteArrayView(m_contenido).sliced(inicio, qMin(largo, largoLeidoDeMensaje)), largo));
    }
    return lista;
}

namespace {
// A line with two "|" starts a message; any other continues the one before it.
bool empiezaMensaje(QByteArrayView linea)
{
    const qsizetype primera = linea.indexOf('|');
    return primera >= 0 && linea.indexOf('|', primera + 1) >= 0;
}

// Where the first LF or CR of the `largo` bytes is; -1 when none. memchr runs many bytes at a
// time, which counts on a line of a hundred megabytes.
qint64 primerFinDeLinea(const char *datos, qint64 largo)
{
    const void *lf = std::memchr(datos, '\n', size_t(largo));
    const qint64 hasta = lf ? static_cast<const char *>(lf) - datos : largo;
    const void *cr = std::memchr(datos, '\r', size_t(hasta));
    return cr ? static_cast<const char *>(cr) - datos : (lf ? hasta : -1);
}

// Where the last LF or CR of the `largo` bytes is; -1 when none.
qint64 ultimoFinDeLinea(const char *datos, qint64 largo)
{
#ifdef __GLIBC__
    const void *lf = memrchr(datos, '\n', size_t(largo));
    const qint64 desde = lf ? static_cast<const char *>(lf) - datos + 1 : 0;
    const void *cr = memrchr(datos + desde, '\r', size_t(largo - desde));
    if (cr)
        return static_cast<const char *>(cr) - datos;
    return lf ? desde - 1 : -1;
#else
    for (qint64 i = largo - 1; i >= 0; --i) {
        if (datos[i] == '\n' || datos[i] == '\r')
            return i;
    }
    return -1;
#endif
}

// How many bytes of the longest start of `bytes` that holds no character cut in two.
qsizetype sinCaracterPartido(QByteArrayView bytes, qsizetype largo)
{
    while (largo > 0 && largo < bytes.size() && (uchar(bytes.at(largo)) & 0xC0) == 0x80)
        --largo;
    return largo;
}

}

MensajeGuardado mensajeDeBytes(QByteArrayView bytes, qint64 largo)
{
    if (largo < 0)
        largo = bytes.size();
    const qsizetype primera = bytes.indexOf('|');
    const qsizetype segunda = primera < 0 ? -1 : bytes.indexOf('|', primera + 1);
    // What follows the time stamp (or a continued message's whole text) is its text.
    const qsizetype cabecera = segunda + 1;
    // Of a message longer than is read, only its beginning is held.
    const bool cortado = largo - cabecera > largoMaximoMensaje || bytes.size() < largo;
    if (cortado) {
        const qsizetype hasta = qMin(bytes.size(), cabecera + largoMostradoDeMensajeLargo);
        bytes = bytes.first(sinCaracterPartido(bytes, hasta));
    }
    MensajeGuardado mensaje;
    if (segunda < 0) {
        mensaje.texto = QString::fromUtf8(bytes);
    } else {
        mensaje.esPropio = bytes.first(primera) == "YO";
        mensaje.hora = QDateTime::fromString(
            QString::fromUtf8(bytes.sliced(primera + 1, segunda - primera - 1)), Qt::ISODate);
        // Each line of the text loses the CR of a CR LF line end; a CR alone ends a line.
        mensaje.texto = QString::fromUtf8(bytes.sliced(cabecera));
        mensaje.texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        mensaje.texto.replace(u'\r', u'\n');
        mensaje.texto.replace(QChar::LineSeparator, u'\n');
    }
    if (cortado)
        mensaje.texto = avisoDeMensajeLargo(largo - cabecera) + u'\n' + mensaje.texto;
    return mensaje;
}

LectorDesdeElFinal::LectorDesdeElFinal(QIODevice *archivo)
    : m_archivo(archivo)
    , m_tamano(qMax(qint64(0), archivo->size()))
{
    m_final = m_tamano;
    // The line end of the last line ends the last message; it adds no empty line to it.
    m_final = finDeLaLineaAnterior(m_tamano);
    m_finNoLeido = m_final;
    m_alPrincipio = m_final == 0;
    buscarPrimeraLinea();
}

// m_tramo holds the file's bytes from `desde` up to `hasta`, or what of them could be read.
bool LectorDesdeElFinal::cargarTramo(qint64 desde, qint64 hasta)
{
    desde = qMax(qint64(0), desde);
    hasta = qMin(m_tamano, hasta);
    if (desde >= m_inicioTramo && hasta <= m_inicioTramo + m_tramo.size())
        return true;
    m_tramo.resize(qMax(qint64(0), hasta - desde));
    m_inicioTramo = desde;
    const qint64 leidos
        = m_archivo->seek(desde) ? m_archivo->read(m_tramo.data(), m_tramo.size()) : -1;
    m_tramo.resize(qMax(qint64(0), leidos));
    return leidos == hasta - desde;
}

// The byte at `posicion`; 0 outside the file or where it cannot be read.
char LectorDesdeElFinal::byteEn(qint64 posicion)
{
    if (posicion < 0 || posicion >= m_tamano)
        return 0;
    if (posicion < m_inicioTramo || posicion >= m_inicioTramo + m_tramo.size())
        cargarTramo(posicion - largoDeTramo / 2, posicion + largoDeTramo / 2);
    const qint64 i = posicion - m_inicioTramo;
    return i >= 0 && i < m_tramo.size() ? m_tramo.at(i) : 0;
}

// Where the line that ends at `fin` starts: just after the line end before it (LF, or a CR
// not followed by LF), or 0. -1 when the file cannot be read there. Scans what is held of the
// file first: the lines of a page lie one before the other in one stretch.
qint64 LectorDesdeElFinal::inicioDeLinea(qint64 fin)
{
    for (qint64 hasta = fin; hasta > 0;) {
        // With the byte after, which tells a CR alone from that of a CR LF.
        const qint64 necesario = qMin(m_tamano, hasta + 1);
        const bool tenido
            = m_inicioTramo < hasta && necesario <= m_inicioTramo + qint64(m_tramo.size());
        if (!tenido && !cargarTramo(hasta - largoDeTramo, necesario))
            return -1;
        const char *datos = m_tramo.constData();
        const qint64 base = m_inicioTramo;
        for (qint64 antes = hasta - base; antes > 0;) {
            const qint64 i = ultimoFinDeLinea(datos, antes);
            if (i < 0)
                break;
            if (datos[i] == '\n' || base + i + 1 >= m_tamano || datos[i + 1] != '\n')
                return base + i + 1;
            // The CR of a CR LF whose LF lies past what is looked at.
            antes = i;
        }
        hasta = base;
    }
    return 0;
}

// Where the line that starts at `inicio` ends: its line end's first byte, or m_final.
qint64 LectorDesdeElFinal::finDeLinea(qint64 inicio)
{
    for (qint64 desde = inicio; desde < m_final;) {
        const bool tenido
            = desde >= m_inicioTramo && desde < m_inicioTramo + qint64(m_tramo.size());
        if (!tenido && !cargarTramo(desde, desde + largoDeTramo) && m_tramo.isEmpty())
            return m_final;
        const qint64 hasta = qMin(m_final, m_inicioTramo + qint64(m_tramo.size()));
        if (hasta <= desde)
            return m_final;
        const char *datos = m_tramo.constData() + (desde - m_inicioTramo);
        const qint64 i = primerFinDeLinea(datos, hasta - desde);
        if (i >= 0)
            return desde + i;
        desde = hasta;
    }
    return m_final;
}

// Where the line end just before `linea` (a line's start, or the file's end) starts: a CR LF
// is one line end, so that a message never keeps the CR of the line end that closes it.
qint64 LectorDesdeElFinal::finDeLaLineaAnterior(qint64 linea)
{
    if (linea <= 0)
        return 0;
    const char antes = byteEn(linea - 1);
    if (antes == '\n' && linea >= 2 && byteEn(linea - 2) == '\r')
        return linea - 2;
    return antes == '\n' || antes == '\r' ? linea - 1 : linea;
}

// Where the line after the line end at `finLinea` starts.
qint64 LectorDesdeElFinal::lineaSiguiente(qint64 finLinea)
{
    return finLinea + (byteEn(finLinea) == '\r' && byteEn(finLinea + 1) == '\n' ? 2 : 1);
}

// Whether the line from `inicio` to `fin` starts a message; of a longer line than a
// message is read, only what is read tells.
bool LectorDesdeElFinal::empiezaMensajeEn(qint64 inicio, qint64 fin)
{
    fin = qMin(fin, inicio + largoLeidoDeMensaje);
    if (fin - inicio <= largoDeTramo && cargarTramo(inicio, fin))
        return empiezaMensaje(QByteArrayView(m_tramo).sliced(inicio - m_inicioTramo, fin - inicio));
    int barras = 0;
    for (qint64 i = inicio; i < fin && barras < 2; ++i)
        barras += byteEn(i) == '|';
    return barras == 2;
}

// Where the message whose first line starts at `inicio` ends: at the line end before the
// next first line, or at the last message's end.
qint64 LectorDesdeElFinal::finDelMensaje(qint64 inicio)
{
    for (qint64 finLinea = finDeLinea(inicio); finLinea < m_final;) {
        const qint64 linea = lineaSiguiente(finLinea);
        if (linea >= m_final)
            break;
        const qint64 siguienteFin = finDeLinea(linea);
        if (empiezaMensajeEn(linea, siguienteFin))
            return finLinea;
        finLinea = siguienteFin;
    }
    return m_final;
}

MensajeEnArchivo LectorDesdeElFinal::leer(qint64 inicio, qint64 fin)
{
    const qint64 leidos = fin - inicio <= largoLeidoDeMensaje
        ? fin - inicio
        : qint64(largoMostradoDeMensajeLargo) + (largoLeidoDeMensaje - largoMaximoMensaje);
    QByteArray bytes;
    if (inicio >= m_inicioTramo && inicio + leidos <= m_inicioTramo + m_tramo.size()) {
        bytes = m_tramo.sliced(inicio - m_inicioTramo, leidos);
    } else {
        bytes.resize(leidos);
        const qint64 hechos = m_archivo->seek(inicio) ? m_archivo->read(bytes.data(), leidos) : 0;
        bytes.resize(qMax(qint64(0), hechos));
    }
    return MensajeEnArchivo { mensajeDeBytes(bytes, fin - inicio), inicio, fin };
}

qint64 LectorDesdeElFinal::buscarPrimeraLinea()
{
    if (m_primeraLinea >= 0 || m_alPrincipio)
        return m_primeraLinea;
    // The lines from m_finNoLeido back to `finLinea` continue the last unread message.
    for (qint64 finLinea = m_finNoLeido;;) {
        const qint64 inicio = inicioDeLinea(finLinea);
        if (inicio < 0)
            break;
        if (empiezaMensajeEn(inicio, finLinea)) {
            m_primeraLinea = inicio;
            return m_primeraLinea;
        }
        if (inicio == 0)
            break;
        finLinea = inicio - 1;
    }
    // Lines before the file's first message belong to none; a file that cannot be read
    // further ends here too.
    m_alPrincipio = true;
    return -1;
}

QList<MensajeEnArchivo> LectorDesdeElFinal::anterioresConPosicion(qsizetype cantidad)
{
    QList<MensajeEnArchivo> lista;
    while (lista.size() < cantidad) {
        const qint64 inicio = buscarPrimeraLinea();
        if (inicio < 0)
            break;
        lista.append(leer(inicio, m_finNoLeido));
        m_primeraLinea = -1;
        // The message goes, with the line end that closed the one before it.
        m_finNoLeido = qMax(qint64(0), qMin(inicio - 1, finDeLaLineaAnterior(inicio)));
        m_alPrincipio = inicio == 0;
    }
    std::reverse(lista.begin(), lista.end());
    // Knowing whether an older message is left costs no more than the next page will.
    buscarPrimeraLinea();
    return lista;
}

QList<MensajeGuardado> LectorDesdeElFinal::anteriores(qsizetype cantidad)
{
    QList<MensajeGuardado> lista;
    for (MensajeEnArchivo &leido : anterioresConPosicion(cantidad))
        lista.append(std::move(leido.mensaje));
    return lista;
}

void LectorDesdeElFinal::leerAntesDe(qint64 inicio)
{
    m_finNoLeido = qBound(qint64(0), qMin(inicio - 1, finDeLaLineaAnterior(inicio)), m_final);
    m_alPrincipio = inicio <= 0 || m_final == 0;
    m_primeraLinea = -1;
    buscarPrimeraLinea();
}

QList<MensajeEnArchivo> LectorDesdeElFinal::desde(qint64 inicio, qsizetype cantidad)
{
    QList<MensajeEnArchivo> lista;
    // Lines before the first message's first line belong to none.
    for (qint64 linea = inicio; linea < m_final;) {
        const qint64 finLinea = finDeLinea(linea);
        if (empiezaMensajeEn(linea, finLinea))
            break;
        linea = finLinea < m_final ? lineaSiguiente(finLinea) : m_final;
        inicio = linea;
    }
    while (lista.size() < cantidad && inicio < m_final) {
        const qint64 fin = finDelMensaje(inicio);
        lista.append(leer(inicio, fin));
        inicio = lineaSiguiente(fin);
    }
    return lista;
}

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
