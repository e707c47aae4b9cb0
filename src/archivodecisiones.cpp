// SPDX-License-Identifier: GPL-3.0-or-later
// The decisions file and its journal on disk: opened the safe way, read, set aside,
// appended to and folded under one lock.
#include "archivodecisiones.h"

#include "archivochat.h"
#include "carpetaprivada.h"
#include "causa.h"
#include "reloj.h"

#include <optional>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
void decir(QString *causa, const QString &texto)
{
    if (causa)
        *causa = texto;
}

QString demasiadoGrande()
{
    return QStringLiteral("Es demasiado grande (más de %1 MB).").arg(limiteDecisiones >> 20);
}

QString noEsDeKerimba()
{
    return QStringLiteral("No es un archivo de decisiones de Kerimba, o está dañado.");
}

// What is at a path, without following a link: enough to see that nobody changed it.
struct Entrada
{
    bool existe = false;
    bool regular = false;
    bool carpeta = false;
    qint64 tamano = 0;
    qint64 cambio = 0;
    quint64 nodo = 0;

    bool operator==(const Entrada &otra) const
    {
        return existe == otra.existe && regular == otra.regular && tamano == otra.tamano
            && cambio == otra.cambio && nodo == otra.nodo;
    }
};

#ifdef Q_OS_WIN

Entrada mirar(const QString &ruta)
{
    const QFileInfo info(ruta);
    Entrada entrada;
    entrada.existe = info.exists() || info.isSymLink();
    entrada.regular = info.isFile() && !info.isSymbolicLink() && !info.isJunction();
    entrada.carpeta = info.isDir() && !info.isSymbolicLink() && !info.isJunction();
    entrada.tamano = info.size();
    entrada.cambio = info.lastModified().toMSecsSinceEpoch();
    return entrada;
}

