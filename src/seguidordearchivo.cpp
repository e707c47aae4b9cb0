// SPDX-License-Identifier: GPL-3.0-or-later
#include "seguidordearchivo.h"

#include "archivochat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace {

constexpr qsizetype largoHuella = 64;

qint64 instante(const MensajeGuardado &mensaje)
{
    return mensaje.hora.isValid() ? mensaje.hora.toMSecsSinceEpoch()
                                  : std::numeric_limits<qint64>::min();
}

QString claveDeMensaje(const MensajeGuardado &mensaje)
{
    return mensaje.hora.toString(Qt::ISODate) + u'|' + mensaje.texto;
}

// The whole lines of `bytes`, read from `inicio` of a file: those after the first line end
// when the part starts inside the file (its first line may be cut), up to the last line end.
// `inicio` moves to where the first whole line starts.
QByteArray lineasEnteras(const QByteArray &bytes, qint64 &inicio)
{
    qsizetype desde = 0;
    if (inicio > 0) {
        desde = bytes.indexOf('\n') + 1;
        if (desde == 0)
            desde = bytes.size();
    }
    const qsizetype hasta = qMax(desde, bytes.lastIndexOf('\n') + 1);
    inicio += desde;
    return bytes.sliced(desde, hasta - desde);
}

// The stamp of the first message the writer wrote among `lineas`.
qint64 primeraHora(const QByteArray &lineas)
{
    for (const MensajeGuardado &mensaje : leerConversacion(lineas))
        if (mensaje.esPropio)
            return instante(mensaje);
    return std::numeric_limits<qint64>::max();
}

} // namespace

SeguidorDeArchivo::SeguidorDeArchivo(
    const QString &carpeta, const QString &clavePropia, const QString &claveOtra, QObject *parent)
    : QObject(parent)
    , m_carpeta(QDir::cleanPath(carpeta))
    , m_ruta(QDir(m_carpeta).filePath(nombreArchivoCompartido(clavePropia, claveOtra, claveOtra)))
    , m_claveOtra(claveOtra)
{
    m_sondeo.setInterval(5000);
    connect(&m_sondeo, &QTimer::timeout, this, &SeguidorDeArchivo::revisar);
    connect(&m_vigia, &QFileSystemWatcher::fileChanged, this, &SeguidorDeArchivo::revisar);
    connect(&m_vigia, &QFileSystemWatcher::directoryChanged, this, &SeguidorDeArchivo::revisar);
}

void SeguidorDeArchivo::setIntervaloSondeo(int milisegundos)
{
    m_sondeo.setInterval(milisegundos);
}

void SeguidorDeArchivo::setConNotificaciones(bool con)
{
    m_conNotificaciones = con;
    if (!con)
        soltarVigilancia();
    vigilar();
}

void SeguidorDeArchivo::setLimiteLectura(qint64 bytes)
{
    m_limiteLectura = qMax(qint64(largoHuella), bytes);
}

void SeguidorDeArchivo::empezar()
{
    m_vistos.clear();
    m_enArchivo.clear();
    m_conCota = false;
    m_marca = MarcaDeLectura();
    m_iniciado = true;
    m_alcanzable = QFileInfo(m_carpeta).isDir();
    vigilar();
    m_sondeo.start();
}

void SeguidorDeArchivo::iniciar()
{
    empezar();
    releer(Lectura::Conocer, true);
}

void SeguidorDeArchivo::iniciarDesde(const MarcaDeLectura &leido)
{
    if (leido.posicion <= 0) {
        empezar();
        leerLoAgregado();
        return;
    }
    QFile archivo;
    qint64 tamano = -1;
    if (abrir(archivo))
        tamano = archivo.size();
    const qint64 inicioHuella = leido.posicion - leido.huella.size();
    if (tamano < leido.posicion || inicioHuella < 0
        || leerTramo(archivo, inicioHuella, leido.posicion) != leido.huella) {
        iniciar();
        return;
    }
    empezar();
    // What lies before the mark is known, as far back as a first read goes.
    qint64 inicio = qMax(qint64(0), leido.posicion - m_limiteLectura);
    const QByteArray lineas = lineasEnteras(leerTramo(archivo, inicio, leido.posicion), inicio);
    m_conCota = inicio > 0;
    m_cota = primeraHora(lineas);
    contar(lineas, m_conCota, Lectura::Conocer);
    m_marca = leido;
    leerLoAgregado();
}

void SeguidorDeArchivo::revisar()
{
#ifdef Q_OS_WIN
    // A watch holds its folder open on Windows, and a folder removed while held stays, out
    // of reach, until the last handle on it goes: the watches are let go for the look, and
    // put back after it, before the file is read.
    soltarVigilancia();
#endif
    const bool alcanzable = QFileInfo(m_carpeta).isDir();
    if (alcanzable != m_alcanzable) {
        m_alcanzable = alcanzable;
        emit carpetaAlcanzableCambiada(alcanzable);
    }
    vigilar();
    if (alcanzable && m_iniciado)
        leerLoAgregado();
}