// Windows has no FIFOs or device files to put in the file's place, and QFile does not
// follow shortcuts; a symbolic link or a folder is still refused.
bool abrir(QFile &archivo, const QString &ruta, bool escribir, QString *causa)
{
    const Entrada entrada = mirar(ruta);
    const QFileInfo info(ruta);
    if (entrada.existe && !entrada.regular) {
        decir(causa,
            info.isSymbolicLink() || info.isJunction() ? Causa::enlace()
                : entrada.carpeta                      ? Causa::esCarpeta()
                                                       : Causa::noEsArchivo());
        return false;
    }
    archivo.setFileName(ruta);
    if (!archivo.open(
            (escribir ? QIODevice::ReadWrite : QIODevice::ReadOnly) | QIODevice::Unbuffered)) {
        decir(causa,
            archivo.error() == QFileDevice::PermissionsError ? Causa::sinPermiso()
                                                             : archivo.errorString());
        return false;
    }
    if (!entrada.existe)
        archivo.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

// A range far past the end of any journal: it orders the changes and keeps nobody from
// reading.
bool bloquearArchivo(QFile &archivo, bool tomar)
{
    const HANDLE manejador = HANDLE(_get_osfhandle(archivo.handle()));
    OVERLAPPED posicion = {};
    posicion.OffsetHigh = 0x7fffffff;
    if (!tomar)
        return UnlockFileEx(manejador, 0, 1, 0, &posicion);
    const QDeadlineTimer plazo(3000);
    for (;;) {
        posicion = {};
        posicion.OffsetHigh = 0x7fffffff;
        if (LockFileEx(
                manejador, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &posicion))
            return true;
        if (GetLastError() != ERROR_LOCK_VIOLATION)
            return true; // a file system without locks
        if (plazo.hasExpired())
            return false;
        QThread::usleep(200);
    }
}

bool aDisco(QFileDevice &archivo)
{
    return FlushFileBuffers(HANDLE(_get_osfhandle(archivo.handle())));
}

#else

Entrada mirar(const QString &ruta)
{
    Entrada entrada;
    struct stat estado;
    if (::lstat(QFile::encodeName(ruta).constData(), &estado) != 0)
        return entrada;
    entrada.existe = true;
    entrada.regular = S_ISREG(estado.st_mode);
    entrada.carpeta = S_ISDIR(estado.st_mode);
    entrada.tamano = qint64(estado.st_size);
    entrada.cambio = qint64(estado.st_mtim.tv_sec) * 1000000000 + estado.st_mtim.tv_nsec;
    entrada.nodo = quint64(estado.st_ino);
    return entrada;
}

// O_NOFOLLOW refuses a symbolic link, dangling or not, instead of going through it;
// O_NONBLOCK keeps a FIFO from holding the open, and fstat then refuses it with devices
// and folders. A file made here is the user's alone.
bool abrir(QFile &archivo, const QString &ruta, bool escribir, QString *causa)
{
    const int banderas
        = (escribir ? O_RDWR | O_CREAT : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const int descriptor = ::open(QFile::encodeName(ruta).constData(), banderas, 0600);
    if (descriptor < 0) {
        decir(causa, Causa::delSistema(errno));
        return false;
    }
    struct stat estado;
    if (::fstat(descriptor, &estado) != 0 || !S_ISREG(estado.st_mode)) {
        decir(causa, S_ISDIR(estado.st_mode) ? Causa::esCarpeta() : Causa::noEsArchivo());
        ::close(descriptor);
        return false;
    }
    const QIODevice::OpenMode modo
        = (escribir ? QIODevice::ReadWrite : QIODevice::ReadOnly) | QIODevice::Unbuffered;
    if (!archivo.open(descriptor, modo, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        decir(causa, archivo.errorString());
        return false;
    }
    return true;
}

// A program that holds the lock for ever (hung, or not ours) makes the change fail after
// a while, never a frozen window. A file system without locks is used without one.
bool bloquearArchivo(QFile &archivo, bool tomar)
{
    if (!tomar)
        return ::flock(archivo.handle(), LOCK_UN) == 0;
    return tomarCerrojo(archivo.handle(), 3000);
}

bool aDisco(QFileDevice &archivo)
{
    return ::fdatasync(archivo.handle()) == 0 || errno == EINVAL;
}

#endif

// Held while the journal is read, appended to or started again.
class Cerrojo
{
public:
    explicit Cerrojo(QFile &diario)
        : m_diario(diario)
    {
        tomar();
    }
    ~Cerrojo() { soltar(); }
    Cerrojo(const Cerrojo &) = delete;
    Cerrojo &operator=(const Cerrojo &) = delete;
    bool tomar() { return m_tomado = m_tomado || bloquearArchivo(m_diario, true); }
    void soltar()
    {
        if (m_tomado)
            bloquearArchivo(m_diario, false);
        m_tomado = false;
    }
    bool tomado() const { return m_tomado; }

private:
    QFile &m_diario;
    bool m_tomado = false;
};

// The data folder, made private when it is made here; one that is there is used as it is.
bool crearCarpeta(const QString &ruta, QString *causa)
{
    const QString carpeta = QFileInfo(ruta).absolutePath();
    if (QFileInfo(carpeta).isDir())
        return true;
    if (crearCarpetaPrivada(carpeta))
        return true;
    decir(causa,
        QFileInfo(carpeta).exists() || QFileInfo(carpeta).isSymLink()
            ? QStringLiteral("En lugar de la carpeta %1 hay un archivo.").arg(carpeta)
            : QStringLiteral("No se pudo crear la carpeta %1.").arg(carpeta));
    return false;
}

// All of an open file, up to the limit; a regular file's size is known before reading.
std::optional<QByteArray> leerAcotado(QFile &archivo, QString *causa)
{
    const qint64 tamano = archivo.size();
    if (tamano > limiteDecisiones) {
        decir(causa, demasiadoGrande());
        return std::nullopt;
    }
    QByteArray contenido = archivo.read(tamano);
    if (archivo.error() != QFileDevice::NoError) {
        decir(causa, archivo.errorString());
        return std::nullopt;
    }
    return contenido;
}

// The file at `ruta` when it is one to read: nothing, with the cause, when it cannot be;
// empty when there is none.
std::optional<QByteArray> leerSiHay(const QString &ruta, QString *causa)
{
    const Entrada entrada = mirar(ruta);
    if (!entrada.existe)
        return QByteArray();
    if (entrada.carpeta) {
        decir(causa, Causa::esCarpeta());
        return std::nullopt;
    }
    QFile archivo;
    if (!abrir(archivo, ruta, false, causa))
        return std::nullopt;
    return leerAcotado(archivo, causa);
}

std::optional<InstantaneaDecisiones> leerInstantaneaSiHay(const QString &ruta, QString *causa)
{
    const std::optional<QByteArray> contenido = leerSiHay(ruta, causa);
    if (!contenido)
        return std::nullopt;
    if (contenido->isEmpty() && !mirar(ruta).existe)
        return InstantaneaDecisiones();
    std::optional<InstantaneaDecisiones> instantanea = leerInstantaneaDecisiones(*contenido);
    if (!instantanea)
        decir(causa, noEsDeKerimba());
    return instantanea;
}

// Writes to the journal at its end, all or nothing: a journal ending in a torn line gets
// its line end first, an empty one its first line.
bool agregarAlDiario(QFile &diario, const QByteArray &lineas, QString *causa)
{
    const qint64 antes = diario.size();
    QByteArray datos;
    if (antes == 0) {
        datos = cabeceraDiario(QByteArray::number(QRandomGenerator::system()->generate64(), 16));
    } else {
        char ultimo = '\n';
        if (!diario.seek(antes - 1) || !diario.getChar(&ultimo)) {
            decir(causa, diario.errorString());
            return false;
        }
        if (ultimo != '\n')
            datos += '\n';
    }
    datos += lineas;
    errno = 0;
    if (diario.seek(antes) && diario.write(datos) == datos.size() && aDisco(diario))
        return true;
    decir(causa, errno != 0 ? Causa::delSistema(errno) : diario.errorString());
    diario.resize(antes);
    return false;
}

// The decisions file written whole through a temporary file; on disk before it counts.
// It is not renamed into place until confirmar() (see compactarDecisiones).
class EscrituraEntera
{
public:
    explicit EscrituraEntera(const QString &ruta)
        : m_ruta(ruta)
        , m_archivo(ruta)
    { }

    bool escribir(const QByteArray &contenido, QString *causa)
    {
        if (!puedeReemplazar(causa))
            return false;
        const bool nuevo = !mirar(m_ruta).existe;
        m_archivo.setDirectWriteFallback(false);
        errno = 0;
        // Unbuffered: a write that does not fit on the disk says so here, not never.
        if (!m_archivo.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            decir(causa, errno != 0 ? Causa::delSistema(errno) : m_archivo.errorString());
            return false;
        }
        if (nuevo)
            m_archivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (m_archivo.write(contenido) != contenido.size() || !aDisco(m_archivo)) {
            decir(causa, errno != 0 ? Causa::delSistema(errno) : m_archivo.errorString());
            m_archivo.cancelWriting();
            return false;
        }
        return true;
    }

    bool confirmar(QString *causa)
    {
        if (!puedeReemplazar(causa)) {
            m_archivo.cancelWriting();
            return false;
        }
        errno = 0;
        if (m_archivo.commit())
            return true;
        decir(causa, errno != 0 ? Causa::delSistema(errno) : m_archivo.errorString());
        return false;
    }

    void cancelar() { m_archivo.cancelWriting(); }

private:
    // A link in the file's place is never gone through, nor is anything but a file
    // replaced.
    bool puedeReemplazar(QString *causa) const
    {
        const Entrada entrada = mirar(m_ruta);
        if (!entrada.existe || entrada.regular)
            return true;
        decir(causa,
            QFileInfo(m_ruta).isSymLink() ? Causa::enlace()
                : entrada.carpeta         ? Causa::esCarpeta()
                                          : Causa::noEsArchivo());
        return false;
    }

    QString m_ruta;
    QSaveFile m_archivo;
};

// The journal's own name, from its first line.
QByteArray fichaDe(QFile &diario)
{
    if (!diario.seek(0))
        return {};
    return leerDiario(diario.readLine(4096)).ficha;
}

bool abrirDiario(QFile &diario, const QString &ruta, QString *causa)
{
    return crearCarpeta(ruta, causa) && abrir(diario, rutaDiarioDecisiones(ruta), true, causa);
}
}

QString rutaArchivoDecisiones()
{
    const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (carpeta.isEmpty())
        return {};
    return QDir(carpeta).filePath(QStringLiteral("decisiones.json"));
}

QString rutaDiarioDecisiones(const QString &ruta)
{
    return ruta + QStringLiteral(".diario");
}

LecturaDecisiones leerArchivoDecisiones(const QString &ruta)
{
    LecturaDecisiones lectura;
    // Under the lock, so that another program's folding is seen whole or not at all.
    QFile diario;
    const QString rutaDiario = rutaDiarioDecisiones(ruta);
    std::optional<Cerrojo> cerrojo;
    if (mirar(rutaDiario).regular && abrir(diario, rutaDiario, false, nullptr))
        cerrojo.emplace(diario);

    const std::optional<InstantaneaDecisiones> instantanea
        = leerInstantaneaSiHay(ruta, &lectura.causa);
    if (!instantanea) {
        lectura.ilegible = ruta;
        return lectura;
    }
    const std::optional<QByteArray> contenido = diario.isOpen()
        ? leerAcotado(diario, &lectura.causa)
        : leerSiHay(rutaDiario, &lectura.causa);
    if (!contenido) {
        lectura.ilegible = rutaDiario;
        return lectura;
    }
    lectura.usuarios = decisionesConDiario(*instantanea, *contenido);
    return lectura;
}

QString apartarArchivoDecisiones(const QString &ruta, QString *causa)
{
    const QString base = ruta + QStringLiteral(".apartado-")
        + Reloj::ahora().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString destino = base;
    for (int vez = 2; mirar(destino).existe; ++vez)
        destino = base + u'-' + QString::number(vez);
    errno = 0;
    if (QDir().rename(ruta, destino))
        return destino;
    decir(causa, errno != 0 ? Causa::delSistema(errno) : Causa::sinPermiso());
    return {};
}

// The journal opened and locked for what follows: false, with the cause, when either fails.
bool tomarDiario(
    QFile &diario, std::optional<Cerrojo> &cerrojo, const QString &ruta, QString *causa)
{
    if (!abrirDiario(diario, ruta, causa))
        return false;
    cerrojo.emplace(diario);
    if (cerrojo->tomado())
        return true;
    decir(causa, Causa::bloqueado());
    return false;
}

bool anotarDecisiones(const QString &ruta, const QByteArray &lineas, QString *causa)
{
    QFile diario;
    std::optional<Cerrojo> cerrojo;
    if (!tomarDiario(diario, cerrojo, ruta, causa))
        return false;
    return agregarAlDiario(diario, lineas, causa);
}

bool compactarDecisiones(const QString &ruta, QString *causa)
{
    QFile diario;
    if (!abrirDiario(diario, ruta, causa))
        return false;
    Cerrojo cerrojo(diario);
    if (!cerrojo.tomado()) {
        decir(causa, Causa::bloqueado());
        return false;
    }
    const Entrada vista = mirar(ruta);
    const std::optional<InstantaneaDecisiones> instantanea = leerInstantaneaSiHay(ruta, causa);
    const std::optional<QByteArray> contenido = leerAcotado(diario, causa);
    // A file that cannot be read is never written over: what it holds may be worth something.
    if (!instantanea || !contenido)
        return false;
    const QByteArray ficha = leerDiario(contenido->left(contenido->indexOf('\n') + 1)).ficha;
    cerrojo.soltar();

    const InstantaneaDecisiones nueva { decisionesConDiario(*instantanea, *contenido), ficha,
        contenido->size() };
    EscrituraEntera escritura(ruta);
    if (!escritura.escribir(escribirInstantaneaDecisiones(nueva), causa))
        return false;

    if (!cerrojo.tomar()) {
        escritura.cancelar();
        decir(causa, Causa::bloqueado());
        return false;
    }
    // Another program folded it meanwhile: its file holds all this one would.
    if (!(mirar(ruta) == vista) || diario.size() < contenido->size() || fichaDe(diario) != ficha) {
        escritura.cancelar();
        return true;
    }
    if (!escritura.confirmar(causa))
        return false;
    // Nothing added meanwhile: the journal starts again, a new one under a new name.
    if (diario.size() == contenido->size() && diario.resize(0))
        aDisco(diario);
    return true;
}

bool escribirArchivoDecisiones(
    const QString &ruta, const QList<DecisionesDeUsuario> &usuarios, QString *causa)
{
    if (mirar(ruta).carpeta) {
        decir(causa, Causa::esCarpeta());
        return false;
    }
    QFile diario;
    std::optional<Cerrojo> cerrojo;
    if (!tomarDiario(diario, cerrojo, ruta, causa))
        return false;
    const InstantaneaDecisiones nueva { usuarios, fichaDe(diario), diario.size() };
    EscrituraEntera escritura(ruta);
    if (!escritura.escribir(escribirInstantaneaDecisiones(nueva), causa)
        || !escritura.confirmar(causa))
        return false;
    if (diario.resize(0))
        aDisco(diario);
    return true;
}