// A watch ends when what it watched goes (a file renamed over, a folder unmounted): each
// look puts back those that are missing.
void SeguidorDeArchivo::vigilar()
{
    if (!m_conNotificaciones || !m_iniciado)
        return;
    QStringList faltan;
    const QFileInfo carpeta(m_carpeta);
    if (carpeta.isDir() && !m_vigia.directories().contains(m_carpeta))
        faltan << m_carpeta;
    // The folder's parent tells when the folder itself comes back.
    const QString padre = carpeta.absolutePath();
    if (QFileInfo(padre).isDir() && !m_vigia.directories().contains(padre))
        faltan << padre;
    const QFileInfo archivo(m_ruta);
    if (archivo.isFile() && !archivo.isSymLink() && !m_vigia.files().contains(m_ruta))
        faltan << m_ruta;
    if (!faltan.isEmpty())
        m_vigia.addPaths(faltan);
}

void SeguidorDeArchivo::soltarVigilancia()
{
    const QStringList vigilados = m_vigia.files() + m_vigia.directories();
    if (!vigilados.isEmpty())
        m_vigia.removePaths(vigilados);
}

bool SeguidorDeArchivo::abrir(QFile &archivo)
{
    return abrirArchivoConversacion(archivo, m_ruta);
}

QByteArray SeguidorDeArchivo::leerTramo(QFile &archivo, qint64 desde, qint64 hasta)
{
    if (hasta <= desde || !archivo.seek(desde))
        return {};
    const QByteArray tramo = archivo.read(hasta - desde);
    m_bytesLeidos += tramo.size();
    return tramo;
}

void SeguidorDeArchivo::leerLoAgregado()
{
    QFile archivo;
    if (!abrir(archivo))
        return;
    const qint64 tamano = archivo.size();
    const qint64 posicion = m_marca.posicion;
    const qsizetype largo = m_marca.huella.size();
    if (tamano < posicion || tamano - posicion > m_limiteLectura) {
        releer(Lectura::Contar);
        return;
    }
    const QByteArray tramo = leerTramo(archivo, posicion - largo, tamano);
    if (!tramo.startsWith(m_marca.huella) || tramo.size() < largo) {
        releer(Lectura::Contar);
        return;
    }
    const qsizetype fin = tramo.lastIndexOf('\n') + 1;
    if (fin <= largo)
        return;
    const QList<MensajeCompartido> nuevos
        = contar(tramo.sliced(largo, fin - largo), m_conCota, Lectura::Contar);
    ponerMarca(posicion + fin - largo, tramo.first(fin));
    if (!nuevos.isEmpty())
        emit mensajesNuevos(nuevos);
}

void SeguidorDeArchivo::releer(Lectura lectura, bool primeraVez)
{
    QFile archivo;
    if (!abrir(archivo))
        return;
    const qint64 tamano = archivo.size();
    qint64 inicio = qMax(qint64(0), tamano - m_limiteLectura);
    const QByteArray bytes = leerTramo(archivo, inicio, tamano);
    const qint64 inicioLeido = inicio;
    const QByteArray lineas = lineasEnteras(bytes, inicio);
    const qint64 primera = primeraHora(lineas);
    m_enArchivo.clear();
    // Part of the file left unread may hold what was never seen, unless all of it is older
    // than what was counted before: then the conversation is read again from the files, and
    // from here on what this part holds is what was seen.
    const bool sinLeer = inicio > 0 && (!m_conCota || primera > m_cota);
    if (primeraVez || sinLeer) {
        m_conCota = inicio > 0;
        m_cota = primera;
    }
    if (!primeraVez && sinLeer) {
        m_vistos.clear();
        contar(lineas, m_conCota, Lectura::Conocer);
        ponerMarca(inicio + lineas.size(), bytes.first(inicio - inicioLeido + lineas.size()));
        emit conversacionRehecha();
        return;
    }
    const QList<MensajeCompartido> nuevos = contar(lineas, m_conCota, lectura);
    ponerMarca(inicio + lineas.size(), bytes.first(inicio - inicioLeido + lineas.size()));
    if (!nuevos.isEmpty())
        emit mensajesNuevos(nuevos);
}

QList<MensajeCompartido> SeguidorDeArchivo::contar(
    const QByteArray &lineas, bool aplicarCota, Lectura lectura)
{
    QList<MensajeCompartido> nuevos;
    for (const MensajeGuardado &mensaje : leerConversacion(lineas)) {
        if (!mensaje.esPropio || (aplicarCota && instante(mensaje) <= m_cota))
            continue;
        const QString clave = claveDeMensaje(mensaje);
        const qsizetype enArchivo = ++m_enArchivo[clave];
        qsizetype &vistos = m_vistos[clave];
        if (enArchivo <= vistos)
            continue;
        vistos = enArchivo;
        if (lectura == Lectura::Contar) {
            MensajeCompartido delOtro { mensaje, m_claveOtra };
            delOtro.mensaje.esPropio = false;
            nuevos.append(delOtro);
        }
    }
    return nuevos;
}

void SeguidorDeArchivo::ponerMarca(qint64 posicion, const QByteArray &antes)
{
    m_marca.posicion = posicion;
    m_marca.huella = antes.right(largoHuella);
}
